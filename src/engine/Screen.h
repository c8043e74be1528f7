#pragma once

#include <optional>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class Camera;
class RectTransform;

// Space the screen's edges keep free of content (notches, rounded corners,
// system bars), in screen points from each edge.
struct ScreenInsets {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

// The screen as the interface sees it, in the engine's screen points (origin
// at the lower-left corner, y up). There is no device here to report its
// insets: tests and the command line set them. Main thread only.
class Screen {
public:
    static Vec2 Size();
    static void SetSafeAreaInsets(ScreenInsets insets);
    static ScreenInsets SafeAreaInsets();
    // The screen's rectangle less the insets (never negative in size).
    static Rect SafeArea();
    // "left,bottom,right,top" in points; none for anything else.
    static std::optional<ScreenInsets> ParseInsets(std::string_view text);
};

// Conversions between the screen, the world and a rectangle's own space. A
// rectangle under a world canvas is seen through `camera`; with no camera
// (null) it is taken to lie on the screen, as under an overlay canvas.
Vec2 WorldToScreenPoint(const Camera* camera, Vec2 world);
Vec2 ScreenToWorldPoint(const Camera* camera, Vec2 screen);
Vec2 ScreenPointToLocalPoint(const RectTransform& rect, Vec2 screen, const Camera* camera = nullptr);
Vec2 LocalPointToScreenPoint(const RectTransform& rect, Vec2 local, const Camera* camera = nullptr);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera = nullptr);

}  // namespace engine
