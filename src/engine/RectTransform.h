#pragma once

#include <array>

#include "engine/Math.h"

namespace engine {

class SceneObject;

// The placement of a scene object in its parent's rectangle, as a drawing
// pass needs it: the anchors mark a region of the parent's rectangle (0..1 on
// each axis), the pivot a point of the object's own rectangle, the anchored
// position the pivot's offset from its anchor point, and the size delta what
// the object's size adds to the anchored region. Scale and rotation about z
// apply around the pivot. Root objects sit in the screen's rectangle, whose
// origin is its lower-left corner.
class RectTransform {
public:
    explicit RectTransform(SceneObject& owner) : owner_(owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    SceneObject& Owner() const { return owner_; }

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMin(Vec2 anchor) { anchorMin_ = anchor; }
    void SetAnchorMax(Vec2 anchor) { anchorMax_ = anchor; }
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max; }
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot) { pivot_ = pivot; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 position) { anchoredPosition_ = position; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 delta) { sizeDelta_ = delta; }

    // The object's own width and height, anchors and parent taken into account.
    Vec2 Size() const;
    // Changes the size delta so that the size becomes `size`.
    void SetSize(Vec2 size);
    // The object's rectangle in its own space, the pivot at the origin.
    Rect LocalRect() const;
    // The same, and the map from the object's space to its parent's, for a
    // parent of that rectangle: a walk down the tree (drawing, hit testing)
    // places each object from its parent's values without climbing back up.
    Rect LocalRectIn(const Rect& parentRect) const;
    Affine2 LocalMatrixIn(const Rect& parentRect) const;

    // The pivot in the parent's space, relative to the parent's pivot.
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 position);
    void SetLocalZ(float z) { localZ_ = z; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 scale) { localScale_ = scale; }
    // Degrees about z, counter-clockwise.
    float Rotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }

    // The pivot on the screen.
    Vec3 Position() const;
    void SetPosition(Vec3 position);
    float WorldRotation() const;
    Vec3 WorldScale() const;

    // From the object's space to the screen, and the corners of its rectangle
    // there (lower left, upper left, upper right, lower right).
    Affine2 LocalToWorld() const;
    std::array<Vec2, 4> WorldCorners() const;
    bool ContainsScreenPoint(Vec2 point) const;

    // Sets the local values so that the placement on the screen becomes
    // `world` and z `worldZ`, as when an object moves to another parent.
    void SetWorldPlacement(const Affine2& world, float worldZ);
    float WorldZ() const;

private:
    Affine2 LocalMatrix() const;
    Rect ParentRect() const;
    Vec2 AnchorReference(const Rect& parentRect) const;

    SceneObject& owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};
    Vec3 localScale_{1, 1, 1};
    float rotation_ = 0;
    float localZ_ = 0;
};

}  // namespace engine
