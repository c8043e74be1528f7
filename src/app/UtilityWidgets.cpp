/*
 * Builds on the scene-graph helpers: labels are looked up by name through Get, click handlers are
 * handed to the button, and a moving cell is a clone driven by three tweens of equal length. The
 * original cell is never changed.
 */
#include "app/UtilityWidgets.h"

#include <utility>

#include "app/UtilitySceneGraph.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"

namespace Utility {

void SetChildText(engine::SceneObject& target, std::string_view name, const std::string& text) {
    if (auto* label = Get<engine::Label>(target, name)) label->text = text;
}

void SetOnClick(engine::Button& button, RunCallback call) {
    button.onClick.SetListener(std::move(call));
}

void SetOnClick(AnimatedButton& button, RunCallback call) { button.SetListener(std::move(call), false); }

engine::SceneObject* DOMoveCell(engine::SceneObject* cell, engine::SceneObject* target, float duration,
                                RunCallback onComplete, engine::SceneObject* parent, bool reverse) {
    if (!cell || !target) return nullptr;
    engine::SceneObject& copy = Clone(*cell, true);
    copy.SetParent(parent ? parent : target, true);

    engine::CanvasGroup& group = GetOrAdd<engine::CanvasGroup>(copy);
    group.interactable = false;
    group.blocksRaycasts = false;
    // Alpha and scale share these ends: 1 to 0 normally, 0 to 1 with reverse.
    const float from = reverse ? 0.0f : 1.0f;
    const float to = 1.0f - from;
    group.SetAlpha(from);
    copy.Transform().SetLocalScale({from, from, from});

    engine::Tweens& tweens = engine::Tweens::Get();
    tweens.Fade(group, to, duration);
    tweens.Scale(copy, {to, to, to}, duration);
    engine::Handle<engine::SceneObject> flying = copy;
    // The target's position is read once, so a target that moves later is not followed. If the
    // copy is already gone on completion, only the destroy is skipped and onComplete still runs.
    tweens.Move(copy, target->Transform().Position(), duration).OnComplete([flying, onComplete = std::move(onComplete)] {
        if (engine::SceneObject* arrived = flying.Get()) arrived->Destroy();
        if (onComplete) onComplete();
    });
    return &copy;
}

}  // namespace Utility
