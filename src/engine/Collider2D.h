#pragma once

#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class BoxCollider2D;
class Fields;

// A component told when a collider on its object starts or stops touching
// another one.
class TriggerHandler2D {
public:
    virtual void OnTriggerEnter2D(BoxCollider2D& other) = 0;
    virtual void OnTriggerExit2D(BoxCollider2D&) {}

protected:
    ~TriggerHandler2D() = default;
};

// A box on the screen plane that reports overlaps: its centre sits `offset`
// from its object's pivot and it is `size` big, in the object's own units,
// so it turns and scales with the object. No forces; every overlap counts as
// a trigger. Overlaps are found once per frame, after the tweens; entering
// and leaving are reported to every TriggerHandler2D on both objects.
class BoxCollider2D : public Component {
public:
    Vec2 size{100, 100};
    Vec2 offset;

    ~BoxCollider2D() override;

    // The box's bounds on the screen.
    Rect WorldBounds() const;
    bool Overlaps(const BoxCollider2D& other) const;

    void DescribeFields(Fields& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The colliders of the running engine and the pairs that touched at the
// last step. Main thread only.
class Physics2D {
public:
    static Physics2D& Get();

    std::size_t ColliderCount() const { return colliders_.size(); }

private:
    friend class BoxCollider2D;
    friend class Engine;

    using Pair = std::pair<ObjectId, ObjectId>;

    void Add(BoxCollider2D& collider);
    void Remove(BoxCollider2D& collider);
    void Step();
    static void Tell(BoxCollider2D& self, BoxCollider2D& other, bool entering);

    std::vector<BoxCollider2D*> colliders_;
    std::vector<Pair> touching_;
    std::vector<Pair> touchingNow_;
};

}  // namespace engine
