/*
 * Checks the guide quest popup against progress that the tests set: the chapter it opens on, its
 * rows and bar, paging, claiming a reward and the rebuilding of its rows. Each test signs in and
 * sets the progress before it opens the popup, because the opening chapter and the rows follow
 * from that progress.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "popups/Popup_GotItems_Simple.h"
#include "popups/Popup_GuideQuest.h"

namespace results_testing {
namespace {

// Chapter 1: head 6001 (goal 3), quests 6002 (goal 3) and 6003; chapter 2: head 6011.
class GuideQuestTest : public ProgressTest {
protected:
    // ASSERT_NE cannot be used in a function that returns a value, so a null popup is only
    // recorded here and the callers check the pointer again before they use it.
    Popup_GuideQuest* Open() {
        auto* popup = GameManager::Get().ShowPopup<Popup_GuideQuest>();
        EXPECT_NE(popup, nullptr);
        Frame();
        return popup;
    }
    // Keeps the order of Quests(), so a comparison with a list checks the order as well as the
    // ids.
    static std::vector<int> QuestIDs(const Popup_GuideQuest& popup) {
        std::vector<int> ids;
        for (const TAchievement& quest : popup.Quests()) ids.push_back(quest.id);
        return ids;
    }
};

TEST_F(GuideQuestTest, ItOpensOnTheFirstChapterWhoseMainRewardIsOpenAndTheArrowsStopAtTheEnds) {
    struct Case {
        const char* name;
        // Each entry starts with the quest's id. In the second place, 100 goes with a finished
        // quest whose reward is still to be claimed and 101 with one already rewarded; the third
        // is the count reached.
        std::vector<Progress> progress;
        int chapter;
        bool left, right;
    };
    const Case cases[] = {
        {"a head without a record", {}, 1, false, true},
        {"the first head rewarded", {{6001, 101}}, 2, true, false},
        {"every head rewarded: the last chapter", {{6001, 101}, {6011, 101}}, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn();
        SetProgress(c.progress);
        Popup_GuideQuest* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->Level(), c.chapter);
        EXPECT_EQ(popup->btLeft->Owner().ActiveSelf(), c.left);
        EXPECT_EQ(popup->btRight->Owner().ActiveSelf(), c.right);
        EXPECT_EQ(Text(popup->txtGuideLevel), std::to_string(c.chapter));
        // What is tested is the chapter chosen on opening, so each case closes its popup and the
        // next one opens it again.
        popup->Hide();
        Frame();
    }
}

TEST_F(GuideQuestTest, TheChapterShowsItsQuestsWithTheirProgressAndTheHeadsBar) {
    SignIn();
    // The head stands at 1 of 3, which sets the bar to 1/3 and keeps the main reward shut. 6002
    // has reached 3/3 and can be claimed, while 6003 has no record and shows 0/1.
    SetProgress({{6001, 0, 1}, {6002, 100, 3}});
    Popup_GuideQuest* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(QuestIDs(*popup), (std::vector<int>{6002, 6003}));
    EXPECT_EQ(Text(popup->txtGuideTitle), "Chapter 1: First steps");
    EXPECT_FLOAT_EQ(popup->guideQuestBar->Value(), 1.0f / 3);
    EXPECT_FALSE(popup->btMainReward->interactable());
    const std::vector<engine::Handle<engine::SceneObject>>& rows = popup->uiTableSet->cellObjects;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Text(*rows[0], "Name"), "Win matches 3/3");
    EXPECT_EQ(Text(*rows[1], "Name"), "Upgrade a card 0/1");
    EXPECT_EQ(Text(*rows[0], "Count"), "300");
    EXPECT_TRUE(Shown(*rows[0], "Completed"));
    EXPECT_TRUE(rows[0]->GetComponent<AnimatedButton>()->interactable());
    EXPECT_FALSE(rows[1]->GetComponent<AnimatedButton>()->interactable());

    // The argument is a step, not a chapter number: 1 + 1 gives chapter 2, then 2 - 1 gives
    // chapter 1. No frame runs in between, so the level and the quests must change within the
    // call.
    popup->OnButton(1);
    EXPECT_EQ(popup->Level(), 2);
    EXPECT_EQ(QuestIDs(*popup), (std::vector<int>{6012, 6013}));
    popup->OnButton(-1);
    EXPECT_EQ(popup->Level(), 1);
}

TEST_F(GuideQuestTest, AClaimAnsweredWithNoItemsShowsTheDefinitionsRewardsAndStampsTheRebuiltRow) {
    AnswerClaims(0);
    SignIn();
    SetProgress({{6002, 100, 3}});
    Popup_GuideQuest* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->uiTableSet->cellObjects.size(), 2u);
    // Taken before the click, so that the wait ends on the reply to this claim and not on an
    // earlier one.
    const int before = replies_;
    popup->uiTableSet->cellObjects[0]->GetComponent<AnimatedButton>()->InvokeOnClickAction();
    ASSERT_TRUE(FramesUntil([&] { return replies_ > before && !GameManager::Get().isLoading(); }));
    auto* reveal = GameManager::Get().GetPopup<Popup_GotItems_Simple>();
    ASSERT_NE(reveal, nullptr);
    ASSERT_EQ(reveal->Items().size(), 1u);
    EXPECT_EQ(reveal->Items()[0].dataID, -1);
    EXPECT_EQ(reveal->Items()[0].count, 300);
    reveal->OnOK();
    Frame();
    // Looked up only now, since the claim rebuilds the rows and one fetched before it would be the
    // replaced object.
    engine::SceneObject& row = *popup->uiTableSet->cellObjects[0];
    EXPECT_TRUE(Shown(row, "fx_Stamp"));
    EXPECT_FALSE(Shown(row, "Completed"));
    EXPECT_FALSE(row.GetComponent<AnimatedButton>()->interactable());
}

}  // namespace
}  // namespace results_testing

namespace results_testing {
namespace {

TEST_F(GuideQuestTest, RebuiltRowsStandApartWhileTheRowsTheyReplaceAreStillThere) {
    SignIn();
    SetProgress({});
    Popup_GuideQuest* popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->Refresh(1);  // the first rows go only at the end of the frame
    const std::vector<engine::Handle<engine::SceneObject>>& rows = popup->uiTableSet->cellObjects;
    // The list holds just the two new rows, although the replaced ones are still in the scene
    // until the frame ends.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0]->Transform().AnchoredPosition().y, rows[1]->Transform().AnchoredPosition().y);
    Frame();
    // With the old rows gone the order is checked too: the first row has the greater y, so it
    // stands above the second.
    EXPECT_GT(rows[0]->Transform().AnchoredPosition().y, rows[1]->Transform().AnchoredPosition().y);
}

}  // namespace
}  // namespace results_testing
