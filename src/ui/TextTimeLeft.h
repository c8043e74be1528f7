#pragma once

#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/widgets/Label.h"

// The count-down label: given a target moment on the client clock it redraws
// the remaining time late every frame, optionally inside a localised format
// text, and an end text or nothing once the moment has passed. The label is
// written only when its text changes, so a screen of timers costs a format
// per timer and no relayout.
class TextTimeLeft : public engine::Component {
public:
    enum class Type { FORMAT_KEY = 0, PRETTY_FORMAT_3 = 1, HHMMSS = 2 };

    Type type = Type::FORMAT_KEY;
    engine::Handle<engine::Label> text;
    // Whole seconds left at the last redraw.
    int time = 0;
    // Empty: the bare time; none: no text at all.
    std::optional<std::string> formatKey = std::string("TimeLeft_F");
    bool isEndText = false;
    // Units written by HHMMSS; 0 for all down to seconds.
    int count = 0;
    engine::Color timeTextColor;
    bool isTimeTextColor = false;

    // Changing a setting other than the target shows from the next whole
    // second on, or at once after Invalidate.
    void Invalidate() { drawnLabel_ = nullptr; }
    // Seconds since 1970-01-01 UTC.
    double TargetTimeAt() const { return targetTimeAt_; }
    void SetTargetTimeAt(double value);

    // The text for `remaining` seconds with these settings.
    std::string TextFor(int remaining) const;
    void Redraw();

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnLateUpdate() override { Redraw(); }

private:
    double targetTimeAt_ = 0;
    int drawnSeconds_ = 0;
    const engine::Label* drawnLabel_ = nullptr;
    std::string drawnText_;
};
