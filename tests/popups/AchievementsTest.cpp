/*
 * Checks the achievements popup: which rows it lists and in what order, its badges and bars, the
 * level panel, claiming a reward, and guide mode. A test signs in, sets progress, opens the popup
 * through GameManager and reads its widgets. In the progress entries 100 stands for completed but
 * not yet claimed, 101 for rewarded, and 0 for still open. Claims go to the fixture's world
 * server, whose replies are counted in replies_, so a test notes the count before a click and
 * waits for it to grow. After changing progress under an open popup, a test calls Refresh before
 * reading the rows again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "data/ResourceAchievement.h"
#include "popups/Popup_Achievements.h"
#include "popups/Popup_GotItems_Simple.h"

namespace results_testing {
namespace {

constexpr int kLevelItem = 8003;  // goal 50 at level 1; rewards 500 coins, 20 rubies, a box, 50 rubies

class AchievementsTest : public ProgressTest {
protected:
    Popup_Achievements& Open() {
        auto* popup = GameManager::Get().ShowPopup<Popup_Achievements>();
        EXPECT_NE(popup, nullptr);
        Frame();
        return *popup;
    }

    // Reads the popup's own list rather than its table cells, so the order can be checked without
    // running a frame first.
    static std::vector<int> RowIDs(const Popup_Achievements& popup) {
        std::vector<int> ids;
        for (const ResourceAchievement* row : popup.Rows()) ids.push_back(row->id);
        return ids;
    }

    // The level selects the goal, exp counts towards it, and param1 is the zero-based index of the
    // reward: 0 gives the 500 coins, 1 the 20 rubies, 2 the box, 3 the 50 rubies.
    static TItem LevelItem(int level, int exp, int param1) {
        TItem item = Item(kLevelItem, 1, level);
        item.id = 900;
        item.exp = exp;
        item.param1 = param1;
        return item;
    }
};

TEST_F(AchievementsTest, HasNewWeighsTheLevelItemOnlyWithoutAPredicateAndChildrenOnlyOnceTheirParentIsRewarded) {
    struct Case {
        const char* name;
        std::vector<Progress> progress;
        int levelExp;  // below 0: no level item
        // The result expected from HasNew without an argument; the next field is for a predicate
        // that accepts everything. They differ only for the level item at its goal.
        bool withoutPredicate;
        bool acceptingAll;
    };
    const Case cases[] = {
        {"nothing", {}, -1, false, false},
        {"a root completed", {{101, 100}}, -1, true, true},
        {"a child completed under an open parent", {{101, 0}, {102, 100}}, -1, false, false},
        {"a child completed under a rewarded parent", {{101, 101}, {102, 100}}, -1, true, true},
        {"the level item at its goal", {}, 50, true, false},
        {"the level item below its goal", {}, 49, false, false},
        {"a claimed reward", {{201, 101}}, 0, false, false},
        {"a quest completed is not an achievement", {{5001, 100}}, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case signs in again, so the bag of the case before does not carry over. An exp of 0
        // still puts a level item in the bag; only a negative value leaves it out.
        if (c.levelExp >= 0) {
            SignIn(ItemList(LevelItem(1, c.levelExp, 0)));
        } else {
            SignIn();
        }
        SetProgress(c.progress);
        EXPECT_EQ(Popup_Achievements::HasNew(), c.withoutPredicate);
        // Even a predicate that accepts everything gives false for a level item at 50 of 50: once
        // a predicate is passed, the level item no longer counts.
        EXPECT_EQ(Popup_Achievements::HasNew([](const ResourceAchievement&) { return true; }), c.acceptingAll);
    }
}

TEST_F(AchievementsTest, ProgressTextCountsTakenRewardsOverVisibleAchievements) {
    SignIn();
    // 101 and 301 are rewarded and make the 2. 201 is completed but not taken, and 5001 is a
    // quest, so neither adds to it.
    SetProgress({{101, 101}, {201, 100}, {301, 101}, {5001, 101}});
    EXPECT_EQ(Popup_Achievements::GetProgressText(), "2 / 7");
}

TEST_F(AchievementsTest, TheListSortsClaimableFirstThenOpenThenRewardedAndHidesChildrenOfUnrewardedParents) {
    SignIn();
    // The third value is the count reached so far, shown below as 12 of 50. 102 is listed because
    // its parent 101 is rewarded.
    SetProgress({{101, 101}, {102, 0, 12}, {3901, 100}});
    Popup_Achievements& popup = Open();
    ASSERT_TRUE(popup.tab && popup.tabCategory);
    popup.tab->SetSelected(1);
    Frame();
    // 103 waits for 102's reward; the tutorial goal is claimable, so first.
    EXPECT_EQ(RowIDs(popup), (std::vector<int>{3901, 102, 101}));
    // The cells follow the order of the ids above: 3901, then 102, then 101.
    const std::vector<engine::SceneObject*> rows = popup.table->cells();
    ASSERT_EQ(rows.size(), 3u);
    engine::SceneObject& open = *rows[1];
    EXPECT_EQ(Text(open, "Name"), "Win 50 matches");
    EXPECT_EQ(Text(open, "ProgressText"), " 12/50");
    EXPECT_FLOAT_EQ(Bar(open, "Progress"), 12.0f / 50);
    EXPECT_EQ(Text(open, "EXP"), "10");
    EXPECT_TRUE(Shown(open, "ItemPanel"));
    EXPECT_EQ(Text(open, "ItemCount"), "5");
    EXPECT_TRUE(Shown(open, "Complete"));
    // An open achievement shows its button but does not let it be pressed; a rewarded one shows
    // the Completed mark in its place.
    EXPECT_FALSE(Button(open, "Complete").interactable());
    EXPECT_TRUE(Button(*rows[0], "Complete").interactable());
    EXPECT_FALSE(Shown(*rows[2], "Complete"));  // rewarded
    EXPECT_TRUE(Shown(*rows[2], "Completed"));
    EXPECT_EQ(Text(*rows[2], "ProgressText"), "");
    EXPECT_FLOAT_EQ(Bar(*rows[2], "Progress"), 1.0f);

    // A child counts in its category's bar before it is listed: 1 of 4 taken.
    EXPECT_EQ(Text(popup.txtCategoryProgress[0]), "25%");
    EXPECT_EQ(Text(popup.txtCategoryProgress[2]), "0%");
    // 3901 is the only entry at 100, so only its category and the list tab carry a badge.
    EXPECT_TRUE(popup.imgCategoryBadges[0]->ActiveSelf());
    EXPECT_FALSE(popup.imgCategoryBadges[1]->ActiveSelf());
    EXPECT_TRUE(popup.imgTabListBadge->ActiveSelf());

    popup.tabCategory->SetSelected(1);
    // 201 has no progress entry at all and is still listed, as it waits for no parent.
    EXPECT_EQ(RowIDs(popup), (std::vector<int>{201}));
}

TEST_F(AchievementsTest, AnUntouchedTutorialGoalLeavesTheListOnceTheTutorialIsCleared) {
    SignIn();
    // At this rank the tutorial counts as cleared, so goal 3901 is left out while it has no
    // progress. Once it is completed it comes back, at the top, because its reward can still be
    // claimed.
    MyPlayer::Get()->tplayer().public_->rankLevel = 1;
    SetProgress({});
    Popup_Achievements& popup = Open();
    EXPECT_EQ(RowIDs(popup), (std::vector<int>{101}));
    SetProgress({{3901, 100}});
    popup.Refresh();
    EXPECT_EQ(RowIDs(popup), (std::vector<int>{3901, 101}));
}

TEST_F(AchievementsTest, TheLevelPanelShowsTheItemItsGoalAndItsReward) {
    struct Case {
        const char* name;
        std::vector<TItem> bag;
        const char* level;
        const char* exp;
        const char* percent;
        bool claimable;
        const char* rewardCount;
        bool rewardPicture;
    };
    std::vector<Case> cases;
    // Without a level item the panel falls back to level 1, no exp and the first reward.
    cases.push_back({"no level item", {}, "1", "0/50", "0%", false, "500", true});  // 500 coins
    cases.push_back({"half way", ItemList(LevelItem(2, 50, 1)), "2", "50/100", "50%", false, "20", true});
    // 1234 of 50 would be 2468%; the percentage stops at 100 while the text keeps the real count.
    cases.push_back({"at the goal", ItemList(LevelItem(1, 1234, 3)), "1", "1,234/50", "100%", true, "50", true});
    cases.push_back({"a box, one of it", ItemList(LevelItem(1, 0, 2)), "1", "0/50", "0%", false, "", true});
    // Index 9 lies past the last reward, so the panel shows neither a count nor a picture, and the
    // box above differs from it only by its picture.
    cases.push_back({"no reward at that index", ItemList(LevelItem(1, 0, 9)), "1", "0/50", "0%", false, "", false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn(std::move(c.bag));
        Popup_Achievements& popup = Open();
        EXPECT_EQ(Text(popup.txtAchievementLevel), c.level);
        EXPECT_EQ(Text(popup.txtAchievementEXP), c.exp);
        EXPECT_EQ(Text(popup.txtAchievementEXPProgress), c.percent);
        EXPECT_EQ(popup.btAchievementGet->interactable(), c.claimable);
        EXPECT_EQ(popup.imgAchievementGetBadge1->ActiveSelf(), c.claimable);
        EXPECT_EQ(Text(popup.txtAchievementLevelReward), c.rewardCount);
        EXPECT_EQ(popup.imgAchievementLevelReward->Enabled(), c.rewardPicture);
        popup.Hide();
        Frame();
    }
}

TEST_F(AchievementsTest, AClaimRevealsItsItemsAndLogsOnlyOnSuccess) {
    for (const int status : {0, -1}) {
        SCOPED_TRACE(status);
        AnswerClaims(status, {1005});
        SignIn();
        SetProgress({{101, 100}});
        Popup_Achievements& popup = Open();
        popup.tab->SetSelected(1);
        Frame();
        ASSERT_FALSE(popup.table->cells().empty());
        const int before = replies_;
        Button(*popup.table->cells()[0], "Complete").InvokeOnClickAction();
        // The reply alone is not enough: the wait also needs the loading state to be over, so that
        // the popups are looked at after the claim has been dealt with.
        ASSERT_TRUE(FramesUntil([&] { return replies_ > before && !GameManager::Get().isLoading(); }));
        const bool revealed = GameManager::Get().GetPopup<Popup_GotItems_Simple>() != nullptr;
        EXPECT_EQ(revealed, status == 0);
        EXPECT_EQ(EventCount("Achievement_Reward"), status == 0 ? 1 : 0);
        GameManager::Get().HideAllPopups<UIPopup>();
        // The events and the connection are cleared for the second pass. Otherwise the event
        // logged by the successful claim would still be counted when the refused one expects none.
        Analytics().events.clear();
        WorldClient::Get().CloseSilently();
        Frame();
    }
}

TEST_F(AchievementsTest, InGuideModeOnlyTheTutorialGoalsClaimLetsThePopupClose) {
    AnswerClaims(0);
    SignIn();
    SetProgress({{101, 100}, {3901, 100}});
    Popup_Achievements& popup = Open();
    // The first counter is for the claim of the tutorial goal, the second for the closing of the
    // popup after it.
    int completed = 0, uiCompleted = 0;
    popup.ShowGuide([&] { ++completed; }, [&] { ++uiCompleted; });
    EXPECT_NE(UICursor::Find(popup.tab->animatedButtons[1]->Owner()), nullptr);  // points at the list page
    popup.tab->SetSelected(1);
    Frame();
    popup.OnCancel();
    GameManager::Get().BackPopup();
    EXPECT_FALSE(popup.IsHidden());
    // Both are claimable here, so the state does not separate them and 101 comes first.
    ASSERT_EQ(RowIDs(popup), (std::vector<int>{101, 3901}));

    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself would go on.
    const auto claim = [&](int row) {
        const int before = replies_;
        Button(*popup.table->cells()[static_cast<std::size_t>(row)], "Complete").InvokeOnClickAction();
        ASSERT_TRUE(FramesUntil([&] { return replies_ > before && !GameManager::Get().isLoading(); }));
    };
    claim(0);  // another achievement keeps the guide
    EXPECT_TRUE(popup.isGuideMode);
    popup.OnCancel();
    EXPECT_FALSE(popup.IsHidden());
    // The test marks 101 as rewarded itself. That moves it behind the claimable 3901, so row 0 is
    // now the tutorial goal.
    SetProgress({{101, 101}, {3901, 100}});
    popup.Refresh();
    claim(0);
    EXPECT_FALSE(popup.isGuideMode);
    EXPECT_EQ(completed, 1);
    // Once the goal is claimed the cursor points at the close button, and the second callback
    // waits until the popup is really closed.
    EXPECT_NE(UICursor::Find(popup.btClose->Owner()), nullptr);
    EXPECT_EQ(uiCompleted, 0);
    popup.OnCancel();
    EXPECT_TRUE(popup.IsHidden());
    EXPECT_EQ(uiCompleted, 1);
}

}  // namespace
}  // namespace results_testing
