/*
 * Works out an object's placement on demand from its stored anchors, pivot, deltas, rotation and
 * scale, caching no result. Queries climb the parent chain: a rectangle needs the parent's
 * rectangle, which needs its own parent's, and world matrices multiply up to the root. The setters
 * here solve the same equations backwards, so what they store holds for the anchors, pivot and
 * parent at the time of the call.
 */
#include "engine/RectTransform.h"

#include "engine/SceneObject.h"

namespace engine {

Rect RectTransform::ParentRect() const {
    const SceneObject* parent = owner_.parent_;
    return parent ? parent->Transform().LocalRect() : Rect{};
}

// The pivot picks the point between the two anchors: anchors 0 and 1 with pivot 0.5 give 0.5,
// which in a parent from -50 with size 100 lands at 0.
Vec2 RectTransform::AnchorReference(const Rect& parent) const {
    const Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parent.min + parent.size * anchor;
}

Vec2 RectTransform::Size() const { return LocalRect().size; }

// Inverts the size formula of LocalRectIn: anchors 0 to 1 in a parent 200 wide, asked for 150,
// store -50. A later resize of the parent changes the size again.
void RectTransform::SetSize(Vec2 size) { sizeDelta_ = size - ParentRect().size * (anchorMax_ - anchorMin_); }

Rect RectTransform::LocalRect() const { return LocalRectIn(ParentRect()); }

Rect RectTransform::LocalRectIn(const Rect& parentRect) const {
    const Vec2 size = parentRect.size * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {Vec2{} - size * pivot_, size};
}

Vec3 RectTransform::LocalPosition() const {
    const Vec2 position = AnchorReference(ParentRect()) + anchoredPosition_;
    return {position.x, position.y, localZ_};
}

void RectTransform::SetLocalPosition(Vec3 position) {
    anchoredPosition_ = position.xy() - AnchorReference(ParentRect());
    localZ_ = position.z;
}

Affine2 RectTransform::LocalMatrix() const { return LocalMatrixIn(ParentRect()); }

Affine2 RectTransform::LocalMatrixIn(const Rect& parentRect) const {
    return Affine2::Place(AnchorReference(parentRect) + anchoredPosition_, rotation_, localScale_.xy());
}

Affine2 RectTransform::LocalToWorld() const {
    const SceneObject* parent = owner_.parent_;
    // The parent's matrix stands on the left, so a point passes through the object's own matrix
    // first.
    return parent ? parent->Transform().LocalToWorld() * LocalMatrix() : LocalMatrix();
}

float RectTransform::WorldZ() const {
    const SceneObject* parent = owner_.parent_;
    return localZ_ + (parent ? parent->Transform().WorldZ() : 0);
}

Vec3 RectTransform::Position() const {
    const Vec2 position = LocalToWorld().Translation();
    return {position.x, position.y, WorldZ()};
}

void RectTransform::SetPosition(Vec3 position) {
    Affine2 world = LocalToWorld();
    world.tx = position.x;
    world.ty = position.y;
    SetWorldPlacement(world, position.z);
}

float RectTransform::WorldRotation() const { return LocalToWorld().RotationDegrees(); }

Vec3 RectTransform::WorldScale() const {
    const Vec2 scale = LocalToWorld().Scale();
    float z = localScale_.z;
    // The 2D matrix carries no z, so the z scale is multiplied up the chain by hand.
    for (const SceneObject* parent = owner_.parent_; parent; parent = parent->parent_) z *= parent->Transform().localScale_.z;
    return {scale.x, scale.y, z};
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
    const Affine2 world = LocalToWorld();
    const Rect rect = LocalRect();
    const Vec2 max = rect.max();
    return {world.Apply(rect.min), world.Apply({rect.min.x, max.y}), world.Apply(max), world.Apply({max.x, rect.min.y})};
}

bool RectTransform::ContainsScreenPoint(Vec2 point) const {
    const Affine2 world = LocalToWorld();
    // A collapsed object, such as a popup scaling in from 0, covers nothing.
    if (world.a * world.d - world.b * world.c == 0) return false;
    // Taking the point into the object's space lets a rotated rectangle be tested as an upright
    // one.
    return LocalRect().Contains(world.Inverse().Apply(point));
}

// Reads the current parent, so an object that changes parents must be attached to the new one
// first.
void RectTransform::SetWorldPlacement(const Affine2& world, float worldZ) {
    const SceneObject* parent = owner_.parent_;
    const Affine2 local = parent ? parent->Transform().LocalToWorld().Inverse() * world : world;
    const Vec2 scale = local.Scale();
    const float parentZ = parent ? parent->Transform().WorldZ() : 0;
    localScale_ = {scale.x, scale.y, localScale_.z};
    rotation_ = local.RotationDegrees();
    SetLocalPosition({local.tx, local.ty, worldZ - parentZ});
}

}  // namespace engine
