#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"

namespace engine {

class Fields;
class Image;

// The particle effect stand-in: while it plays it emits bursts of particles,
// each a child sprite object (an Image under the child "[Particles]", so a
// renderer draws them as it draws any image) that flies out from the
// emitter in its own direction and fades away over its lifetime. A looping
// system bursts again every `duration` seconds; a system that is not looping
// stops emitting after its first burst and stops playing once its last
// particle has gone. Time runs on the scaled clock times the simulation
// speed. Particle objects are made once and reused, so a playing system
// allocates nothing per frame. The calls that take `withChildren` also act
// on the systems on the objects below. Main thread only.
class ParticleSystem : public Component {
public:
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    Sprite sprite;
    Color startColor;
    float startLifetime = 1;
    // Points per second.
    float startSpeed = 100;
    float startSize = 20;
    int burstCount = 10;
    // Seconds between the bursts of a looping system.
    float duration = 1;
    bool loop = false;
    bool playOnAwake = false;
    float simulationSpeed = 1;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    // Removes the live particles; a playing system goes on emitting.
    void Clear(bool withChildren = true);
    // Emitting, or particles still alive.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    std::size_t ParticleCount() const;

    void DescribeFields(Fields& fields) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    struct Particle {
        Handle<SceneObject> object;
        Image* image = nullptr;
        Vec2 velocity;
        float age = 0;
        float lifetime = 0;
        bool alive = false;
    };

    template <class Action>
    void ForEach(bool withChildren, Action action);
    void PlayOne();
    void StopOne(StopBehavior behavior);
    void ClearOne();
    void Burst();
    Particle& Spare();
    SceneObject& Holder();

    std::vector<Particle> particles_;
    Handle<SceneObject> holder_;
    std::minstd_rand random_;
    bool playing_ = false;
    bool emitting_ = false;
    float sinceBurst_ = 0;
};

}  // namespace engine
