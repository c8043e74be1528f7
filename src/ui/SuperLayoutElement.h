#pragma once

#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "ui/Refreshable.h"

// One stored placement of a rectangle.
struct SuperLayoutControl {
    bool active = false;
    engine::Vec2 anchorMin;
    engine::Vec2 anchorMax;
    engine::Vec2 pivot;
    engine::Vec2 sizeDelta;
    engine::Vec2 anchoredPosition;
    float rotation = 0;
    engine::Vec3 localScale{1, 1, 1};

    SuperLayoutControl() = default;
    // Captures the rectangle as it is now.
    explicit SuperLayoutControl(const engine::RectTransform& rect);
};

// Gives a screen rectangle up to six stored placements (landscape or
// portrait, three variants each), applies the one that fits the screen's
// orientation, aspect ratio or chosen variant, and shows or hides the
// object per orientation. Main thread only.
class SuperLayoutElement : public engine::Component, public Refreshable {
public:
    static constexpr float NARROW_RATIO = 5.0f / 3.0f;

    std::optional<SuperLayoutControl> landscapeData, landscapeData2, landscapeData3;
    std::optional<SuperLayoutControl> portraitData, portraitData2, portraitData3;
    bool active = true;
    bool showInPortrait = true;
    bool showInLandscape = true;
    // A refresh may also activate an inactive object.
    bool isActiveRefresh = true;
    // 0, 1, or 2 for any other value.
    int index = 0;
    bool supportNarrowRatio = false;

    static engine::Vec2 size();
    static float ratio();
    // A square screen is portrait.
    static bool landscape();

    void Refresh() override;
    static void RecursiveLoad(engine::RectTransform* rect, const SuperLayoutControl* control);
    // Re-orients the canvas and refreshes every element of the scene, the
    // refresh 0.001 s later while the frame-stepped host runs.
    static void UpdateForce();
    static void UpdateForceDo();
    // Every layout element of the scene, inactive ones included, in scene order.
    static void RefreshAll();
    // Every screen part below `under` (itself included), inactive ones too:
    // the layout elements and the event-following screens alike.
    static void RefreshChildren(engine::SceneObject& under);
    // Every component of type T on the scene's root objects and all their
    // descendants, inactive ones included, in scene order.
    template <class T>
    static std::vector<T*> FindObjectsOfTypeAll();
    // The orientation at the last forced update.
    static std::optional<bool> oldLandscape();

protected:
    void OnStart() override { Refresh(); }

private:
    const std::optional<SuperLayoutControl>& Placement(bool landscape) const;
};

template <class T>
std::vector<T*> SuperLayoutElement::FindObjectsOfTypeAll() {
    std::vector<T*> found;
    if (!engine::Engine::Exists()) return found;
    for (engine::SceneObject* root : engine::Engine::Get().RootObjects()) {
        for (T* component : root->GetComponentsInChildren<T>(true)) found.push_back(component);
    }
    return found;
}

// Keeps a rectangle fitted to the device's safe area, every frame, so that
// rotation and notch changes show on the next frame. The anchors are
// fractions of the parent's rectangle as drawn (of the screen for a root), so
// a mirrored one below a safe canvas still covers the whole screen: a
// backdrop's or a panel's that runs on into the insets.
class CanvasPropertyOverrider : public engine::Component {
public:
    bool isSafeCanvas = true;
    // The safe area grown by the whole inset on every side.
    bool reverse = false;
    bool onlyTop = false;
    bool onlyBottom = false;
    bool debug = false;

    engine::Rect GetSafeArea() const;
    void Apply();

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override { Apply(); }
};
