#pragma once

#include <functional>

#include "engine/widgets/CanvasGroup.h"
#include "ui/UIPopup.h"

// The timing the toast, the centre label and the centre toast share: they
// fade in over 0.2 s, stay 3 s and fade out over 0.2 s, the fades on their
// canvas group. A popup without a group skips the fades but keeps the times.
// The waits run on the popup, so they end with it.
namespace TimedMessage {

inline constexpr float kFadeSeconds = 0.2f;
inline constexpr float kShownSeconds = 3;

// Alpha 0, then the fade-in; once it is in, `shown` runs, and 3 s later `expired`.
void FadeIn(UIPopup& popup, engine::CanvasGroup* group, std::function<void()> shown, std::function<void()> expired);
// Stops the group's fades and fades it out from where it is, then hides the
// popup; nothing for a popup on its way out already.
void FadeOut(UIPopup& popup, engine::CanvasGroup* group);

}  // namespace TimedMessage
