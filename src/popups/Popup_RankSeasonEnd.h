#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The end of a rank season: the tier the player finished in with that
// tier's minimum score, and the rewards the server granted, one per slot
// (children "Icon" and "Count") while slots last. Filled once by Initialize;
// OK and the back key close it. Main thread only.
class Popup_RankSeasonEnd : public UIPopup {
public:
    engine::Handle<engine::Image> imgTier;
    engine::Handle<engine::Label> txtTier;
    engine::Handle<engine::Label> txtRankEXP;
    std::vector<engine::Handle<engine::SceneObject>> rewards;

    // An unknown tier shows no picture and an empty name and score.
    void Initialize(const ShowSeasonEnd& l);

    void DescribeFields(engine::Fields& fields) override;
};
