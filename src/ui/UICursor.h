#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"

// The tutorials' animated pointing hand. A screen keeps one cursor as a
// template; Show puts a copy on a target, fades it in and returns it, and
// Hide fades it out and destroys it. A target holds at most one cursor: a
// copy is found again by its object name "UICursor". Main thread only.
class UICursor : public engine::Component {
public:
    // The hand's animation and effects, set up with the template.
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::Image> image;
    engine::Handle<engine::ParticleSystem> rippleEffect;
    engine::Handle<engine::SceneObject> rippleEffectForPlayBtn;

    static constexpr const char* kObjectName = "UICursor";
    static constexpr float kFadeSeconds = 0.15f;

    // Called on the template: the cursor on `target`, made under `parent`
    // (the target when none) unless one is there already. It points at the
    // middle of the target's rectangle, the hand wholly on the screen.
    UICursor& Show(engine::SceneObject& target, engine::SceneObject* parent, bool flipX);
    // Moves the cursor to the world point and fades it in.
    void Show(float x, float y);
    static void Hide(engine::SceneObject& target);
    void Hide();
    // Plays the ripple while a tutorial still needs the hand, else retires it.
    void PlayRippleEffect();
    static UICursor* Find(engine::SceneObject& under);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void KeepHandOnScreen();
};

// Scrolls the texture of an image at a constant speed. The offset belongs
// to this image alone, as a private copy of its material would.
class UIImageAnimator : public engine::Component {
public:
    float xSpeed = -10;
    float ySpeed = -10;
    engine::Vec2 textureOffset;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;
};
