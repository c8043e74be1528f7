/*
 * Moves values over time: a tween reads its start value through a getter, then hands eased values
 * between start and end to a setter. The makers build a Track and pass it to Add, which puts it in
 * a pooled Record and returns a handle of index and generation. Step drives the records through
 * Advance, and Kill and End retire them. Setters and callbacks may start or kill tweens while
 * these run, so Step, Advance and Kill compare the record's generation after running user code,
 * and hold the track by a pointer of their own.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

// A slot of the pool, reused for one tween after another. It is held by pointer in records_, so a
// reference to it stays valid while a callback adds tweens and the vector grows.
struct Tweens::Record {
    std::uint32_t index = 0;
    // Starts at 1 and moves on when the tween ends, so old handles miss.
    std::uint32_t generation = 1;
    bool alive = false;
    // Unbound tweens (virtual ones) have no target to die with.
    bool bound = true;
    ObjectId target;
    // A flag of its own, since 0 is a valid id.
    bool hasId = false;
    TweenId id = 0;
    bool unscaled = false;
    // Shared with the step that runs it, as its setter may kill this very tween.
    std::shared_ptr<Track> track;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    int loops = 1;
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool started = false;
    int createdFrame = 0;
    std::function<void()> onComplete;
    std::function<void()> onKill;
    std::function<void()> onStep;
};

// The shake's path: a point per shake, each roughly opposite the last,
// dying down when it fades out, and the start again at the end. Made when
// the tween starts, from a generator seeded by the record so that a shake
// is the same on every run.
struct Tweens::ShakeTrack : Tweens::Track {
    ShakeTrack(float duration, ShakeSettings shake, std::uint32_t seed, std::function<Vec3()> get,
               std::function<void(const Vec3&)> set)
        : duration(duration), shake(shake), seed(seed), get(std::move(get)), set(std::move(set)) {}

    // Lays out count + 2 points: the start, one per shake and the start again. With vibrato 10
    // over 0.5 seconds that is 5 shakes and 7 points, and with fadeOut their strengths are 1, 0.8,
    // 0.6, 0.4 and 0.2. Apply relies on this having run, as it needs at least two points.
    void Begin() override {
        start = get();
        const int count = std::max(1, static_cast<int>(std::lround(static_cast<float>(shake.vibrato) * duration)));
        std::minstd_rand random(seed);
        std::uniform_real_distribution<float> stray(-shake.randomness, shake.randomness);
        offsets.assign(1, Vec3{});
        float angle = std::uniform_real_distribution<float>(0, 360)(random);
        for (int i = 0; i < count; ++i) {
            const float strength = shake.fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(count) : 1;
            const float radians = angle * std::numbers::pi_v<float> / 180;
            const float zSign = i % 2 == 0 ? 1.0f : -1.0f;
            offsets.push_back({std::cos(radians) * shake.strength.x * strength,
                               std::sin(radians) * shake.strength.y * strength, zSign * shake.strength.z * strength});
            angle += 180 + stray(random);
        }
        offsets.push_back(Vec3{});
    }

    void Apply(float share) override {
        // A share outside 0..1, as an overshooting ease would give, is clamped to stay on the
        // path. With 7 points a share of 0.25 gives position 1.5, halfway between points 1 and 2.
        const float position = std::clamp(share, 0.0f, 1.0f) * static_cast<float>(offsets.size() - 1);
        // Share 1 falls on the last point, which has no successor; stopping one earlier keeps at +
        // 1 in range and still reaches the end with a fraction of 1.
        const std::size_t at = std::min(static_cast<std::size_t>(position), offsets.size() - 2);
        set(start + Lerp(offsets[at], offsets[at + 1], position - static_cast<float>(at)));
    }

    float duration;
    ShakeSettings shake;
    std::uint32_t seed;
    std::function<Vec3()> get;
    std::function<void(const Vec3&)> set;
    Vec3 start;
    std::vector<Vec3> offsets;
};

TweenId TweenIdOf(const Object& object) { return object.Id().Raw(); }

// Like the other setters here, it does nothing for a handle that Find no longer matches, and
// returns the handle either way so that calls can be chained.
Tween& Tween::SetEase(Ease ease) {
    if (auto* record = Tweens::Get().Find(*this)) record->ease = ease;
    return *this;
}

// Advance counts the delay down before anything else, so a delay set on a tween already moving
// holds it where it is for that long. Zero or less means none.
Tween& Tween::SetDelay(float seconds) {
    if (auto* record = Tweens::Get().Find(*this)) record->delay = seconds;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* record = Tweens::Get().Find(*this)) {
        // Zero becomes 1 run, and -5 becomes -1, which is endless.
        record->loops = count < 0 ? -1 : std::max(count, 1);
        record->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* record = Tweens::Get().Find(*this)) record->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (auto* record = Tweens::Get().Find(*this)) record->onKill = std::move(callback);
    return *this;
}

Tween& Tween::OnStep(std::function<void()> callback) {
    if (auto* record = Tweens::Get().Find(*this)) record->onStep = std::move(callback);
    return *this;
}

Tween& Tween::SetId(TweenId id) {
    if (auto* record = Tweens::Get().Find(*this)) {
        record->hasId = true;
        record->id = id;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto* record = Tweens::Get().Find(*this)) record->unscaled = unscaled;
    return *this;
}

void Tween::Kill(bool complete) {
    Tweens& tweens = Tweens::Get();
    if (auto* record = tweens.Find(*this)) tweens.Kill(*record, complete);
}

bool Tween::IsAlive() const { return Engine::Exists() && Tweens::Get().Find(*this) != nullptr; }

Tweens& Tweens::Get() { return *Engine::Get().tweens_; }

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

// The lambdas keep a reference into the target. That holds because the tween is bound to it, and
// Step and Kill look the target up before they let the track touch it.
Tween Tweens::Move(SceneObject& target, Vec3 position, float duration) {
    RectTransform& rect = target.Transform();
    return To<Vec3>(
        target, [&rect] { return rect.Position(); }, [&rect](const Vec3& value) { rect.SetPosition(value); }, position,
        duration);
}

Tween Tweens::Resize(SceneObject& target, Vec2 size, float duration) {
    RectTransform& rect = target.Transform();
    return To<Vec2>(
        target, [&rect] { return rect.Size(); }, [&rect](const Vec2& value) { rect.SetSize(value); }, size, duration);
}

Tween Tweens::Scale(SceneObject& target, Vec3 scale, float duration) {
    RectTransform& rect = target.Transform();
    return To<Vec3>(
        target, [&rect] { return rect.LocalScale(); }, [&rect](const Vec3& value) { rect.SetLocalScale(value); }, scale,
        duration);
}

Tween Tweens::Pivot(SceneObject& target, Vec2 pivot, float duration) {
    RectTransform& rect = target.Transform();
    return To<Vec2>(
        target, [&rect] { return rect.Pivot(); }, [&rect](const Vec2& value) { rect.SetPivot(value); }, pivot, duration);
}

Tween Tweens::AnchoredPosition(SceneObject& target, Vec2 position, float duration) {
    RectTransform& rect = target.Transform();
    return To<Vec2>(
        target, [&rect] { return rect.AnchoredPosition(); },
        [&rect](const Vec2& value) { rect.SetAnchoredPosition(value); }, position, duration);
}

// The setter reads y afresh at each step, so an AnchoredY tween can run on the same object at the
// same time.
Tween Tweens::AnchoredX(SceneObject& target, float x, float duration) {
    RectTransform& rect = target.Transform();
    return To<float>(
        target, [&rect] { return rect.AnchoredPosition().x; },
        [&rect](const float& value) { rect.SetAnchoredPosition({value, rect.AnchoredPosition().y}); }, x, duration);
}

Tween Tweens::AnchoredY(SceneObject& target, float y, float duration) {
    RectTransform& rect = target.Transform();
    return To<float>(
        target, [&rect] { return rect.AnchoredPosition().y; },
        [&rect](const float& value) { rect.SetAnchoredPosition({rect.AnchoredPosition().x, value}); }, y, duration);
}

Tween Tweens::Shake(SceneObject& target, float duration, const ShakeSettings& shake, std::function<Vec3()> get,
                    std::function<void(const Vec3&)> set) {
    // Taken before Add, which changes these counts. With 4 records of which 1 is free, the seed is
    // 4 + 1 + 1 = 6.
    const auto seed = static_cast<std::uint32_t>(records_.size() + free_.size() + 1);
    Tween tween =
        Add(target.Id(), std::make_unique<ShakeTrack>(duration, shake, seed, std::move(get), std::move(set)), duration);
    return tween.SetEase(Ease::Linear);
}

Tween Tweens::ShakePosition(SceneObject& target, float duration, ShakeSettings shake) {
    RectTransform& rect = target.Transform();
    return Shake(
        target, duration, shake, [&rect] { return rect.LocalPosition(); },
        [&rect](const Vec3& value) { rect.SetLocalPosition(value); });
}

Tween Tweens::ShakeScale(SceneObject& target, float duration, ShakeSettings shake) {
    RectTransform& rect = target.Transform();
    return Shake(
        target, duration, shake, [&rect] { return rect.LocalScale(); },
        [&rect](const Vec3& value) { rect.SetLocalScale(value); });
}

Tween Tweens::ShakeRotation(SceneObject& target, float duration, ShakeSettings shake) {
    RectTransform& rect = target.Transform();
    // Only the z of the strength turns a flat object.
    shake.strength = {0, 0, shake.strength.z};
    // With x and y at 0 only the alternating z is left: strength 10 over 4 fading shakes swings to
    // 10, -7.5, 5 and -2.5 degrees around the start.
    return Shake(
        target, duration, shake, [&rect] { return Vec3{0, 0, rect.Rotation()}; },
        [&rect](const Vec3& value) { rect.SetRotation(value.z); });
}

// The shared value takes the place of a target's property: the getter reads it at the start and
// the setter keeps it current. The null id leaves the tween unbound, so Kill by target and
// IsTweening pass it over.
Tween Tweens::Virtual(float from, float to, float duration, std::function<void(float)> step) {
    auto value = std::make_shared<float>(from);
    Tween tween = Add(
        ObjectId{},
        std::make_unique<ValueTrack<float>>([value] { return *value; },
                                            [value, step = std::move(step)](const float& now) {
                                                *value = now;
                                                if (step) step(now);
                                            },
                                            to),
        duration);
    return tween;
}

Tween Tweens::Add(ObjectId target, std::unique_ptr<Track> track, float duration) {
    std::uint32_t index;
    if (free_.empty()) {
        index = static_cast<std::uint32_t>(records_.size());
        records_.push_back(std::make_unique<Record>());
        records_.back()->index = index;
    } else {
        index = free_.back();
        free_.pop_back();
    }
    Record& record = *records_[index];
    const std::uint32_t generation = record.generation;
    // Clears what the last tween left, callbacks and id included, but carries the generation over;
    // back at 1 it could match a handle from an earlier use.
    record = Record{};
    record.index = index;
    record.generation = generation;
    record.alive = true;
    record.bound = !target.IsNull();
    record.target = target;
    record.track = std::move(track);
    record.duration = duration;
    record.createdFrame = Time::FrameCount();
    return Tween(index, generation);
}

// A handle matches only while its tween lives. A default handle has generation 0, which no record
// ever has, so it finds nothing even though index 0 may exist.
Tweens::Record* Tweens::Find(const Tween& tween) {
    if (tween.index_ >= records_.size()) return nullptr;
    Record& record = *records_[tween.index_];
    return record.alive && record.generation == tween.generation_ ? &record : nullptr;
}

std::size_t Tweens::Count() const {
    std::size_t count = 0;
    for (const auto& record : records_) count += record->alive ? 1 : 0;
    return count;
}

std::size_t Tweens::Kill(const Object& target, bool complete) {
    std::size_t killed = 0;
    // Goes by index and reads the size each time, as callbacks run by Kill may add records. The
    // first tween started by such a callback takes the slot just freed, which the loop does not
    // visit again, so it survives.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& record = *records_[i];
        if (!record.alive || !record.bound || record.target != target.Id()) continue;
        Kill(record, complete);
        ++killed;
    }
    return killed;
}

std::size_t Tweens::KillById(TweenId id, bool complete) {
    std::size_t killed = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& record = *records_[i];
        if (!record.alive || !record.hasId || record.id != id) continue;
        Kill(record, complete);
        ++killed;
    }
    return killed;
}

bool Tweens::IsTweening(const Object& target) const {
    return std::ranges::any_of(records_, [&](const auto& record) {
        return record->alive && record->bound && record->target == target.Id();
    });
}

bool Tweens::IsTweeningId(TweenId id) const {
    return std::ranges::any_of(records_,
                               [&](const auto& record) { return record->alive && record->hasId && record->id == id; });
}

void Tweens::Step(float scaledDelta, float unscaledDelta) {
    const int frame = Time::FrameCount();
    // The end is fixed up front, so tweens appended meanwhile wait; those that reuse a freed slot
    // are held back by createdFrame.
    for (std::size_t i = 0, end = records_.size(); i < end; ++i) {
        Record& record = *records_[i];
        if (!record.alive || record.createdFrame == frame) continue;
        // Looked up before Advance, as getter and setter would touch an object that is gone.
        // OnKill is still called, OnComplete is not.
        if (record.bound && !Object::Find(record.target)) {
            End(record, false);
            continue;
        }
        const std::uint32_t generation = record.generation;
        bool finished = false;
        bool failed = true;
        Guarded("Tween", [&] {
            finished = Advance(record, record.unscaled ? unscaledDelta : scaledDelta);
            failed = false;
        });
        // Its setter killed it, and may have started another in its record.
        if (record.generation != generation) continue;
        if (!failed && record.onStep) {
            // Held aside while it runs, as it may kill this tween and free
            // its record; moved rather than copied, so a step allocates nothing.
            std::function<void()> onStep = std::move(record.onStep);
            Guarded("Tween step", onStep);
            if (record.generation != generation) continue;
            if (!record.onStep) record.onStep = std::move(onStep);
        }
        // A setter that throws would throw every frame: the tween goes.
        if (failed) {
            End(record, false);
        } else if (finished) {
            End(record, true);
        }
    }
}

bool Tweens::Advance(Record& record, float delta) {
    if (record.delay > 0) {
        record.delay -= delta;
        if (record.delay > 0) return false;
        // Time left after the delay goes into the first run: a delay of 0.3 and a delta of 0.5
        // leave 0.2.
        delta = -record.delay;
        record.delay = 0;
    }
    const std::shared_ptr<Track> track = record.track;
    const std::uint32_t generation = record.generation;
    if (!record.started) {
        record.started = true;
        track->Begin();
        if (record.generation != generation) return false;
    }
    record.elapsed += delta;
    // A long frame may cross several loops, and each end is applied before the next starts. With
    // duration 1 and elapsed 1.2, it applies share 1, takes off 1 and applies share 0.2.
    for (;;) {
        const bool loopOver = record.duration <= 0 || record.elapsed >= record.duration;
        const float share = loopOver ? 1 : record.elapsed / record.duration;
        const bool backwards = record.loopType == LoopType::Yoyo && record.loopsDone % 2 == 1;
        track->Apply(Evaluate(record.ease, backwards ? 1 - share : share));
        if (record.generation != generation || !loopOver) return false;
        ++record.loopsDone;
        if (record.loops >= 0 && record.loopsDone >= record.loops) return true;
        if (record.loopType == LoopType::Incremental) track->NextLoop();
        // Zero-length loops repeat once per frame rather than endlessly now.
        if (record.duration <= 0) return false;
        record.elapsed -= record.duration;
    }
}

void Tweens::Kill(Record& record, bool complete) {
    const std::uint32_t generation = record.generation;
    if (complete && (!record.bound || Object::Find(record.target))) {
        // Where its last loop ends; an endless one goes to its end value.
        const std::shared_ptr<Track> track = record.track;
        Guarded("Tween", [&] {
            if (!record.started) track->Begin();
            const int lastLoop = record.loops < 0 ? 0 : record.loops - 1;
            if (record.loopType == LoopType::Incremental) {
                // A value going from 0 to 10 in 3 incremental loops with 1 done is on its way from
                // 10 to 20; one NextLoop makes that 20 to 30, and it ends at 30.
                for (int loop = record.loopsDone; loop < lastLoop; ++loop) track->NextLoop();
            }
            // An even number of yoyo loops ends back at the start, so share 0.
            const bool backwards = record.loopType == LoopType::Yoyo && lastLoop % 2 == 1;
            track->Apply(backwards ? 0 : 1);
        });
    }
    // Unless its setter killed it meanwhile.
    if (record.generation == generation) End(record, complete);
}

// The callbacks are moved out and the record is freed before they run. Handles to this tween miss
// by then, so a callback that kills it again does nothing and neither callback runs twice.
void Tweens::End(Record& record, bool complete) {
    std::function<void()> onComplete = std::move(record.onComplete);
    std::function<void()> onKill = std::move(record.onKill);
    record.alive = false;
    // Skips 0 on wrapping round, as default handles carry it.
    if (++record.generation == 0) ++record.generation;
    record.track.reset();
    record.onStep = nullptr;
    free_.push_back(record.index);
    // Last, as the callbacks may start a tween in this very record.
    if (complete && onComplete) Guarded("Tween completion", onComplete);
    if (onKill) Guarded("Tween kill", onKill);
}

}  // namespace engine
