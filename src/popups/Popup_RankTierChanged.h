#pragma once

#include <functional>

#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The announcement of a new rank tier, up or down.
class Popup_RankTierChanged : public UIPopup {
public:
    using Callback = std::function<void()>;

    // Shows the old and the new tier ("OldTier", "NewTier"), the new tier's
    // picture ("Tier", fading in after a while) and the rank points
    // ("RankEXP"), with the rank-up effect ("RankUp") and sound when
    // the new tier is the higher one, else the rank-down ones. `callback`,
    // when set, runs once on OK or cancel.
    void Initialize(const ShowRankTierChanged& l, Callback callback);

    void OnOK() override;
    void OnCancel() override;

private:
    void RunCallback();

    Callback callback_;
};
