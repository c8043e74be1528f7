#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

class ResourceItem;

// The current season's rewards by tier: one row per reward group of the
// season (group r for the tier 20001 + r) with the tier's picture
// ("bg_goal"), name, minimum score and up to four rewards, and the season's
// count-down. Without a current season the table is empty and the count-down
// stands at its end. No server traffic. Main thread only.
class Popup_RankSeasonEndRewardInfo : public UIPopup {
public:
    static constexpr int kRewardsPerRow = 4;
    static constexpr int kFirstTierID = 20001;

    engine::Handle<UITableView> table;
    engine::Handle<TextTimeLeft> txtUntilAt;

    void Refresh() override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void FillRow(int index, engine::SceneObject& row) const;

    // Taken when the popup starts.
    const ResourceItem* season_ = nullptr;
    std::vector<std::int32_t> rankEXPs_;
};
