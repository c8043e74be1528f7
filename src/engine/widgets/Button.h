#pragma once

#include <set>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/widgets/ClickEvent.h"

namespace engine {

class Fields;
class Graphic;

// A plain push button: a tap on it raises onClick while it is interactable,
// active and not inside a group that takes no input.
//
// With the colour-tint transition the button also shows its state on its
// target graphic (the graphic on its own object when none is set): the
// state's colour is multiplied into the graphic's own colour, blending over
// `fadeDuration` seconds of real time. The graphic's own colour is what it
// had when the tint began, and any channel someone else writes meanwhile.
// A pointer counts as pressing the button when it went down over it and is
// still over it. Without a transition the graphic is left alone.
class Button : public Component, public PointerClickHandler, public PointerEnterHandler, public PointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };
    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float fadeDuration = 0.1f;
    };

    bool interactable = true;
    ClickEvent onClick;
    Transition transition = Transition::None;
    ColorBlock colors;
    Handle<Graphic> targetGraphic;

    bool IsInteractable() const;
    State CurrentState() const;
    // Switches the transition; leaving the tint gives the graphic back its
    // own colour.
    void SetTransition(Transition value);
    // What a tap does.
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

    void OnUpdate() override;
    void OnDisable() override;
    void DescribeFields(Fields& fields) override;

private:
    Graphic* Target() const;
    Color StateColor(State state) const;
    void FollowPointers();
    void ApplyTint(float deltaTime);
    void RestoreGraphic();

    // Pointers over the button, and those of them that went down over it.
    std::set<int> over_;
    std::set<int> pressing_;
    std::set<int> heldOnEntry_;
    Color tint_{1, 1, 1, 1};
    Color ownColor_{1, 1, 1, 1};
    Color applied_{1, 1, 1, 1};
    Handle<Graphic> tinted_;
};

}  // namespace engine
