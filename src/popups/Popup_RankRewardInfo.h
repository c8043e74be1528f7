#pragma once

#include <functional>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/Slider.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIPopup.h"

class ResourceItem;

// The rank reward overview: the season's count-down, the player's rank
// points, one row per visible tier (the highest on top) with its picture,
// name, minimum score and rewards, a bar at the player's place among the
// tiers, and the new-player reward. Built once on its first frame from the
// definitions and the signed-in player; it stays transparent until the list
// has scrolled to the player's place a frame later. No server traffic. Main
// thread only.
class Popup_RankRewardInfo : public UIPopup {
public:
    static constexpr int kRewardsPerRow = 5;
    // The lobby's badge of the new-player reward shows while this is 1.
    static constexpr const char* kNewUserRewardBadgeKey = "NewUser_Reward_Badge";

    engine::Handle<TextTimeLeft> txtSeasonUntilAt;
    engine::Handle<engine::Slider> slider;
    // Children "Icon", "Tier", "MinScore", "Info" and "RewardCell_0" to "RewardCell_4".
    engine::Handle<engine::SceneObject> cellTier;
    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<engine::SceneObject> panelRankEXP;
    engine::Handle<engine::Label> txtMyRankEXP;
    // Children "Text", "TimerText", "Icn_rank" and "Stamp".
    engine::Handle<engine::SceneObject> objNewUserReward;

    // The lobby's home page lives above the popups: the lobby installs its
    // redraw, which the close runs so the page's badge follows.
    static inline std::function<void()> refreshHome;

    // The player's place among the tiers, once the first frame has built the rows.
    float Position() const { return v_; }

    void OnCancel() override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ShowTiers(int rankEXP);
    void FillRow(engine::SceneObject& row, const ResourceItem& tier);
    void ShowNewUserReward(int rankEXP);
    void GiveListRoomOf(const engine::SceneObject& panel);
    void PlaceBar();

    float v_ = 0;
};
