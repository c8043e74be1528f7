/*
 * Opens the alert, text input, selection and colour dialogs through the PopupTest fixture and
 * checks what they show, what they hand to their callback and when they close. The tests call
 * Press, OnOK, OnCancel or the click handlers directly instead of feeding pointer input. Answers
 * land in a vector that the callback fills, while closings, sounds and further alerts are read
 * from the records in host_. InputTest, SelectTest and ChangeColorTest add helpers for one dialog
 * each.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Input.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/PointerTrigger.h"
#include "ui/Popup_Alert.h"
#include "ui/Popup_ChangeColor.h"
#include "ui/Popup_Input.h"
#include "ui/Popup_Select.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to PopupTest; it names the suite and is the common base of the fixtures below.
class DialogsTest : public ui::testing::PopupTest {};

bool Shown(const engine::Handle<AnimatedButton>& button) { return button->Owner().ActiveSelf(); }

// One row of the table below: an alert type and which of the four buttons it must show. The rows
// are filled by position, so changing the field order changes what they mean.
struct AlertButtons {
    Popup_Alert::Type type;
    bool ok, yes, yesBuy, no;
};

class AlertButtonsTest : public DialogsTest, public ::testing::WithParamInterface<AlertButtons> {};

TEST_P(AlertButtonsTest, ShowsTheButtonsOfItsType) {
    Popup_Alert& alert = Open<Popup_Alert>();
    // The callback is empty and both prices are -1, because this test presses nothing and looks
    // only at the text and the buttons.
    alert.Initialize(GetParam().type, "Sure?", {}, -1, -1);
    EXPECT_EQ(alert.txtDesc->text, "Sure?");
    EXPECT_EQ(Shown(alert.btOK), GetParam().ok);
    EXPECT_EQ(Shown(alert.btYes), GetParam().yes);
    EXPECT_EQ(Shown(alert.btYesBuy), GetParam().yesBuy);
    EXPECT_EQ(Shown(alert.btNo), GetParam().no);
}

// The last row, for instance, expects the buy button to take the place of the plain yes button
// while the no button stays.
INSTANTIATE_TEST_SUITE_P(Types, AlertButtonsTest,
                         ::testing::Values(AlertButtons{Popup_Alert::Type::OK, true, false, false, false},
                                           AlertButtons{Popup_Alert::Type::YES_NO, false, true, false, true},
                                           AlertButtons{Popup_Alert::Type::YES_BUY_NO, false, false, true, true}));

TEST_F(DialogsTest, TheBuyButtonShowsCoinsWithoutACashPriceAndRubiesWithOne) {
    Popup_Alert& coins = Open<Popup_Alert>();
    // The last two arguments are the price and the cash price. With -1 as the cash price the
    // button shows the coin sprite and 1500 written as "1,500".
    coins.Initialize(Popup_Alert::Type::YES_BUY_NO, "Buy?", {}, 1500, -1);
    EXPECT_EQ(coins.imgPriceType->sprite, host_.CoinSprite());
    EXPECT_EQ(coins.txtPrice->text, "1,500");
    Popup_Alert& rubies = Open<Popup_Alert>();
    // Zero is the boundary: it counts as a cash price, so the label reads "0" with the ruby sprite
    // and the 1500 is not shown.
    rubies.Initialize(Popup_Alert::Type::YES_BUY_NO, "Buy?", {}, 1500, 0);
    EXPECT_EQ(rubies.imgPriceType->sprite, host_.RubySprite());
    EXPECT_EQ(rubies.txtPrice->text, "0");
}

TEST_F(DialogsTest, TheAlertsTemplateButtonsAnswerAndTheBackKeyAnswersNo) {
    std::vector<int> results;
    auto record = [&](int result) { results.push_back(result); };
    Popup_Alert& yesNo = Open<Popup_Alert>();
    yesNo.Initialize(Popup_Alert::Type::YES_NO, "Sure?", record, -1, -1);
    yesNo.btNo->Press();
    Popup_Alert& buy = Open<Popup_Alert>();
    buy.Initialize(Popup_Alert::Type::YES_BUY_NO, "Buy?", record, 10, -1);
    buy.btYesBuy->Press();
    buy.btYesBuy->Press();  // a double tap before the alert goes buys once
    Popup_Alert& ok = Open<Popup_Alert>();
    ok.Initialize(Popup_Alert::Type::OK, "Done", record, -1, -1);
    ok.OnCancel();
    // Four actions leave three answers: btNo gives 0, the first press of btYesBuy gives 1, its
    // second press adds nothing, and cancelling the OK alert gives 0. Three removals match the
    // three alerts, so the double tap does not close one twice either.
    EXPECT_THAT(results, ElementsAre(0, 1, 0));
    EXPECT_EQ(host_.removed.size(), 3u);
}

TEST_F(DialogsTest, TheAlertsIconShowsOnlyWithASprite) {
    Popup_Alert& alert = Open<Popup_Alert>();
    alert.ShowIcon({"Images/Gift"});
    EXPECT_TRUE(alert.imgIcon->Owner().ActiveSelf());
    // The icon is on after the call above, so this proves that an empty sprite turns it off and
    // does not just leave it off.
    alert.ShowIcon({});
    EXPECT_FALSE(alert.imgIcon->Owner().ActiveSelf());
}

class InputTest : public DialogsTest {
protected:
    // The accept flag is what the callback returns: true lets the dialog close, false keeps it
    // open. The limit of 12 leaves room for the texts typed here; the longest, "  Kim Lee \t", has
    // 11 characters.
    Popup_Input& OpenInput(bool accept) {
        Popup_Input& input = Open<Popup_Input>();
        input.Initialize("Name", "", [this, accept](const std::string& text) {
            entered.push_back(text);
            return accept;
        }, 12);
        return input;
    }
    // Ask this before another frame runs: PopupBaseTest shows a closed popup destroyed after the
    // next frame, and the reference would then dangle.
    bool IsOpen(const Popup_Input& input) const { return !input.IsHidden(); }
    std::vector<std::string> entered;
};

TEST_F(InputTest, TheCallbackGetsTheTrimmedTextAndAcceptingCloses) {
    Popup_Input& input = OpenInput(true);
    input.input->SetText("  Kim Lee \t");
    input.OnOK();
    EXPECT_THAT(entered, ElementsAre("Kim Lee"));
    EXPECT_FALSE(IsOpen(input));

    Popup_Input& wide = OpenInput(true);
    wide.input->SetText("\u3000\u00a0\uAE40 \uC774\u3000");  // ideographic and no-break spaces
    wide.OnOK();
    // Only the ends are trimmed, so the plain space in the middle stays. The first dialog's answer
    // is still in the list because both dialogs write to the same vector.
    EXPECT_THAT(entered, ElementsAre("Kim Lee", "\uAE40 \uC774"));
    EXPECT_FALSE(IsOpen(wide));
}

// Trimming leaves nothing, so OnOK stops before the callback. Unlike a banned word, this raises no
// alert.
TEST_F(InputTest, BlankTextDoesNothing) {
    Popup_Input& input = OpenInput(true);
    input.input->SetText("   ");
    input.OnOK();
    EXPECT_THAT(entered, IsEmpty());
    EXPECT_TRUE(IsOpen(input));
    EXPECT_THAT(host_.alerts, IsEmpty());
}

TEST_F(InputTest, ABannedWordIsRefusedWithAnAlertAndTheTextStays) {
    // The callback would accept, so an empty list and an open dialog show that the word check
    // comes before it.
    Popup_Input& input = OpenInput(true);
    input.input->SetText("So STUPID");
    input.OnOK();
    EXPECT_THAT(entered, IsEmpty());
    EXPECT_TRUE(IsOpen(input));
    EXPECT_EQ(input.input->Text(), "So STUPID");
    ASSERT_EQ(host_.alerts.size(), 1u);
    EXPECT_EQ(host_.alerts[0].type, Popup_Alert::Type::OK);
    EXPECT_EQ(host_.alerts[0].text, "That contains a word we do not allow.");
    // The alert opens above the dialog.
    EXPECT_NE(host_.Newest<Popup_Alert>(), nullptr);
    // The host keeps popups newest first, so the alert has to be at the front while the dialog
    // stays open behind it.
    EXPECT_EQ(host_.popups.front().Get(), host_.Newest<Popup_Alert>());
}

// The second OnOK matters: a refusal must not use up the dialog's one answer, so the callback runs
// again with the same text.
TEST_F(InputTest, ACallbackThatRefusesKeepsTheDialogForAnotherTry) {
    Popup_Input& input = OpenInput(false);
    input.input->SetText("taken");
    input.OnOK();
    input.OnOK();
    EXPECT_THAT(entered, ElementsAre("taken", "taken"));
    EXPECT_TRUE(IsOpen(input));
}

TEST_F(InputTest, InitialiseSetsTitleStartTextAndLimitAndTheRestIsWriteOnlyCaptions) {
    Popup_Input& input = Open<Popup_Input>();
    // The limit applies to the start text too: 4 cuts "123456" to "1234". The callback is empty,
    // and OnNo below closes the dialog without needing one.
    input.Initialize("Password", "123456", {}, 4);
    EXPECT_EQ(input.txtTitle->text, "Password");
    EXPECT_EQ(input.input->Text(), "1234");
    EXPECT_FALSE(input.txtDesc->Owner().ActiveSelf());
    input.SetDesc("Four digits");
    EXPECT_TRUE(input.txtDesc->Owner().ActiveSelf());
    input.SetOkText("Join");
    input.SetPlaceholder("0000");
    // The caption is found by its child name "Text", which PopupTemplatesTest also requires as
    // "btOK/Text".
    EXPECT_EQ(input.btOK->Owner().Search("Text")->GetComponent<engine::Label>()->text, "Join");
    EXPECT_EQ(input.input->placeholder->text, "0000");
    input.OnNo();
    EXPECT_FALSE(IsOpen(input));
}

class SelectTest : public DialogsTest {
protected:
    Popup_Select& OpenSelect() {
        Popup_Select& select = Open<Popup_Select>();
        // This callback returns nothing, so unlike the input dialog's it has no way to refuse an
        // answer.
        select.Initialize("Role", "Pick one", {"Member", "Officer", "Master"}, [this](int index) { answers.push_back(index); });
        return select;
    }
    // Collects the active siblings of prefabButton in child order. The template is inactive and
    // drops out, but anything else active under the same parent would be counted as a choice.
    std::vector<engine::SceneObject*> Choices(Popup_Select& select) {
        std::vector<engine::SceneObject*> shown;
        for (engine::SceneObject* child : select.prefabButton->Parent()->Children()) {
            if (child->ActiveSelf()) shown.push_back(child);
        }
        return shown;
    }
    std::vector<int> answers;
};

TEST_F(SelectTest, OneChoicePerItemInOrderAfterTheHiddenTemplate) {
    Popup_Select& select = OpenSelect();
    const auto choices = Choices(select);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_FALSE(select.prefabButton->ActiveSelf());
    // The choices start directly behind the template. Their captions are then read in child order,
    // so the comparison below checks the order as well as the names.
    EXPECT_EQ(choices[0]->SiblingIndex(), select.prefabButton->SiblingIndex() + 1);
    std::vector<std::string> captions;
    for (auto* choice : choices) captions.push_back(choice->Search("Text")->GetComponent<engine::Label>()->text);
    EXPECT_THAT(captions, ElementsAre("Member", "Officer", "Master"));
}

TEST_F(SelectTest, AChoiceAnswersOnceWithItsIndexAndWithoutAClick) {
    Popup_Select& select = OpenSelect();
    const auto choices = Choices(select);
    // Choice 1 answers and closes the dialog. The later click and the cancel find it closed, so
    // neither 2 nor -1 follows, and the cancel plays no click sound. No frame runs in between,
    // which keeps the collected pointers usable.
    choices[1]->GetComponent<engine::Button>()->onClick.Invoke();
    choices[2]->GetComponent<engine::Button>()->onClick.Invoke();
    select.OnCancel();
    EXPECT_THAT(answers, ElementsAre(1));
    EXPECT_THAT(host_.sounds, IsEmpty());
    EXPECT_TRUE(select.IsHidden());
}

// Choices answer with indexes from 0, so -1 cannot be mistaken for one. An alert's cancel answers
// 0 instead.
TEST_F(SelectTest, TheBackKeyAnswersMinusOne) {
    OpenSelect().OnCancel();
    EXPECT_THAT(answers, ElementsAre(-1));
}

class ChangeColorTest : public DialogsTest {
protected:
    // Gathers the active children of inPanel afresh on each call, in child order, so index 0 is
    // the leftmost swatch.
    std::vector<engine::SceneObject*> Swatches(Popup_ChangeColor& popup) {
        std::vector<engine::SceneObject*> shown;
        for (engine::SceneObject* child : popup.inPanel->Children()) {
            if (child->ActiveSelf()) shown.push_back(child);
        }
        return shown;
    }
};

TEST_F(ChangeColorTest, FiveSwatchesInACentredRowTheFirstSelected) {
    Popup_ChangeColor& popup = Open<Popup_ChangeColor>();
    const auto swatches = Swatches(popup);
    ASSERT_EQ(swatches.size(), 5u);
    std::vector<float> xs;
    for (auto* swatch : swatches) xs.push_back(swatch->Transform().LocalPosition().x);
    // The swatches sit 45 apart around 0, at (index - 2) * 45: index 0 gives -90, index 2 gives 0
    // and index 4 gives 90.
    EXPECT_THAT(xs, ElementsAre(-90, -45, 0, 45, 90));
    const engine::Color red{1, 0, 0, 1};
    EXPECT_EQ(popup.txtPreview->color, red);
    EXPECT_EQ(swatches[0]->Search("Preview")->GetComponent<engine::Image>()->color, red);
    // A swatch has two images: the Preview child carries its colour, and its own image marks the
    // selection, white when selected and fully transparent when not.
    EXPECT_EQ(swatches[0]->GetComponent<engine::Image>()->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(swatches[1]->GetComponent<engine::Image>()->color, (engine::Color{0, 0, 0, 0}));
}

TEST_F(ChangeColorTest, TappingASwatchPreviewsItAndOkHandsItOver) {
    std::vector<Color32> chosen;
    Popup_ChangeColor& popup = Open<Popup_ChangeColor>();
    popup.Initialize("Name colour", "Kim", [&](Color32 color) {
        chosen.push_back(color);
        // Refuses the first colour and accepts the second: the size is 1 on the first OnOK, which
        // keeps the popup open, and 2 on the next, which closes it.
        return chosen.size() > 1;
    });
    Swatches(popup)[4]->GetComponent<engine::PointerTrigger>()->OnPointerClick({});
    EXPECT_EQ(Swatches(popup)[4]->GetComponent<engine::Image>()->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(Swatches(popup)[0]->GetComponent<engine::Image>()->color, (engine::Color{0, 0, 0, 0}));
    popup.OnOK();
    EXPECT_FALSE(popup.IsHidden());
    popup.OnOK();
    EXPECT_TRUE(popup.IsHidden());
    // Both attempts hand over the fifth swatch's colour, so a refusal leaves the selection alone.
    EXPECT_THAT(chosen, ElementsAre(Color32{255, 255, 255, 128}, Color32{255, 255, 255, 128}));
}

}  // namespace
