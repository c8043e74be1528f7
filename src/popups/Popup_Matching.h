#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Sprite.h"
#include "ui/UIPopup.h"

// The matchmaking wait: open while the edge server looks for a match. It
// names the mode with a picture of its kind and a random tip, and offers a
// cancel only while its slider, which runs down to 0 over 8 s from the
// template's value, is still at 0.1 or more: later the server's answer alone
// ends the wait (a failed join closes it, a match replaces its scene).
// The close button and the back key lead to OnCancel, and so does the
// application going to the background. Main thread only.
class Popup_Matching : public UIPopup {
public:
    static constexpr float kCancelSeconds = 8;
    static constexpr float kLastCancelValue = 0.1f;

    engine::Handle<engine::Label> txtTitle;
    engine::Handle<engine::Label> txtTip;
    engine::Handle<engine::Image> imgType;
    engine::Handle<engine::Slider> cancelSlider;
    engine::Sprite spritePVP;
    engine::Sprite spriteCoop;
    engine::Sprite spriteSingle;

    // `onCancel` is what the caller wants done on an honoured cancel.
    void Initialize(int mode, std::function<void()> onCancel);

    // Nothing once the slider is below 0.1; otherwise the caller's cancel, then
    // the base cancel (click and close).
    void OnCancel() override;
    // A cancel is still honoured.
    bool CanCancel() const;

    void DescribeFields(engine::Fields& fields) override;

protected:
    // A player who leaves the game leaves the queue, while a cancel is honoured.
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine Dots(std::string title);

    std::function<void()> _onCancel;
    engine::RoutineId dots_ = 0;
};
