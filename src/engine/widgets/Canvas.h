#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Fields;

// The root of a drawn interface. An overlay canvas lies over everything
// else, covering the screen; a camera canvas covers the screen too but is
// drawn with the world, beneath the overlays; a world canvas is placed in
// the world by its transform like a sprite and seen through the main
// camera. Canvases draw by sorting order, lower first, then in hierarchy
// order; objects outside any canvas draw as an overlay of order 0.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // The sorting layer a camera or world canvas shares with sprite renderers.
    int sortingLayer = 0;

    bool CoversScreen() const { return renderMode != RenderMode::WorldSpace; }
    // Makes a screen canvas's rectangle the part of the screen between its
    // anchors (the whole screen when both anchors are one point), divided by
    // the scale factor of a scaler on the same object, and scales it back
    // up; a world canvas keeps its placement. The renderer calls this before
    // each frame, so anchors that follow the safe area show on that frame.
    void FitToScreen();
    // The part of the screen a screen canvas covers, in screen points.
    Rect ScreenArea() const;
    float ScaleFactor() const;

    void DescribeFields(Fields& fields) override;
};

// How a screen canvas scales its contents: laid out for the reference
// resolution, then scaled by the width ratio (match 0), the height ratio
// (match 1), or a blend of the two in between (on a logarithmic scale, so
// doubling one and halving the other cancels out); or, expanding, by the
// smaller ratio, so the whole reference fits whatever the shape. The ratios
// are those of the canvas's area, not of the whole screen.
class CanvasScaler : public Component {
public:
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    Vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0;

    float ScaleFactor(Vec2 screenSize) const;

    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
