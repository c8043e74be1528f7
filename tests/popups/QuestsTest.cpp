/*
 * Covers the quest popup: the reset times, the summary shown outside it, its daily and weekly
 * pages, and the claiming of rewards. Records are written into the player, the popup is opened on
 * a page, and its rows, bonus box and countdown are compared with what those records should give.
 * Each page has ordinary quests and one bonus for completing them, with ids 1999 (daily) and 2999
 * (weekly), which is drawn above the table and not as a row. The reset and summary checks call
 * static functions and need no popup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "popups/Popup_GotItems_Simple.h"
#include "popups/Popup_Quests.h"

namespace results_testing {
namespace {

// 2026-12-27 was a Sunday.
constexpr double kSundayMidnight = 1798329600;
constexpr double kDay = 86400;

class QuestsTest : public ProgressTest {
protected:
    // Opens on the daily page, number 0. One frame passes before another tab is picked, so that
    // the popup has finished setting itself up.
    Popup_Quests* Open(int page = 0) {
        auto* popup = GameManager::Get().ShowPopup<Popup_Quests>();
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) return nullptr;
        Frame();
        if (page != 0) popup->tab->SetSelected(page);
        Frame();
        return popup;
    }

    // Gives the ids in the order the page lists them, so comparing the result checks the sorting
    // as well as the choice of quests.
    static std::vector<int> RowIDs(const Popup_Quests& popup) {
        std::vector<int> ids;
        for (const TAchievement& row : popup.Rows()) ids.push_back(row.id);
        return ids;
    }

    // The position of the table's upper edge. With the pivot at height p, the part 1 - p of the
    // height lies above it: at y = -100, height 200 and pivot 0.5 the edge is at 0.
    static float TableTop(const Popup_Quests& popup) {
        const engine::RectTransform& rect = popup.table->Transform();
        return rect.AnchoredPosition().y + rect.SizeDelta().y * (1 - rect.Pivot().y);
    }
};

TEST_F(QuestsTest, ResetsComeAtMidnightUtcAndOnMondayMidnight) {
    struct Case {
        const char* name;
        double now;
        double daily;
        double weekly;
    };
    // A reset is strictly later than now. At Monday midnight itself the daily one is a day ahead
    // and the weekly one seven days, from day 1 to day 8 counted from the Sunday. On the Sunday
    // both fall on the same midnight.
    const Case cases[] = {
        {"Sunday morning", kSundayMidnight + 3600, kSundayMidnight + kDay, kSundayMidnight + kDay},
        {"a second before Monday", kSundayMidnight + kDay - 1, kSundayMidnight + kDay, kSundayMidnight + kDay},
        {"Monday midnight itself", kSundayMidnight + kDay, kSundayMidnight + 2 * kDay, kSundayMidnight + 8 * kDay},
        {"Monday evening", kSundayMidnight + kDay + 70000, kSundayMidnight + 2 * kDay, kSundayMidnight + 8 * kDay},
        {"Saturday", kSundayMidnight - 100, kSundayMidnight, kSundayMidnight + kDay},
        {"Wednesday", kSundayMidnight + 3 * kDay + 5, kSundayMidnight + 4 * kDay, kSundayMidnight + 8 * kDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Popup_Quests::NextDailyReset(c.now), c.daily);
        EXPECT_DOUBLE_EQ(Popup_Quests::NextWeeklyReset(c.now), c.weekly);
    }
}

TEST_F(QuestsTest, HasNewAndTheProgressTextCountTheFullCompletionQuestsAndSkipUnknownOnes) {
    struct Case {
        const char* name;
        std::vector<Progress> progress;
        bool hasNew;
        const char* text;
    };
    // The first number counts collected records and the second those with a quest definition. A
    // claimable quest raises the flag but is not yet counted: states 100 and 0 give "0 / 2". The
    // bonus counts like any quest, so a collected weekly quest and a claimable bonus give "1 / 2".
    const Case cases[] = {
        {"none", {}, false, "0 / 0"},
        {"a daily claimable", {{5001, 100}, {5002, 0}}, true, "0 / 2"},
        {"the weekly bonus claimable", {{5101, 101}, {2999, 100}}, true, "1 / 2"},
        {"an achievement is no quest", {{101, 100}, {5001, 101}}, false, "1 / 1"},
        {"a record without a definition", {{424242, 100}, {5003, 0}}, false, "0 / 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn();
        SetProgress(c.progress);
        EXPECT_EQ(Popup_Quests::HasNew(), c.hasNew);
        EXPECT_EQ(Popup_Quests::GetProgressText(), c.text);
    }
}

TEST_F(QuestsTest, EachPageListsItsPeriodsQuestsSortedWithTheBonusOnTopAndItsCountdown) {
    SignIn();
    SetProgress({{5003, 0, 0}, {5002, 101, 30}, {1999, 0, 1}, {5001, 100, 3}, {5101, -1}, {5102, 0, 1200}});
    Popup_Quests* popup = Open();
    ASSERT_NE(popup, nullptr);
    // Claimable comes first, then under way, then collected, whatever the order of the records.
    // The bonus 1999 is absent from the rows.
    EXPECT_EQ(RowIDs(*popup), (std::vector<int>{5001, 5003, 5002}));
    EXPECT_TRUE(popup->goDailyNew->ActiveSelf());
    EXPECT_FALSE(popup->goWeeklyNew->ActiveSelf());
    EXPECT_TRUE(popup->objDailyReward->ActiveSelf());
    EXPECT_NEAR(TableTop(*popup), Popup_Quests::kTopWithReward, 0.01);
    // The bonus record stands at 1 and its goal is 3, which gives both the text and a bar at one
    // third.
    EXPECT_EQ(Text(*popup->objDailyReward, "Desc"), "1/3");
    EXPECT_FLOAT_EQ(Bar(*popup->objDailyReward, "Slider"), 1.0f / 3);  // the first drawing: at once
    EXPECT_FALSE(Shown(*popup->objDailyReward, "Complete"));
    EXPECT_DOUBLE_EQ(popup->txtTimeLeft->TargetTimeAt(), Popup_Quests::NextDailyReset(Utility::GetTime()));

    const std::vector<engine::SceneObject*> rows = popup->table->cells();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Text(*rows[0], "Name"), "Play 3 matches");
    EXPECT_EQ(Utility::Get<engine::Label>(*Utility::Get(*rows[0], "Progress"), "Text")->text, "Complete");
    EXPECT_TRUE(Shown(*rows[0], "Complete"));
    EXPECT_TRUE(Shown(*rows[0], "Reward_1"));
    EXPECT_FALSE(Shown(*rows[0], "Reward_2"));
    EXPECT_FLOAT_EQ(Bar(*rows[1], "Progress"), 0.0f);
    EXPECT_FALSE(Shown(*rows[1], "Complete"));
    EXPECT_TRUE(Shown(*rows[2], "Completed"));

    popup->tab->SetSelected(1);  // the state -1 quest stays out; no weekly bonus record
    EXPECT_EQ(RowIDs(*popup), (std::vector<int>{5102}));
    EXPECT_FALSE(popup->objDailyReward->ActiveSelf());
    // With no bonus box above it, the table's upper edge moves to its other position.
    EXPECT_NEAR(TableTop(*popup), Popup_Quests::kTopWithoutReward, 0.01);
    EXPECT_EQ(Text(*Utility::Get(*popup->table->cells()[0], "Reward_1"), "Count"), "500 ~ 1000");
    EXPECT_DOUBLE_EQ(popup->txtTimeLeft1->TargetTimeAt(), Popup_Quests::NextWeeklyReset(Utility::GetTime()));
}

TEST_F(QuestsTest, TheBonusBarJumpsOnAPageChangeAndAnimatesOnARedrawOfThePage) {
    SignIn();
    SetProgress({{5001, 0}, {1999, 0, 1}, {5101, 0}, {2999, 0, 1}});
    Popup_Quests* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(Bar(*popup->objDailyReward, "Slider"), 1.0f / 3);
    // Only the daily bonus changes, from 1 to 2, so the bar has to travel from one third to two
    // thirds.
    SetProgress({{5001, 0}, {1999, 0, 2}, {5101, 0}, {2999, 0, 1}});
    GameManager::Get().DispatchEvent(GameEventType::MY_ACHIEVEMENT_UPDATED);  // not a redraw
    EXPECT_FLOAT_EQ(Bar(*popup->objDailyReward, "Slider"), 1.0f / 3);
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    EXPECT_FLOAT_EQ(Bar(*popup->objDailyReward, "Slider"), 1.0f / 3);  // on its way
    // After 0.25 s the bar must be between its two values, and after 0.55 s in all it must have
    // arrived. A change to the animation's length has to stay within those bounds.
    Frame(0.25f);
    const float halfway = Bar(*popup->objDailyReward, "Slider");
    EXPECT_GT(halfway, 1.0f / 3);
    EXPECT_LT(halfway, 2.0f / 3);
    Frame(0.3f);
    EXPECT_FLOAT_EQ(Bar(*popup->objDailyReward, "Slider"), 2.0f / 3);
    popup->tab->SetSelected(1);
    // The weekly bonus stands at 1 of 2. The page change sets the bar directly, where a redraw of
    // the same page would have moved it gradually.
    EXPECT_FLOAT_EQ(Bar(*popup->objDailyReward, "Slider"), 1.0f / 2);  // at once
}

TEST_F(QuestsTest, APageWithoutQuestsClosesThePopup) {
    SignIn();
    // Quest 5101 is weekly and 1999 is the daily bonus, so the daily page the popup opens on has
    // no rows. A claimable bonus alone does not keep it open.
    SetProgress({{5101, 0}, {1999, 100}});
    const engine::Handle<Popup_Quests> popup(GameManager::Get().ShowPopup<Popup_Quests>());
    ASSERT_TRUE(popup);
    Frame();
    // Closing may destroy it within the frame: gone counts as closed.
    EXPECT_TRUE(!popup || popup->IsHidden());
}

TEST_F(QuestsTest, AClaimIsLoggedAndRevealedOnlyWhenTheServerGrantsIt) {
    for (const int status : {0, -1}) {
        SCOPED_TRACE(status);
        // Sets the answer and connects anew in each round, which is why the loop closes the
        // connection at its end.
        AnswerClaims(status, {1005});
        SignIn();
        SetProgress({{5001, 100, 3}, {1999, 100, 3}});
        Popup_Quests* popup = Open();
        ASSERT_NE(popup, nullptr);
        const auto claim = [&](engine::SceneObject& owner) {
            // The count is taken before the press, so the wait ends on the reply to this claim and
            // not on an earlier one.
            const int before = replies_;
            Button(owner, "Complete").InvokeOnClickAction();
            ASSERT_TRUE(FramesUntil([&] { return replies_ > before && !GameManager::Get().isLoading(); }));
        };
        claim(*popup->table->cells()[0]);
        EXPECT_EQ(EventCount("Quest_Complete_Reward"), status == 0 ? 1 : 0);
        EXPECT_EQ(GameManager::Get().GetPopup<Popup_GotItems_Simple>() != nullptr, status == 0);
        // The bonus is claimed through its own box and logged under its own event name, so the two
        // counts do not mix.
        claim(*popup->objDailyReward);
        EXPECT_EQ(EventCount("Quest_Full_Complete_Reward"), status == 0 ? 1 : 0);
        GameManager::Get().HideAllPopups<UIPopup>();
        // The recorded events would otherwise carry over, and the refused round, which expects
        // none, would count those of the granted one.
        Analytics().events.clear();
        WorldClient::Get().CloseSilently();
        Frame();
    }
}

}  // namespace
}  // namespace results_testing
