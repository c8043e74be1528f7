/*
 * Runs emitters whose particles are child objects kept for reuse. PlayOne raises both flags and
 * fires the first burst; OnUpdate then moves, fades and ends particles and lowers `emitting_`
 * before `playing_`. A dead particle keeps its slot in `particles_`, hidden, until Spare hands it
 * out again.
 */
#include "engine/widgets/ParticleSystem.h"

#include <cmath>
#include <numbers>

#include "engine/Fields.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Layout.h"

namespace engine {

namespace {
constexpr std::string_view kHolderName = "[Particles]";
}  // namespace

template <class Action>
void ParticleSystem::ForEach(bool withChildren, Action action) {
    if (!withChildren) {
        action(*this);
        return;
    }
    for (ParticleSystem* system : Owner().GetComponentsInChildren<ParticleSystem>(true)) action(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) { system.PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& system) { system.StopOne(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) { system.ClearOne(); });
}

std::size_t ParticleSystem::ParticleCount() const {
    std::size_t count = 0;
    for (const Particle& particle : particles_) count += particle.alive ? 1 : 0;
    return count;
}

void ParticleSystem::OnCreate() {
    // The engine turns a seed of 0 into 1, so without the added 1 the indices 0 and 1 would fly
    // alike.
    random_.seed(static_cast<std::uint32_t>(Id().index + 1));
    // A copy of an emitter that had played carries its sprites along as
    // plain objects; they are not this system's and would hang there.
    if (SceneObject* copied = Owner().FindChild(kHolderName); copied && !holder_) copied->Destroy();
}

// A system still emitting when enabled again carries on, since PlayOne then starts no new burst.
void ParticleSystem::OnEnable() {
    if (playOnAwake) PlayOne();
}

void ParticleSystem::PlayOne() {
    playing_ = true;
    // Playing again while emitting goes on with the same bursts.
    if (emitting_) return;
    emitting_ = true;
    sinceBurst_ = 0;
    Burst();
}

// `emitting_` has to fall first, as ClearOne lowers `playing_` only when it is down. Particles
// left flying keep `playing_` up so that OnUpdate can finish them.
void ParticleSystem::StopOne(StopBehavior behavior) {
    emitting_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) ClearOne();
    if (ParticleCount() == 0) playing_ = false;
}

void ParticleSystem::ClearOne() {
    for (Particle& particle : particles_) {
        particle.alive = false;
        if (particle.object) particle.object->SetActive(false);
    }
    if (!emitting_) playing_ = false;
}

SceneObject& ParticleSystem::Holder() {
    if (!holder_ || holder_->IsDestroyed()) {
        SceneObject& holder = SceneObject::Create(std::string(kHolderName), &Owner());
        // Particles fly free of any layout the emitter sits in.
        holder.AddComponent<LayoutElement>().ignoreLayout = true;
        holder.Transform().SetSizeDelta({0, 0});
        holder_ = &holder;
    }
    return *holder_;
}

// The reference lasts only until the next call, which may grow the vector. The caller must set
// `alive`, or the same slot is handed out again.
ParticleSystem::Particle& ParticleSystem::Spare() {
    for (Particle& particle : particles_) {
        if (!particle.alive && particle.object) return particle;
    }
    SceneObject& object = SceneObject::Create("Particle", &Holder());
    Image& image = object.AddComponent<Image>();
    image.raycastTarget = false;
    Particle& made = particles_.emplace_back();
    made.object = &object;
    made.image = &image;
    return made;
}

// Every particle gets the same speed in a random direction, so a burst spreads as a ring: angle 0
// at speed 100 gives a velocity of (100, 0).
void ParticleSystem::Burst() {
    std::uniform_real_distribution<float> turn(0, 2 * std::numbers::pi_v<float>);
    for (int i = 0; i < burstCount; ++i) {
        Particle& particle = Spare();
        const float angle = turn(random_);
        particle.velocity = {std::cos(angle) * startSpeed, std::sin(angle) * startSpeed};
        particle.age = 0;
        particle.lifetime = startLifetime;
        particle.alive = true;
        particle.image->sprite = sprite;
        particle.image->color = startColor;
        RectTransform& rect = particle.object->Transform();
        rect.SetSizeDelta({startSize, startSize});
        rect.SetAnchoredPosition({});
        // Shown last, so a reused particle does not appear with its old place and colour.
        particle.object->SetActive(true);
    }
}

void ParticleSystem::OnUpdate() {
    if (!playing_) return;
    const float delta = Time::DeltaTime() * simulationSpeed;
    for (Particle& particle : particles_) {
        if (!particle.alive) continue;
        // The object may have been destroyed from outside, and `image` is usable only while it
        // lives.
        if (!particle.object) {
            particle.alive = false;
            continue;
        }
        particle.age += delta;
        // A lifetime of 0 ends here, before the fade below would divide by it.
        if (particle.age >= particle.lifetime) {
            particle.alive = false;
            particle.object->SetActive(false);
            continue;
        }
        RectTransform& rect = particle.object->Transform();
        rect.SetAnchoredPosition(rect.AnchoredPosition() + particle.velocity * delta);
        // Worked out from the start colour, not the current one, so the fade is linear: alpha 0.8
        // at a quarter of the lifetime gives 0.6.
        particle.image->color.a = startColor.a * (1 - particle.age / particle.lifetime);
    }
    // Kept after the loop because Burst may grow `particles_`, and so that it can reuse particles
    // that ended in this update.
    if (emitting_) {
        sinceBurst_ += delta;
        if (!loop) {
            emitting_ = false;
        } else if (duration > 0 && sinceBurst_ >= duration) {
            // Carries the excess over to keep the rhythm: 1.25 seconds with a duration of 1 leaves
            // 0.25. At most one burst fires per update.
            sinceBurst_ -= duration;
            Burst();
        }
    }
    if (!emitting_ && ParticleCount() == 0) playing_ = false;
}

void ParticleSystem::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("sprite", sprite);
    fields.Field("startColor", startColor);
    fields.Field("startLifetime", startLifetime);
    fields.Field("startSpeed", startSpeed);
    fields.Field("startSize", startSize);
    fields.Field("burstCount", burstCount);
    fields.Field("duration", duration);
    fields.Field("loop", loop);
    fields.Field("playOnAwake", playOnAwake);
    fields.Field("simulationSpeed", simulationSpeed);
}

}  // namespace engine
