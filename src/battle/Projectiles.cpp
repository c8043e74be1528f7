/*
 * Flies pooled sprite renderers towards targets that may move. ShootSkill dresses a renderer and
 * appends a Flight; Step moves the flights and hands finished ones to EndFlight, which returns the
 * renderer to the pool. The flights lie unordered in one vector, so an index is good only until
 * the next EndFlight.
 */
#include "battle/Projectiles.h"

#include <algorithm>
#include <cmath>

#include "data/ResourceManager.h"
#include "engine/SceneObject.h"
#include "engine/widgets/SpriteRenderer.h"

namespace {

// A starting capacity, not a limit: a 65th simultaneous flight makes the vector grow.
constexpr std::size_t kExpectedFlights = 64;

// The projectile picture when it has one, else the card's own, else none
// (the renderer keeps what it showed last).
const engine::Sprite* ShotSprite(const ResourceItem* item) {
    if (item == nullptr) return nullptr;
    if (auto sprite = item->spriteProjectile.Get()) return sprite.get();
    if (auto sprite = item->sprite.Get()) return sprite.get();
    return nullptr;
}

}  // namespace

Projectiles::Projectiles() { flights_.reserve(kExpectedFlights); }

Projectiles::~Projectiles() = default;

engine::SpriteRenderer& Projectiles::ShootSkill(const Shot& shot) {
    engine::SpriteRenderer& renderer = TakeRenderer();
    engine::SceneObject& object = renderer.Owner();
    const float scale = shot.scale * kBaseScale;
    object.Transform().SetLocalScale({scale, scale, scale});
    const ResourceItem* item = ResourceManager::Get().GetItemByID(shot.itemDataID);
    if (const engine::Sprite* sprite = ShotSprite(item)) renderer.sprite = *sprite;
    renderer.color = engine::Color{1, 1, 1, shot.alpha};
    object.Transform().SetPosition(shot.from);

    Flight flight;
    flight.renderer = renderer;
    flight.target = shot.target;
    flight.targetOffset = shot.targetOffset;
    flight.from = shot.from;
    flight.duration = shot.projectileTime;
    flight.projectileAngle = item ? item->projectileAngle : 0;
    // An angle of exactly 0, which an unknown item also gets, means spinning instead of pointing
    // along the path.
    flight.spins = flight.projectileAngle == 0;
    // A reused renderer still has its last rotation; the spin carries on from there.
    flight.spinFrom = object.Transform().Rotation();
    flights_.push_back(flight);
    return renderer;
}

void Projectiles::RecycleSkill(engine::SpriteRenderer& cell) {
    const auto flying = std::find_if(flights_.begin(), flights_.end(),
                                     [&cell](const Flight& flight) { return flight.renderer.Get() == &cell; });
    if (flying != flights_.end()) {
        EndFlight(static_cast<std::size_t>(flying - flights_.begin()));
        return;
    }
    // Without a flight the renderer may already be idle; PutBack then leaves the pool as it is.
    PutBack(cell);
}

void Projectiles::Step(float deltaTime) {
    // No increment after EndFlight: it moves the last flight into place i, and that one still
    // needs its step.
    for (std::size_t i = 0; i < flights_.size();) {
        if (Advance(flights_[i], deltaTime)) {
            ++i;
        } else {
            EndFlight(i);
        }
    }
}

void Projectiles::Prewarm(std::size_t count) {
    while (pool_.size() < count) PutBack(MakeRenderer());
}

float Projectiles::Heading(engine::Vec3 from, engine::Vec3 to, float projectileAngle) {
    // The y difference is negated and the result turned positive: straight up gives a = -90 and
    // heading 90, straight down gives a = 90 and heading 270, before the item's angle is added.
    const float a = std::atan2(-(to.y - from.y), to.x - from.x) * kRadiansToDegrees;
    return (a >= 0 ? 360 - a : -a) + projectileAngle;
}

engine::SpriteRenderer& Projectiles::TakeRenderer() {
    while (std::optional<engine::Handle<engine::SpriteRenderer>> idle = pool_.pop_front()) {
        // A pooled renderer goes with its scene; such a one is skipped.
        if (engine::SpriteRenderer* renderer = idle->Get()) {
            renderer->Owner().SetActive(true);
            return *renderer;
        }
    }
    return MakeRenderer();
}

engine::SpriteRenderer& Projectiles::MakeRenderer() {
    engine::SceneObject& object = engine::SceneObject::Create("Skill", holder_.Get());
    auto& renderer = object.AddComponent<engine::SpriteRenderer>();
    renderer.sortingOrder = kSortingOrder;
    return renderer;
}

bool Projectiles::Advance(Flight& flight, float deltaTime) {
    engine::SpriteRenderer* renderer = flight.renderer.Get();
    const engine::SceneObject* target = flight.target.Get();
    if (renderer == nullptr || target == nullptr || target->IsDestroyed()) return false;
    flight.elapsed += deltaTime;
    // A duration of 0 or less puts the shot on its target in its first step.
    const float t = flight.duration > 0 ? std::min(flight.elapsed / flight.duration, 1.0f) : 1.0f;
    // The target's position is read anew each step, so the path bends after a moving monster while
    // its start stays fixed.
    const engine::Vec3 to = target->Transform().Position() + flight.targetOffset;
    engine::RectTransform& transform = renderer->Owner().Transform();
    transform.SetPosition({flight.from.x + (to.x - flight.from.x) * t, flight.from.y + (to.y - flight.from.y) * t, 0});
    if (flight.spins) {
        // After 0.032 seconds the shot has turned 45 * 2 = 90 degrees from spinFrom.
        const float turned = std::fmod(flight.spinFrom + kSpinStep * (flight.elapsed / kSpinPeriod), 360.0f);
        transform.SetRotation(turned);
    } else {
        transform.SetRotation(Heading(flight.from, to, flight.projectileAngle));
    }
    return flight.elapsed < flight.duration;
}

void Projectiles::EndFlight(std::size_t index) {
    // The handle is copied first, because the next line overwrites this place with the last
    // flight.
    const engine::Handle<engine::SpriteRenderer> renderer = flights_[index].renderer;
    flights_[index] = flights_.back();
    flights_.pop_back();
    if (engine::SpriteRenderer* cell = renderer.Get()) PutBack(*cell);
}

void Projectiles::PutBack(engine::SpriteRenderer& cell) {
    cell.Owner().SetActive(false);
    const engine::Handle<engine::SpriteRenderer> handle(cell);
    // A renderer queued twice would be handed to two shots at once.
    if (!pool_.contains(handle)) pool_.push_back(handle);
}
