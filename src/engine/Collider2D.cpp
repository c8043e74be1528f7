/*
 * Finds overlapping boxes by comparing the registered colliders pair by pair, and reports only
 * what changed since the step before. Colliders join the list when enabled and leave it when
 * disabled. Step collects the touching pairs as ids, sorts them, swaps them with the last step's
 * and calls the handlers on both objects for pairs found in just one of the two lists.
 */
#include "engine/Collider2D.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Guard.h"
#include "engine/SceneObject.h"

namespace engine {

Rect BoxCollider2D::WorldBounds() const {
    const Affine2 toWorld = Transform().LocalToWorld();
    const Vec2 half = size * 0.5f;
    Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    // All four corners are mapped because turning can make a different one outermost. The result
    // is an upright rectangle: a 100 by 100 box turned 45 degrees gets bounds of about 141 by 141.
    for (const Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{-half.x, half.y}, Vec2{half.x, half.y}, Vec2{half.x, -half.y}}) {
        const Vec2 p = toWorld.Apply(offset + corner);
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    return {min, max - min};
}

bool BoxCollider2D::Overlaps(const BoxCollider2D& other) const {
    const Rect a = WorldBounds();
    const Rect b = other.WorldBounds();
    // Strict comparisons: boxes that only share an edge, such as x 0 to 100 and x 100 to 200, do
    // not overlap.
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

void BoxCollider2D::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("size", size);
    fields.Field("offset", offset);
}

BoxCollider2D::~BoxCollider2D() {
    // Normally gone with OnDisable; this covers an object that went without one.
    if (Engine::Exists() && Engine::Get().physics_) Physics2D::Get().Remove(*this);
}

void BoxCollider2D::OnEnable() { Physics2D::Get().Add(*this); }

void BoxCollider2D::OnDisable() { Physics2D::Get().Remove(*this); }

Physics2D& Physics2D::Get() { return *Engine::Get().physics_; }

void Physics2D::Add(BoxCollider2D& collider) {
    if (std::ranges::find(colliders_, &collider) == colliders_.end()) colliders_.push_back(&collider);
}

void Physics2D::Remove(BoxCollider2D& collider) { std::erase(colliders_, &collider); }

void Physics2D::Tell(BoxCollider2D& self, BoxCollider2D& other, bool entering) {
    SceneObject& owner = self.Owner();
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
        auto* handler = dynamic_cast<TriggerHandler2D*>(&owner.GetComponentAt(i));
        // TriggerHandler2D does not derive from Component, so this casts across to the object's
        // other base. A null handler gives null here, and the test below stops before using it.
        auto* component = dynamic_cast<Component*>(handler);
        if (!handler || !component->IsActiveAndEnabled()) continue;
        Guarded(entering ? "OnTriggerEnter2D" : "OnTriggerExit2D", [&] {
            if (entering) {
                handler->OnTriggerEnter2D(other);
            } else {
                handler->OnTriggerExit2D(other);
            }
        });
    }
}

void Physics2D::Step() {
    touchingNow_.clear();
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders_.size(); ++j) {
            // Two boxes of one object never touch each other.
            if (&colliders_[i]->Owner() == &colliders_[j]->Owner()) continue;
            if (!colliders_[i]->Overlaps(*colliders_[j])) continue;
            const ObjectId a = colliders_[i]->Id(), b = colliders_[j]->Id();
            // The lower id goes first, so two colliders give the same pair whatever their order in
            // the list: ids 7 and 3 become 3, 7.
            touchingNow_.push_back(a.Raw() < b.Raw() ? Pair{a, b} : Pair{b, a});
        }
    }
    const auto order = [](const Pair& x, const Pair& y) {
        return std::pair(x.first.Raw(), x.second.Raw()) < std::pair(y.first.Raw(), y.second.Raw());
    };
    std::ranges::sort(touchingNow_, order);
    // Handlers may switch colliders on and off, so the two lists are
    // settled first and the colliders looked up again by id.
    touching_.swap(touchingNow_);
    const auto tell = [](const Pair& pair, bool entering) {
        auto* a = dynamic_cast<BoxCollider2D*>(Object::Find(pair.first));
        auto* b = dynamic_cast<BoxCollider2D*>(Object::Find(pair.second));
        if (!a || !b) return;
        Tell(*a, *b, entering);
        Tell(*b, *a, entering);
    };
    // touchingNow_ now holds the last step's pairs.
    for (const Pair& pair : touching_) {
        if (!std::ranges::binary_search(touchingNow_, pair, order)) tell(pair, true);
    }
    // A collider disabled since the last step is no longer in the list, so its pairs drop out and
    // their exit is told here, as long as both ids still resolve.
    for (const Pair& pair : touchingNow_) {
        if (!std::ranges::binary_search(touching_, pair, order)) tell(pair, false);
    }
}

}  // namespace engine
