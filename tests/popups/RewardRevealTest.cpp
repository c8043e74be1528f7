/*
 * Checks the two popups that hand over rewards, one that reveals its cells after a box and one
 * that is a plain list. Popup_GotItems::Show picks between them by the item the rewards came from,
 * and both share the RewardPopup base through which the tests read cells and header. The last test
 * covers closing, where the sheets of new cards may have to be seen before the caller's action
 * runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "engine/Log.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "popups/Popup_CardInfo.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "state/NewCardList.h"

namespace results_testing {
namespace {

constexpr int kGreatBox = 7201;  // carries PLAY_GREAT
constexpr int kCard = 1000;      // needs 2 copies at level 1

class RewardRevealTest : public ResultsTest {
protected:
    // Both helpers look a part up by name and dereference it unchecked, so the cell must contain
    // that name.
    static std::string Text(engine::SceneObject& cell, const char* name) {
        return Utility::Get<engine::Label>(cell, name)->text;
    }
    static bool Shown(engine::SceneObject& cell, const char* name) { return Utility::Get(cell, name)->ActiveSelf(); }
};

TEST_F(RewardRevealTest, ShowPicksTheRevealForAGreatBoxAndTheListOtherwiseEachWithItsHeader) {
    struct Case {
        int itemDataID;
        const char* title;
        bool reveal;
        const char* header;
    };
    // The reveal keeps an empty title as it is, while the list replaces it with "Rewards". An
    // ordinary card has a definition but still gets the list, because only the great box leads to
    // the reveal.
    const Case cases[] = {
        {kGreatBox, "Season reward", true, "Season reward"},
        {kGreatBox, "", true, ""},
        {0, "", false, "Rewards"},  // no definition: the list
        {kCard, "Mail", false, "Mail"},
    };
    SignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.itemDataID) + " '" + c.title + "'");
        Popup_GotItems::Show(c.itemDataID, ItemList(Item(kCard, 3)), c.title, nullptr);
        // The two popup types are siblings, so one side is cast to the shared base to give the
        // conditional a common type. A null result stays null and is caught below.
        RewardPopup* shown = c.reveal ? static_cast<RewardPopup*>(GameManager::Get().GetPopup<Popup_GotItems>())
                                      : GameManager::Get().GetPopup<Popup_GotItems_Simple>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->txtHeader->text, c.header);
        ASSERT_EQ(shown->Cells().size(), 1u);
        shown->Hide();
        Frame();
    }
}

TEST_F(RewardRevealTest, TheRevealShowsItsCellsAfterTheBoxAndHidesEmptyCounts) {
    SignIn(ItemList(Item(kCard, 1, 1)));  // one of the two copies the next level needs
    auto* reveal = GameManager::Get().ShowPopup<Popup_GotItems>();
    ASSERT_NE(reveal, nullptr);
    // The two sprites get distinct names before Initialize builds the cells, so each gauge's
    // choice can be read back by name.
    reveal->spriteGaugeOn = engine::Sprite("on");
    reveal->spriteGaugeOff = engine::Sprite("off");
    reveal->Initialize(kGreatBox, ItemList(Item(kCard, 0), Item(1005, 4)), "", nullptr);
    ASSERT_EQ(reveal->Cells().size(), 2u);
    // The cells follow the order of the rewards: the owned card first, then the one missing from
    // the bag.
    engine::SceneObject& owned = *reveal->Cells()[0];
    engine::SceneObject& unowned = *reveal->Cells()[1];
    EXPECT_FALSE(Shown(owned, "Count"));  // a count of 0
    EXPECT_EQ(Text(unowned, "Count"), "4");
    EXPECT_EQ(Text(owned, "Name"), "Dagger");
    auto* gauge = Utility::Get<engine::Slider>(owned, "Panel_Count");
    EXPECT_TRUE(gauge->Owner().ActiveSelf());
    // One owned copy of the two needed gives 1 / 2 = 0.5. The gauge measures what the bag holds:
    // the other card is rewarded four times and still stands at 0.
    EXPECT_FLOAT_EQ(gauge->Value(), 0.5f);
    EXPECT_EQ(Utility::Get<engine::Image>(owned, "Fill")->sprite.name, "off");
    // Not owned: level 1 decides the count needed, and none are owned.
    EXPECT_FLOAT_EQ(Utility::Get<engine::Slider>(unowned, "Panel_Count")->Value(), 0.0f);
    EXPECT_EQ(Utility::Get<engine::Image>(unowned, "Fill")->sprite.name, "off");

    // The contents start inactive. After 121 frames they are active but still fading in, and 40
    // more frames complete the fade.
    EXPECT_FALSE(reveal->contents->ActiveSelf());
    for (int i = 0; i < 121; ++i) Frame();
    ASSERT_TRUE(reveal->contents->ActiveSelf());
    auto* fade = reveal->contents->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(fade, nullptr);
    EXPECT_LT(fade->Alpha(), 1.0f);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(fade->Alpha(), 1.0f);
}

TEST_F(RewardRevealTest, TheListShowsEveryCountAndAFullGaugeOn) {
    // Two copies at level 1 are exactly the two needed, so the gauge must count as full at
    // equality and not only above it.
    SignIn(ItemList(Item(kCard, 2, 1)));
    auto* list = GameManager::Get().ShowPopup<Popup_GotItems_Simple>();
    ASSERT_NE(list, nullptr);
    list->spriteGaugeOn = engine::Sprite("on");
    list->Initialize(ItemList(Item(kCard, 0)), "", nullptr);
    ASSERT_EQ(list->Cells().size(), 1u);
    EXPECT_TRUE(Shown(*list->Cells()[0], "Count"));
    // The list prints a count of 0, which the reveal would hide.
    EXPECT_EQ(Text(*list->Cells()[0], "Count"), "0");
    EXPECT_EQ(Utility::Get<engine::Image>(*list->Cells()[0], "Fill")->sprite.name, "on");
}

// The button and the back key both open the sheets of the new cards before
// the caller's action; a popup swept away some other way still runs it.
TEST_F(RewardRevealTest, EveryWayOfClosingRunsTheCloseActionOnceAndTheTwoCloseKeysShowTheNewCardsFirst) {
    // Each case names a popup, a way to close it, and whether the new card's sheet must come
    // before the caller's action. The back key cases ignore their argument, since BackPopup goes
    // through GameManager.
    struct Case {
        const char* name;
        bool reveal;
        std::function<void(RewardPopup&)> close;
        bool sheetsFirst;
    };
    const Case cases[] = {
        {"reveal, button", true, [](RewardPopup& popup) { popup.OnOK(); }, true},
        {"reveal, back key", true, [](RewardPopup&) { EXPECT_TRUE(GameManager::Get().BackPopup()); }, true},
        {"reveal, swept", true, [](RewardPopup& popup) { popup.Hide(); }, false},
        {"list, button", false, [](RewardPopup& popup) { popup.OnOK(); }, true},
        {"list, back key", false, [](RewardPopup&) { EXPECT_TRUE(GameManager::Get().BackPopup()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in and marking the card as new are repeated for each case, because the case
        // before may already have shown its sheet.
        SignIn(ItemList(Item(kCard, 1, 1)));
        NewCardList::SetNewCardsPrefs(std::to_string(kCard));  // an unseen card: its sheet opens first
        int closed = 0;
        // Counts through a reference to a local of this loop pass, so the action has to run before
        // the pass ends. The final check for 1 confirms that.
        auto onClose = [&] { ++closed; };
        Popup_GotItems::Show(c.reveal ? kGreatBox : 0, ItemList(Item(kCard, 1)), "", onClose);
        RewardPopup* popup = c.reveal ? static_cast<RewardPopup*>(GameManager::Get().GetPopup<Popup_GotItems>())
                                      : GameManager::Get().GetPopup<Popup_GotItems_Simple>();
        ASSERT_NE(popup, nullptr);
        c.close(*popup);
        EXPECT_TRUE(popup->IsHidden());
        // Closes the hidden popup again by both routes. Neither may run the action a second time
        // or start it while a sheet is still open.
        popup->OnOK();
        popup->Hide();
        // The new card's sheet comes first; the caller's action waits for it.
        Popup_CardInfo* sheet = GameManager::Get().GetPopup<Popup_CardInfo>();
        // Hiding the popup directly opens no sheet, so the action has already run by now. With the
        // button or the back key the count is still 0 until the sheet is confirmed.
        EXPECT_EQ(sheet != nullptr, c.sheetsFirst);
        if (sheet != nullptr) {
            EXPECT_EQ(closed, 0);
            sheet->OnOK();
        }
        EXPECT_EQ(closed, 1);
        Frame();
    }
}

}  // namespace
}  // namespace results_testing
