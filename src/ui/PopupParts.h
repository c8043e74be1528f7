#pragma once

#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"

// Null-safe steps on the parts a template supplies, for popups, lobby pages
// and the match screen alike: a template that lacks a part leaves that step
// undone instead of failing the screen.
namespace PopupParts {

// Moves a progress bar to `value` over `seconds`, easing in; a bar destroyed
// meanwhile ends the move.
inline void SlideTo(engine::Slider& bar, float value, float seconds) {
    const engine::Handle<engine::Slider> held(&bar);
    engine::Tweens::Get()
        .To<float>(
            bar, [held] { return held ? held->Value() : 0.0f; },
            [held](const float& v) {
                if (held) held->SetValue(v);
            },
            value, seconds)
        .SetEase(engine::Ease::InSine);
}

inline void SetShown(engine::SceneObject* part, bool shown) {
    if (part) part->SetActive(shown);
}

inline void SetShown(const engine::Handle<engine::SceneObject>& part, bool shown) { SetShown(part.Get(), shown); }

template <class T>
void SetShown(const engine::Handle<T>& part, bool shown) {
    if (part) part->Owner().SetActive(shown);
}

inline void SetText(engine::Label* label, std::string_view text) {
    if (label) label->text = std::string(text);
}

inline void SetText(const engine::Handle<engine::Label>& label, std::string_view text) { SetText(label.Get(), text); }

// The descendant of that name shown or hidden.
inline void SetChildShown(engine::SceneObject& object, std::string_view name, bool shown) {
    SetShown(object.Search(name), shown);
}

// The label of the descendant of that name ("Text", the caption of a button).
inline engine::Label* ChildLabel(engine::SceneObject& object, std::string_view name) {
    engine::SceneObject* child = object.Search(name);
    return child ? child->GetComponent<engine::Label>() : nullptr;
}

template <class T>
void SetChildText(const engine::Handle<T>& part, std::string_view name, std::string_view text) {
    if (!part) return;
    if (engine::Label* label = ChildLabel(part->Owner(), name)) label->text = std::string(text);
}

}  // namespace PopupParts
