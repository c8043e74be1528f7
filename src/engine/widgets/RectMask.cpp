/*
 * Tests points against the mask's own rectangle, and other rectangles by whether their upright
 * screen bounds overlap the mask's.
 */
#include "engine/widgets/RectMask.h"

#include <algorithm>
#include <array>

#include "engine/RectTransform.h"

namespace engine {

namespace {

// A rotated rectangle gets the larger box around its corners, so Shows may accept one that is
// merely close.
Rect ScreenBounds(const RectTransform& rect) {
    const std::array<Vec2, 4> corners = rect.WorldCorners();
    Vec2 min = corners[0], max = corners[0];
    for (const Vec2 corner : corners) {
        min = {std::min(min.x, corner.x), std::min(min.y, corner.y)};
        max = {std::max(max.x, corner.x), std::max(max.y, corner.y)};
    }
    return {min, max - min};
}

}  // namespace

bool RectMask::AdmitsPointer(Vec2 screenPoint) const { return Transform().ContainsScreenPoint(screenPoint); }

// Rectangles that only share an edge do not overlap.
bool RectMask::Shows(const RectTransform& rect) const {
    const Rect mask = ScreenBounds(Transform());
    const Rect shown = ScreenBounds(rect);
    return shown.min.x < mask.max().x && mask.min.x < shown.max().x && shown.min.y < mask.max().y &&
           mask.min.y < shown.max().y;
}

}  // namespace engine
