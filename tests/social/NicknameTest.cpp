/*
 * Tests the dialog in which a player picks a name, from the server's suggestion to the accepted
 * answer. Opening waits for the suggestion; pressing OK checks the text and sends it. The fixture
 * scripts no reply to SetName, so the dialog keeps waiting until a test sends the answer itself.
 * An accepted name arrives through the callback and is collected in accepted_.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "data/BadWordFilter.h"
#include "engine/widgets/InputField.h"
#include "social/Popup_CreateAccount.h"

namespace menus_testing {
namespace {

// The server suggests "Kim" and answers names only when the test pushes a
// SetNameResult.
class NicknameTest : public MenusTest {
protected:
    NicknameTest() {
        // The filter is set up before any dialog opens, since a name is checked against it when OK
        // is pressed.
        BadWordFilter::Init();
        SignIn();
        RecommendName::Result suggestion;
        suggestion.name = "Kim";
        Reply(Packet::Type::RecommendName, Packet::Type::RecommendNameResult, std::move(suggestion));
    }

    Popup_CreateAccount* Open() {
        auto* dialog = GameManager::Get().ShowPopup<Popup_CreateAccount>();
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) return nullptr;
        // The callback is handed over after the popup is shown and captures the fixture, which
        // must therefore outlive the dialog's use of it.
        dialog->Initialize([this](const std::string& name) { accepted_.push_back(name); });
        EXPECT_TRUE(AfterRequests(Packet::Type::RecommendName, 1));
        return dialog;
    }

    // The server's answer to the last name, under `id` (0: a push); the
    // test waits for what it does.
    void Answer(int status, const std::string& recorded, std::uint64_t id = 0) {
        SetName::Result result;
        result.status = status;
        result.message = status < 0 ? "That name is taken." : "";
        // Only an accepted name carries a player record; a refusal has a null player and a message
        // instead.
        if (status >= 0) {
            result.player = std::make_unique<TPlayer>();
            result.player->public_ = std::make_unique<TPlayerPublic>();
            result.player->public_->name = recorded;
        }
        Packet packet;
        packet.id = id;
        packet.type = Packet::Type::SetNameResult;
        Utility::AppendValue(packet, result);
        // A failed assertion here ends only this helper, and the calling test goes on.
        ASSERT_TRUE(world_.SendPacket(packet));
    }

    std::vector<std::string> accepted_;
};

TEST_F(NicknameTest, TheSuggestionFillsTheInputAndTheFirstTapClearsIt) {
    Popup_CreateAccount* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->input->Text(), "Kim");
    EXPECT_EQ(EventCount("Popup_Added"), 0) << "this dialog reports no opening";
    dialog->input->OnPointerClick({});
    Frame();
    EXPECT_EQ(dialog->input->Text(), "");
    EXPECT_EQ(dialog->input->textComponent->color, (engine::Color{0, 0, 0, 1}));
    // The first tap has used up the clearing, so later input must be kept.
    dialog->input->Type("Lee");
    Frame();
    EXPECT_EQ(dialog->input->Text(), "Lee") << "typing after the tap keeps what is typed";
}

TEST_F(NicknameTest, BlanksAndBannedWordsSendNothingAndATakenNameClearsTheInput) {
    Popup_CreateAccount* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Blanks alone are trimmed to nothing and are not sent. The next text holds a banned word
    // inside a longer one, which is enough to refuse it.
    dialog->input->SetText("   ");
    dialog->OnOK();
    dialog->input->SetText(" an idiot ");
    dialog->OnOK();
    EXPECT_EQ(AlertText(), LocalizerUtility::L("AlertContainsBadWord"));
    EXPECT_EQ(SentCount(Packet::Type::SetName), 0u);
    AnswerAlert(1);

    dialog->input->SetText("  Kim ");
    dialog->OnOK();
    // The first OK has started the wait, so this one must be ignored. Its effect is checked at the
    // end, when a second request would have arrived.
    dialog->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return SentCount(Packet::Type::SetName) == 1; }));
    EXPECT_EQ(Sent<SetName>(Packet::Type::SetName)[0].name, "Kim");
    EXPECT_TRUE(GameManager::Get().isLoading());
    Answer(-1, "");
    // The earlier alert was answered, so any text found now comes from the refusal.
    ASSERT_TRUE(FramesUntil([this] { return AlertText().has_value(); }));
    EXPECT_EQ(AlertText(), "That name is taken.");
    EXPECT_EQ(dialog->input->Text(), "");
    EXPECT_FALSE(dialog->IsHidden());
    EXPECT_FALSE(GameManager::Get().isLoading());
    EXPECT_EQ(SentCount(Packet::Type::SetName), 1u) << "the second OK asked nothing more";
}

TEST_F(NicknameTest, TheAcceptedNameIsTheServersWhetherPushedOrMatchedByRequestID) {
    // An id of 0 sends the answer as a push; 77 is chosen by the test and not read from the
    // request. The dialog must take both.
    for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{77}}) {
        SCOPED_TRACE(id);
        accepted_.clear();
        // Closing may destroy it within the frame: it is held by a handle.
        const engine::Handle<Popup_CreateAccount> dialog(Open());
        ASSERT_TRUE(dialog);
        dialog->input->SetText("Kim");
        dialog->OnOK();
        // The dialog must be waiting before the answer is sent, or the reply could arrive ahead of
        // the request.
        ASSERT_TRUE(FramesUntil([] { return GameManager::Get().isLoading(); }));
        // Another popup on top does not keep the answer from the dialog.
        GameManager::Get().ShowAlert(Popup_Alert::Type::OK, "on top");
        // The server's name differs from the typed Kim, so the callback's value shows which of the
        // two was used.
        Answer(0, "Kim#2", id);
        ASSERT_TRUE(FramesUntil([&] { return !dialog || dialog->IsHidden(); }));
        EXPECT_EQ(accepted_, std::vector<std::string>{"Kim#2"});
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }
}

TEST_F(NicknameTest, AnUnansweredNameStopsWaitingAfterFifteenSecondsAndALateAnswerIsStillTaken) {
    const engine::Handle<Popup_CreateAccount> dialog(Open());
    ASSERT_TRUE(dialog);
    dialog->input->SetText("Kim");
    dialog->OnOK();
    // One long frame stops a second short of the limit. The next adds 1.5 seconds and ends half a
    // second past it, so both sides of the limit are checked.
    Frame(Popup_CreateAccount::kAnswerSeconds - 1);
    EXPECT_TRUE(dialog->IsWaiting());
    EXPECT_TRUE(GameManager::Get().isLoading());
    Frame(1.5f);
    EXPECT_FALSE(dialog->IsWaiting());
    EXPECT_FALSE(GameManager::Get().isLoading());
    EXPECT_EQ(AlertText(), LocalizerUtility::L("Popup_CreateAccount_NoAnswer"));
    EXPECT_EQ(dialog->input->Text(), "Kim") << "the name stays to be sent again";
    EXPECT_FALSE(dialog->IsHidden());

    // The dialog no longer waits but is still open, so taking an answer must not depend on
    // IsWaiting().
    Answer(0, "Kim");
    ASSERT_TRUE(FramesUntil([&] { return !dialog || dialog->IsHidden(); }));
    EXPECT_EQ(accepted_, std::vector<std::string>{"Kim"});
}

}  // namespace
}  // namespace menus_testing
