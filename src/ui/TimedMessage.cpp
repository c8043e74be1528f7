/*
 * Chains a message's life through callbacks, so nothing here polls: the end of the fade leads to
 * `shown`, then to the wait that ends in `expired`. Fading out is a separate call.
 */
#include "ui/TimedMessage.h"

#include "app/core/UtilityRoutines.h"
#include "engine/Tween.h"

namespace TimedMessage {

void FadeIn(UIPopup& popup, engine::CanvasGroup* group, std::function<void()> shown, std::function<void()> expired) {
    // Holds a handle, not a reference: the fade runs on the group and may complete after the popup
    // has gone.
    auto fadedIn = [host = engine::Handle<UIPopup>(popup), shown = std::move(shown), expired = std::move(expired)] {
        if (!host) return;
        if (shown) shown();
        Utility::Run(*host, expired, kShownSeconds);
    };
    if (!group) {
        Utility::Run(popup, fadedIn, kFadeSeconds);
        return;
    }
    // A fade still running would drive the same alpha against this one.
    engine::Tweens::Get().Kill(*group);
    group->SetAlpha(0);
    engine::Tweens::Get().Fade(*group, 1.0f, kFadeSeconds).OnComplete(fadedIn);
}

void FadeOut(UIPopup& popup, engine::CanvasGroup* group) {
    if (popup.IsHidden() || popup.IsDestroyed()) return;
    if (!group) {
        popup.Hide();
        return;
    }
    engine::Tweens::Get().Kill(*group);
    engine::Tweens::Get().Fade(*group, 0.0f, kFadeSeconds).OnComplete([host = engine::Handle<UIPopup>(popup)] {
        if (host) host->Hide();
    });
}

}  // namespace TimedMessage
