#include "ui/TextTimeLeft.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "app/core/UtilityTime.h"
#include "app/text/UtilityDuration.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "ui/RichText.h"

namespace {
// A target decades ahead (a season that runs to 2099) has more seconds left
// than an int holds: it stays at the most an int can count.
int RemainingSeconds(double target) {
    const double left = target - Utility::GetTime();
    return static_cast<int>(std::clamp(left, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}
}  // namespace

void TextTimeLeft::SetTargetTimeAt(double value) {
    targetTimeAt_ = value;
    time = RemainingSeconds(value);
}

std::string TextTimeLeft::TextFor(int remaining) const {
    if (remaining < 0) return isEndText ? LocalizerUtility::L("TextTimeLeft_End") : "";
    if (!formatKey && type != Type::PRETTY_FORMAT_3) return "";
    switch (type) {
        case Type::FORMAT_KEY: {
            const std::string t = Utility::BeautyTime3(remaining);
            return formatKey->empty() ? t : LocalizerUtility::L(*formatKey, t);
        }
        case Type::PRETTY_FORMAT_3:
            return Utility::ToPrettyFormat3(std::chrono::seconds(remaining));
        case Type::HHMMSS: {
            const std::string t = Utility::BeautyTimeHHMMSS(remaining, count);
            if (formatKey->empty()) return t;
            return LocalizerUtility::L(*formatKey, isTimeTextColor ? RichText::Colored(t, timeTextColor) : t);
        }
    }
    return "";
}

void TextTimeLeft::Redraw() {
    engine::Label* label = text.Get();
    if (!label) return;
    time = RemainingSeconds(targetTimeAt_);
    // The text depends on the whole seconds left: within the same second
    // and with the label as it was left, there is nothing to format.
    if (time == drawnSeconds_ && label == drawnLabel_ && label->text == drawnText_) return;
    std::string shown = TextFor(time);
    if (shown != label->text) label->text = shown;
    drawnSeconds_ = time;
    drawnLabel_ = label;
    drawnText_ = std::move(shown);
}

void TextTimeLeft::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("text", text);
    fields.Field("count", count);
    fields.Field("isEndText", isEndText);
    fields.Field("timeTextColor", timeTextColor);
    fields.Field("isTimeTextColor", isTimeTextColor);
}
