#pragma once

#include <functional>

#include "engine/Object.h"
#include "engine/widgets/Label.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"

// The busy indicator the hub shows while a request is outstanding, with an
// optional percentage and cancel button. It reports nothing to analytics.
class Popup_Loading : public UIPopup {
public:
    engine::Handle<engine::Label> text;
    engine::Handle<engine::Label> txtProgress;
    engine::Handle<AnimatedButton> btCancel;

    // Hides the percentage.
    void Reset();
    // The whole percentage, truncated: 0.999 shows "99%".
    void ShowProgress(float progress);
    // The button does not close the indicator; the callback decides.
    void ShowCancel(bool visible, std::function<void()> callback);

    void LogEvent() override {}
    void LogEventEnd() override {}

    void DescribeFields(engine::Fields& fields) override;

protected:
    bool ClosesByItself() const override { return true; }
    void OnCreate() override;
};
