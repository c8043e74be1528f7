#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Color.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/SpriteRenderer.h"
#include "ui/ScrollRectEx.h"

// The match's wave track: a window of 20 steps that keeps the current wave
// 5 steps from its left edge until the track's end comes into view, with a
// marker per goal step. Markers closer than 50 units to the left edge are
// left out, and one past the right edge sits clamped at it.
class RewardSlider : public engine::Component {
public:
    static constexpr int pageWidth = 20;
    static constexpr float kMarkerMargin = 50;
    static constexpr float kTweenSeconds = 0.3f;

    // Ascending goal steps and their markers, set up with the scene.
    std::vector<int> steps;
    std::vector<engine::Handle<engine::SceneObject>> cells;
    // The track; its own when not set.
    engine::Handle<engine::Slider> slider;

    int maxValue() const { return maxValue_; }
    int value() const { return value_; }
    void SetMaxValue(int max);
    void SetValue(int value);
    // The first step of the window.
    static int WindowStart(int maxValue, int value);
    void Redraw();

protected:
    void OnCreate() override { Redraw(); }

private:
    int maxValue_ = 1;
    int value_ = 0;
};

// The banner of the current rank season: its name, and the time left to
// its end in two units under a day and one from a day on.
class SeasonFlag : public engine::Component {
public:
    engine::Handle<engine::Label> title;
    engine::Handle<engine::Label> text;
    // Seconds since 1970; 0 when the season has no end.
    double target = 0;

    static std::string TimerText(int seconds);

protected:
    void OnStart() override;
    void OnLateUpdate() override;
};

// A shine that sweeps over an image from −2 to 2 in 2 s, rests 2 s and
// sweeps again; the first sweep starts from −5.
class ShineCtrl : public engine::Component {
public:
    engine::Handle<engine::Image> image;
    float f = -5;
    // The shader's "PositionUV_X_1" as last written.
    float positionUV = 0;

protected:
    void OnUpdate() override;

private:
    float pauseStart_ = 0;
};

// Outline and drop shadow for text: the shadow first, then eight outline
// copies around the glyphs, then the text on top. Drawn by the renderer's
// text effects, which it adds to its object when created: a shadow, then
// outlines whose mirrored copies cover the eight offsets.
class CommonOutline : public engine::Component {
public:
    static constexpr engine::Color OutlineColor{0, 0, 0, 1};
    static constexpr engine::Vec2 OutlineDistance{2, -2};
    static constexpr engine::Vec2 ShadowDistance{0, -5};
    // The offsets of the copies, in drawing order.
    static std::vector<engine::Vec2> CopyOffsets();

protected:
    void OnCreate() override;
};

// A plain pool of clones of a hidden template (the shop's cells). The
// clones stay children of the template's parent.
class SimplePool {
public:
    explicit SimplePool(engine::SceneObject& prefab);
    // The first free object, or a new clone; last among its siblings and active.
    engine::SceneObject& PopCell();
    // Every object handed out becomes free again, in order.
    void Init();
    int useds() const { return static_cast<int>(used_.size()); }
    int clones() const { return clones_; }

private:
    engine::Handle<engine::SceneObject> prefab_;
    std::vector<engine::Handle<engine::SceneObject>> free_;
    std::vector<engine::Handle<engine::SceneObject>> used_;
    int clones_ = 0;
};

// A localised static label: its own text, or the "Text" child of its
// button, reads L(key) on the first frame.
class UITranslator : public engine::Component {
public:
    std::string key;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};

// An image drawn only outside the mask (stencil comparison "not equal").
class InvertedMask : public engine::Component {
public:
    static constexpr int kStencilNotEqual = 6;
    int stencilComp = kStencilNotEqual;
};

// A scroll view that tells whether a drag is running, after its own handling.
class UIScrollRectEx2 : public ScrollRectEx {
public:
    bool trackedDragging = false;
    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;
};

// A constant spin, in degrees per second about the object's own axes; the
// screen's rectangles turn about z only.
class Rotation : public engine::Component {
public:
    engine::Vec3 Axis{0, 1, 0};

protected:
    void OnUpdate() override;
};

// The active touch ids; nothing in the client calls it.
class TouchUtility {
public:
    static void HandleTouchBegin(int id);
    static void HandleTouchEnd(int id);
    static bool IsTouching(int id);

private:
    static std::unordered_set<int>& Touches();
};

struct Resolution {
    static engine::Vec2 GetScreenWidthAndHeight();
    // An editor helper: nothing at run time.
    static void SetScreenWidthAndHeightFromEditorGameViewViaReflection(int, int) {}
};

// Holder of immediate-mode GUI skins, by name.
class StyleManager : public engine::Component {
public:
    std::vector<std::string> Skins;
    // An index below 1 reads as 0; one at or past the end gives none.
    const std::string* GetSkin(int i) const;
};

// Shows a world sprite renderer as a screen image, following its sprite,
// colour and placement late every frame.
class UISpriteRenderer : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> spriteRenderer;
    engine::Handle<engine::Image> image;

    void Init();
    void UpdateMesh();

protected:
    void OnLateUpdate() override;
};

// A replay button for an effect: a click restarts the animator's state and
// replays the particles from nothing.
class ResetPlay : public engine::Component {
public:
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::ParticleSystem> particle;

    void Replay();

protected:
    void OnStart() override;
};

// A marker without data or behaviour.
class ReferencedFrom : public engine::Component {};
