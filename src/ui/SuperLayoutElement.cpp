/*
 * Moves screen rectangles between stored placements as the screen's shape changes, and fits others
 * to the device's safe area. A forced update turns the canvas scaler's reference resolution to the
 * current orientation, then after a short delay has the layout elements of the scene refresh
 * themselves. Each one picks a placement from the current screen size, writes it to its rectangle
 * and then sets its object's visibility. The safe-area part works apart from this: it turns screen
 * coordinates into anchors of the parent's rectangle.
 */
#include "ui/SuperLayoutElement.h"

#include <algorithm>

#include "app/core/CoroutineManager.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"

namespace {
// Empty until the first forced update, so "never forced" can be told from portrait.
std::optional<bool> lastForcedLandscape;
constexpr float kRefreshDelaySeconds = 0.001f;
}  // namespace

SuperLayoutControl::SuperLayoutControl(const engine::RectTransform& rect)
    : active(true),
      anchorMin(rect.AnchorMin()),
      anchorMax(rect.AnchorMax()),
      pivot(rect.Pivot()),
      sizeDelta(rect.SizeDelta()),
      anchoredPosition(rect.AnchoredPosition()),
      rotation(rect.Rotation()),
      localScale(rect.LocalScale()) {}

engine::Vec2 SuperLayoutElement::size() { return engine::Engine::Exists() ? engine::Screen::Size() : engine::Vec2{}; }

namespace {

// Looks only at components on the root objects themselves, not at their children; the first match
// in root order wins.
engine::CanvasScaler* FirstCanvasScaler() {
    if (!engine::Engine::Exists()) return nullptr;
    for (engine::SceneObject* root : engine::Engine::Get().RootObjects()) {
        if (auto* scaler = root->GetComponent<engine::CanvasScaler>()) return scaler;
    }
    return nullptr;
}

}  // namespace

// Width over height. A zero height gives 0 instead of a division by zero, and 0 counts as narrow
// in Refresh.
float SuperLayoutElement::ratio() {
    const engine::Vec2 screen = size();
    return screen.y > 0 ? screen.x / screen.y : 0.0f;
}

bool SuperLayoutElement::landscape() { return size().x > size().y; }

std::optional<bool> SuperLayoutElement::oldLandscape() { return lastForcedLandscape; }

const std::optional<SuperLayoutControl>& SuperLayoutElement::Placement(bool wide) const {
    if (index == 0) return wide ? landscapeData : portraitData;
    if (index == 1) return wide ? landscapeData2 : portraitData2;
    return wide ? landscapeData3 : portraitData3;
}

void SuperLayoutElement::Refresh() {
    if (!active) return;
    // This overwrites a variant chosen by hand. A 1920×1080 screen has ratio 1.78 and takes
    // variant 0; 1024×768 has 1.33, below 5/3, and takes variant 1, as does every portrait screen,
    // whose ratio is at most 1.
    if (supportNarrowRatio) index = ratio() < NARROW_RATIO ? 1 : 0;
    const bool wide = landscape();
    const std::optional<SuperLayoutControl>& placement = Placement(wide);
    // A missing or inactive placement leaves the rectangle as it stands; the visibility below is
    // still decided.
    if (placement && placement->active) RecursiveLoad(&Transform(), &*placement);
    if (!Owner().ActiveSelf() && !isActiveRefresh) return;
    Owner().SetActive(wide ? showInLandscape : showInPortrait);
}

// Writes this one rectangle and none of its children. The placement's own active flag is not
// looked at here, so the caller has to check it.
void SuperLayoutElement::RecursiveLoad(engine::RectTransform* rect, const SuperLayoutControl* control) {
    if (!rect || !control) return;
    rect->SetAnchorMin(control->anchorMin);
    rect->SetAnchorMax(control->anchorMax);
    rect->SetPivot(control->pivot);
    rect->SetSizeDelta(control->sizeDelta);
    rect->SetAnchoredPosition(control->anchoredPosition);
    rect->SetRotation(control->rotation);
    rect->SetLocalScale(control->localScale);
}

void SuperLayoutElement::UpdateForce() { UpdateForceDo(); }


void SuperLayoutElement::UpdateForceDo() {
    const bool wide = landscape();
    lastForcedLandscape = wide;
    if (engine::CanvasScaler* scaler = FirstCanvasScaler()) {
        const engine::Vec2 reference = scaler->referenceResolution;
        // Sorting the two sides first makes repeated calls harmless: 1080×1920 becomes 1920×1080
        // in landscape, stays so on a second call, and turns back in portrait.
        const float longer = std::max(reference.x, reference.y);
        const float shorter = std::min(reference.x, reference.y);
        scaler->referenceResolution = wide ? engine::Vec2{longer, shorter} : engine::Vec2{shorter, longer};
        scaler->matchWidthOrHeight = wide ? 1.0f : 0.0f;
    }
    // The elements are collected when the delay ends, not now, so those created or destroyed in
    // between are handled correctly.
    CoroutineManager::PerformWithDelay([] { RefreshAll(); }, kRefreshDelaySeconds);
}

void SuperLayoutElement::RefreshAll() {
    for (SuperLayoutElement* element : FindObjectsOfTypeAll<SuperLayoutElement>()) element->Refresh();
}

void SuperLayoutElement::RefreshChildren(engine::SceneObject& under) {
    for (Refreshable* part : under.GetComponentsInChildren<Refreshable>(true)) part->Refresh();
}

engine::Rect CanvasPropertyOverrider::GetSafeArea() const {
    engine::Rect area = engine::Screen::SafeArea();
    if (!reverse) return area;
    const engine::Vec2 screen = SuperLayoutElement::size();
    // The inset is the sum of both sides on each axis. On a 1000×2000 screen with a safe area from
    // y 100 to 1900 it is 200, so the area grows to run from −100 to 2100.
    const engine::Vec2 inset = screen - area.size;
    area.size = area.size + inset * 2;
    area.min = area.min - inset;
    return area;
}

namespace {

// The rectangle the anchors are fractions of, on the screen: the screen
// itself for a root, else the parent's rectangle as it is drawn.
engine::Rect ParentOnScreen(const engine::SceneObject& object) {
    const engine::SceneObject* parent = object.Parent();
    if (parent == nullptr) return {{}, SuperLayoutElement::size()};
    const auto corners = parent->Transform().WorldCorners();
    return {corners[0], corners[2] - corners[0]};
}

}  // namespace

void CanvasPropertyOverrider::Apply() {
    if (!isSafeCanvas) return;
    const engine::Rect area = GetSafeArea();
    const engine::Rect parent = ParentOnScreen(Owner());
    // An empty parent would make the fractions below divide by zero; the anchors keep their last
    // values.
    if (parent.size.x <= 0 || parent.size.y <= 0) return;
    const auto fraction = [&parent](engine::Vec2 point) {
        const engine::Vec2 offset = point - parent.min;
        return engine::Vec2{offset.x / parent.size.x, offset.y / parent.size.y};
    };
    // The minimum anchor holds the left and bottom edges, the maximum one the right and top. With
    // both flags set neither is written.
    if (!onlyTop) Transform().SetAnchorMin(fraction(area.min));
    if (!onlyBottom) Transform().SetAnchorMax(fraction(area.max()));
}

void CanvasPropertyOverrider::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("isSafeCanvas", isSafeCanvas);
    fields.Field("reverse", reverse);
    fields.Field("onlyTop", onlyTop);
    fields.Field("onlyBottom", onlyBottom);
    fields.Field("debug", debug);
}
