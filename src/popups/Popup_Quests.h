#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIPopup.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"

class ResourceAchievement;

// The daily (page 0) and weekly (page 1) quests: a count-down to the next
// reset, the bar of the period's full-completion quest (1999 daily, 2999
// weekly) and the list of the period's quests with a claim button on each
// completed one. A page without quests closes the popup. The player's
// records come from the world server, which keeps them current; the popup
// redraws on every player update. Main thread only.
class Popup_Quests : public UIPopup {
public:
    static constexpr int kDailyCompleteID = 1999;
    static constexpr int kWeeklyCompleteID = 2999;
    // The list's upper edge below its anchors, with and without the
    // full-completion panel above it.
    static constexpr float kTopWithReward = -236.6f;
    static constexpr float kTopWithoutReward = -115.0f;

    engine::Handle<UITableView> table;
    // 0 daily, 1 weekly.
    engine::Handle<UITabBar> tab;
    engine::Handle<TextTimeLeft> txtTimeLeft1;
    engine::Handle<TextTimeLeft> txtTimeLeft;
    engine::Handle<engine::SceneObject> goDailyNew;
    engine::Handle<engine::SceneObject> goWeeklyNew;
    engine::Handle<engine::SceneObject> objDailyReward;
    engine::Handle<engine::SceneObject> objDailyRewardEffect;

    // Some daily or weekly quest (full-completion ones included) is claimable.
    static bool HasNew();
    // "{rewarded} / {all}" over the daily and weekly quests the player has.
    static std::string GetProgressText();
    // The next resets after `now` (seconds since 1970, UTC): midnight, and
    // Monday midnight (a week ahead on a Monday).
    static double NextDailyReset(double now);
    static double NextWeeklyReset(double now);

    void SetQuestCompleteReward(int type, int select);
    void CheckNew();

    // The page's rows, in the order shown.
    const std::vector<TAchievement>& Rows() const { return rows_; }

    void HandleEvent(GameEvent& e) override;
    void Refresh() override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void SetTableTop(float top);
    void FillRow(int index, engine::SceneObject& row);
    void Claim(int definitionID, bool fullCompletion);

    std::vector<TAchievement> rows_;
    int _oldSelect = -1;
};
