#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/IdleQueue.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class SceneObject;
class SpriteRenderer;
}  // namespace engine

// The projectiles of the match: sprite renderers that fly from a card or the
// hero to a monster, kept for reuse first in first out. Each shot is a flight
// of its own, stepped by the match scene every frame; the flight ends, and
// its renderer goes back to the pool, when its time is up or its target has
// gone. The end is the flight's, so a renderer that a later shot took over
// is never recycled by the earlier shot's timer. A warm pool launches and
// steps without allocating. Main thread only.
class Projectiles {
public:
    struct Shot {
        engine::Vec3 from;
        // The object whose world position, plus the offset, the shot flies to.
        engine::Handle<engine::SceneObject> target;
        engine::Vec3 targetOffset;
        int itemDataID = 0;
        float projectileTime = 0;
        float scale = 1;
        float alpha = 1;
    };

    // Every shot is drawn this much smaller than its scale.
    static constexpr float kBaseScale = 0.45f;
    static constexpr int kSortingOrder = 1;
    // A shot without a heading spins this far every kSpinPeriod.
    static constexpr float kSpinStep = 45;
    static constexpr float kSpinPeriod = 0.016f;
    static constexpr float kRadiansToDegrees = 57.295776f;

    Projectiles();
    ~Projectiles();
    Projectiles(const Projectiles&) = delete;
    Projectiles& operator=(const Projectiles&) = delete;

    // Where new renderers are made; a root object when unset or gone.
    void SetHolder(engine::SceneObject* holder) { holder_ = holder; }

    // Launches one shot, with a renderer from the pool or a new one.
    engine::SpriteRenderer& ShootSkill(const Shot& shot);
    // Ends the renderer's flight, if any, and puts it back in the pool once.
    void RecycleSkill(engine::SpriteRenderer& cell);
    // Moves every flight on by `deltaTime` seconds.
    void Step(float deltaTime);

    // Makes renderers until `count` wait in the pool.
    void Prewarm(std::size_t count);
    std::size_t IdleCount() const { return pool_.size(); }
    std::size_t FlyingCount() const { return flights_.size(); }

    // The heading of a shot from `from` to `to` with the item's angle added.
    static float Heading(engine::Vec3 from, engine::Vec3 to, float projectileAngle);

private:
    struct Flight {
        engine::Handle<engine::SpriteRenderer> renderer;
        engine::Handle<engine::SceneObject> target;
        engine::Vec3 targetOffset;
        engine::Vec3 from;
        float elapsed = 0;
        float duration = 0;
        float projectileAngle = 0;
        float spinFrom = 0;
        bool spins = false;
    };

    engine::SpriteRenderer& TakeRenderer();
    engine::SpriteRenderer& MakeRenderer();
    // Moves the flight; false when it has ended.
    bool Advance(Flight& flight, float deltaTime);
    void EndFlight(std::size_t index);
    void PutBack(engine::SpriteRenderer& cell);

    engine::Handle<engine::SceneObject> holder_;
    IdleQueue<engine::Handle<engine::SpriteRenderer>> pool_;
    std::vector<Flight> flights_;
};
