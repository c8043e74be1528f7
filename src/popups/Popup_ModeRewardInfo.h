#pragma once

#include "engine/Object.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

class ResourceMap;

// The rewards of each wave of a mode, as the mode's map lists them: one row
// per reward group (children "Wave" and "RewardCell_0" to "RewardCell_3",
// each with "Icon" and "Count"); a tap on a reward opens its tooltip.
class Popup_ModeRewardInfo : public UIPopup {
public:
    static constexpr int kRewardsPerRow = 4;

    engine::Handle<UITableView> table;

    // The first map of the mode in data order; a mode without a map shows
    // an empty table.
    void Initialize(int mode);
    void Refresh() override;

    void DescribeFields(engine::Fields& fields) override;

private:
    void FillRow(int index, engine::SceneObject& row) const;

    const ResourceMap* map_ = nullptr;
};
