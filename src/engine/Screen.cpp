/*
 * Reports the screen size and safe area, and converts points between screen, world and a rect's
 * local space. The insets are one shared value, subtracted from the current size on each call, so
 * a resize needs no update. Without a camera, world and screen coordinates are taken as the same.
 */
#include "engine/Screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"

namespace engine {

namespace {

ScreenInsets& Insets() {
    static ScreenInsets insets;
    return insets;
}

}  // namespace

Vec2 Screen::Size() { return Engine::Exists() ? Engine::Get().ScreenSize() : Vec2{720, 1280}; }

void Screen::SetSafeAreaInsets(ScreenInsets insets) { Insets() = insets; }

ScreenInsets Screen::SafeAreaInsets() { return Insets(); }

Rect Screen::SafeArea() {
    const Vec2 size = Size();
    const ScreenInsets& insets = Insets();
    // On a 720 by 1280 screen, insets of 20 left and right, 40 bottom and 60 top leave 680 by 1180
    // at (20, 40). Insets larger than the screen give a zero size, not a negative one.
    const float width = std::max(0.0f, size.x - insets.left - insets.right);
    const float height = std::max(0.0f, size.y - insets.bottom - insets.top);
    return {{std::min(insets.left, size.x), std::min(insets.bottom, size.y)}, {width, height}};
}

// Takes exactly four numbers, as in "0,40,0,20". Spaces, a missing number or a trailing comma give
// nullopt.
std::optional<ScreenInsets> Screen::ParseInsets(std::string_view text) {
    float values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), values[i]);
        // from_chars also reads "inf" and "nan", hence the test for finite values.
        if (error != std::errc() || !std::isfinite(values[i]) || values[i] < 0) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (i < 3) {
            if (!text.starts_with(',')) return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    return ScreenInsets{values[0], values[1], values[2], values[3]};
}

Vec2 WorldToScreenPoint(const Camera* camera, Vec2 world) { return camera ? camera->WorldToScreen(world) : world; }

Vec2 ScreenToWorldPoint(const Camera* camera, Vec2 screen) { return camera ? camera->ScreenToWorld(screen) : screen; }

Vec2 ScreenPointToLocalPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
    return rect.LocalToWorld().Inverse().Apply(ScreenToWorldPoint(camera, screen));
}

Vec2 LocalPointToScreenPoint(const RectTransform& rect, Vec2 local, const Camera* camera) {
    return WorldToScreenPoint(camera, rect.LocalToWorld().Apply(local));
}

// Tested in local space, so a rotated rect is judged by its real shape.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
    return rect.LocalRect().Contains(ScreenPointToLocalPoint(rect, screen, camera));
}

}  // namespace engine
