#pragma once

#include "engine/Object.h"
#include "engine/widgets/Label.h"
#include "ui/UIPopup.h"

// The banner of a new wave: "WAVE n" at full strength for 1 s, fading out over
// the next second, then closed. Several may be open at once, each on its own
// timer. Main thread only.
class Popup_SelectWave : public UIPopup {
public:
    static constexpr float kShownSeconds = 1;
    static constexpr float kFadeSeconds = 1;

    engine::Handle<engine::Label> txtWave;

    void Initialize(int wave);

    void DescribeFields(engine::Fields& fields) override;
};
