#pragma once

#include <unordered_map>

#include "engine/Object.h"

namespace engine {
class SceneObject;
}  // namespace engine

// Scales particle effects to the room's speed ratio. The first time a
// system is seen its own simulation speed is remembered, and every later
// ratio is applied to that, so ratios never compound. Active systems only.
// Main thread only.
class ParticleSpeed {
public:
    void Apply(engine::SceneObject& object, float ratio);
    std::size_t RememberedCount() const { return before_.size(); }

private:
    std::unordered_map<engine::ObjectId, float> before_;
};
