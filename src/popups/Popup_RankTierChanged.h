#pragma once

#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

class ResourceItem;

// The announcement of a move to another rank tier: the rank-up effect and
// sound when the new tier is the higher one, else the rank-down ones; the
// new tier's name and the player's rank points; the new tier's picture fades
// in once the effect has played on the old one a while. Filled once by
// Initialize. Main thread only.
class Popup_RankTierChanged : public UIPopup {
public:
    using Callback = std::function<void()>;

    static constexpr float kTierRevealDelay = 2;
    static constexpr float kTierRevealSeconds = 0.3f;

    engine::Handle<engine::SceneObject> fxRankUp;
    engine::Handle<engine::SceneObject> fxRankDown;
    engine::Handle<engine::Image> imgTier;
    engine::Handle<engine::Label> txtTierName;
    engine::Handle<engine::Label> txtRankEXP;
    // The effect's graphics, whose materials take the old tier's picture.
    std::vector<engine::Handle<engine::Graphic>> materials;

    // `callback`, when set, runs once on OK or cancel, before the close.
    void Initialize(const ShowRankTierChanged& l, Callback callback);

    void OnOK() override;
    void OnCancel() override;
    void DescribeFields(engine::Fields& fields) override;

private:
    void RevealTier(const ResourceItem* tier);
    void PlayOn(const ResourceItem* oldTier);
    void RunCallback();

    Callback _callback;
};
