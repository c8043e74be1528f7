/*
 * Checks the popups that end a game: the reward popups, the rank change and the presence of a
 * template for each popup class used here. The tests open popups through the hub or through a
 * static Show, then read the widgets, the recorded sounds and the number of close callbacks.
 * Popups must be initialised with their values before their widgets are read. Animations move only
 * when the engine is stepped, so the fade test drives time by hand.
 */
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "app/UtilitySceneGraph.h"
#include "data/Localizer.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/widgets/Label.h"
#include "popups/Popup_CreateRoom.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GameResult_SinglePlay.h"
#include "popups/Popup_GameResult_Statistics.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_ModeHistory.h"
#include "popups/Popup_ModeLobby.h"
#include "popups/Popup_ModeRewardInfo.h"
#include "popups/Popup_RankTierChanged.h"
#include "popups/Popup_Rooms.h"
#include "popups/Popup_SelectMode.h"
#include "social/Popup_Community.h"

namespace hub_testing {
namespace {

constexpr int kBoxWithReveal = 7201;  // carries PLAY_GREAT
constexpr int kPlainItem = 5002;

class GamePopupsTest : public HubTest {
protected:
    // Runs after the HubTest constructor, which has already pointed the resource root at the test
    // folder; loading any earlier would read from elsewhere. Both services are process-wide, so
    // they are loaded again for each test.
    GamePopupsTest() {
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
    }

    // Gives the items distinct ids counting up from 1000, so two items get 1000 and 1001.
    static std::vector<TItem> Items(int count) {
        std::vector<TItem> items(count);
        for (int i = 0; i < count; ++i) items[i].dataID = 1000 + i;
        return items;
    }
};

TEST_F(GamePopupsTest, RewardsThatAskForItGetTheBoxRevealOthersTheSimpleList) {
    int closed = 0;
    Popup_GotItems::Show(kBoxWithReveal, Items(2), "ignored", [&] { ++closed; });
    Popup_GotItems* reveal = hub_.GetPopup<Popup_GotItems>();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->Items().size(), 2u);
    EXPECT_EQ(hub_.GetPopup<Popup_GotItems_Simple>(), nullptr);

    reveal->Hide();
    // Hiding twice must run the close action once only, hence closed is 1 and not 2.
    reveal->Hide();
    EXPECT_EQ(closed, 1);

    Popup_GotItems::Show(kPlainItem, Items(3), "", {});
    Popup_GotItems_Simple* list = hub_.GetPopup<Popup_GotItems_Simple>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items().size(), 3u);
    // An empty title is replaced by the default one, while the "Mail" given further down is shown
    // as it is.
    EXPECT_EQ(Utility::Get<engine::Label>(*list, "Title")->text, "Rewards");
    // The record covers the whole test so far, so this also shows that the box reveal opened
    // earlier has not added a sound.
    EXPECT_EQ(sounds_->Played(), (std::vector<std::string>{"Sounds/ui_reward_get"}));
    list->Hide();  // no close action: nothing to run

    Popup_GotItems::Show(-1, Items(1), "Mail", [&] { ++closed; });  // an unknown definition: the list
    list = hub_.GetPopup<Popup_GotItems_Simple>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Utility::Get<engine::Label>(*list, "Title")->text, "Mail");
    list->Hide();
    EXPECT_EQ(closed, 2);
}

TEST_F(GamePopupsTest, ARankChangeShowsTheNewTierWithTheEffectOfItsDirectionAndCallsBackOnce) {
    // The direction comes from comparing the two ids: 20001 to 20002 is up. An equal id is not a
    // rise, so 20003 to 20003 plays the way down.
    struct Case {
        const char* name;
        int oldTier;
        int newTier;
        bool up;
        const char* shownName;
    };
    const Case cases[] = {
        {"up", 20001, 20002, true, "Silver"},
        {"down", 20002, 20001, false, "Bronze"},
        {"the same tier plays the way down", 20003, 20003, false, "Gold"},
        {"an unknown tier shows no name", 20001, 29999, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowRankTierChanged change;
        change.oldTierID = c.oldTier;
        change.newTierID = c.newTier;
        change.rankEXP = 12345;
        int called = 0;
        auto* popup = hub_.ShowPopup<Popup_RankTierChanged>();
        ASSERT_NE(popup, nullptr);
        // Showing only creates the popup; this call fills in the tiers, the points and the
        // callback that the checks below depend on.
        popup->Initialize(change, [&] { ++called; });

        EXPECT_EQ(popup->txtTierName->text, c.shownName);
        EXPECT_EQ(popup->txtRankEXP->text, "12,345");
        EXPECT_EQ(popup->fxRankUp->ActiveSelf(), c.up);
        EXPECT_EQ(popup->fxRankDown->ActiveSelf(), !c.up);
        // Sounds pile up over the cases, so only the last one belongs to this popup.
        EXPECT_EQ(sounds_->Played().back(), c.up ? "Sounds/ui_rank_up" : "Sounds/ui_rank_down");
        // No picture exists for 29999, so the image is switched off while the rest of the popup
        // still works.
        EXPECT_EQ(popup->imgTier->Enabled(), c.newTier != 29999);
        // The effect plays on the old tier's picture.
        ASSERT_EQ(popup->materials.size(), 2u);
        const engine::Sprite oldPicture = *ResourceItem::Get(c.oldTier)->sprite.Get();
        for (const engine::Handle<engine::Graphic>& effect : popup->materials) {
            EXPECT_EQ(effect->material.GetTexture("_MainTex"), oldPicture);
            EXPECT_EQ(effect->material.GetTexture("_FinalMask"), oldPicture);
        }

        // Rises are closed with OK and the others with the back key, so both ways of closing are
        // shown to reach the callback.
        if (c.up) {
            popup->OnOK();
        } else {
            EXPECT_TRUE(hub_.BackPopup());
        }
        // A further OK on the closed popup must not call back again. No frame has run since it was
        // hidden, so the pointer can still be used.
        popup->OnOK();
        EXPECT_EQ(called, 1);
        EXPECT_TRUE(popup->IsHidden());
    }
}

TEST_F(GamePopupsTest, TheNewTiersPictureFadesInAfterTheEffectHasPlayed) {
    ShowRankTierChanged change;
    change.oldTierID = 20000;
    change.newTierID = 20001;
    auto* popup = hub_.ShowPopup<Popup_RankTierChanged>();
    ASSERT_NE(popup, nullptr);
    popup->Initialize(change, nullptr);
    EXPECT_EQ(popup->imgTier->color.a, 0.0f);
    // Steps through the delay in tenths of a second; the new picture must stay fully transparent
    // meanwhile.
    for (float t = 0; t < Popup_RankTierChanged::kTierRevealDelay - 0.1f; t += 0.1f) engine_.Step(0.1f);
    EXPECT_EQ(popup->imgTier->color.a, 0.0f);
    // One more second covers the end of the delay and the whole fade.
    for (int i = 0; i < 10; ++i) engine_.Step(0.1f);
    EXPECT_EQ(popup->imgTier->color.a, 1.0f);
}

// Uses EXPECT throughout, so one run reports each missing template and does not stop at the first.
// A popup class added to the game needs its own line here to be covered.
TEST_F(GamePopupsTest, EveryGamePopupHasATemplateOfItsClass) {
    EXPECT_NE(hub_.ShowPopup<Popup_Matching>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_ModeLobby>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_SelectMode>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_CreateRoom>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_Rooms>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_GotItems>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_GotItems_Simple>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_GameResult>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_GameResult_Statistics>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_GameResult_SinglePlay>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_ModeHistory>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_ModeRewardInfo>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_RankTierChanged>(), nullptr);
    EXPECT_NE(hub_.ShowPopup<Popup_Community>(), nullptr);
}

}  // namespace
}  // namespace hub_testing
