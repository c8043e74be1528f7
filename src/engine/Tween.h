#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class SceneObject;
class Tweens;

enum class LoopType {
    Restart,      // every loop runs from the start value again
    Yoyo,         // every second loop runs back
    Incremental,  // every loop goes on from where the last one ended, as far again
};

// A caller's name for a group of tweens, to test and kill them together: any
// number, or an object's id (the tween "carrying" that object), which need
// not be the tween's target.
using TweenId = std::uint64_t;
TweenId TweenIdOf(const Object& object);

// How a shake moves: `strength` the farthest it goes on each axis,
// `vibrato` the shakes per second, `randomness` how far (0..180 degrees)
// each shake's direction strays from the opposite of the last one; with
// `fadeOut` it dies down towards its end. It always ends where it started.
struct ShakeSettings {
    Vec3 strength{1, 1, 1};
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
};

// A running tween, to set up right after it is made and to kill. A handle
// to a tween that has ended does nothing.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Seconds of game time before it starts; its start value is read then.
    Tween& SetDelay(float seconds);
    // `count` runs in all; -1 runs forever.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Called once, after the last loop or when killed with completion.
    Tween& OnComplete(std::function<void()> callback);
    // Called once whenever the tween goes: completed, killed or with its target.
    Tween& OnKill(std::function<void()> callback);
    // Called after every step that moved it.
    Tween& OnStep(std::function<void()> callback);
    Tween& SetId(TweenId id);
    Tween& SetId(const Object& carrier) { return SetId(TweenIdOf(carrier)); }
    // Runs on the unscaled clock: on while the game is paused (time scale 0).
    Tween& SetUnscaled(bool unscaled = true);

    void Kill(bool complete = false);
    bool IsAlive() const;

private:
    friend class Tweens;
    Tween(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// The running tweens, stepped once per frame by game time. A tween is bound
// to a target object and dies with it, silently. A tween made during a frame
// starts moving at the next one. Main thread only.
class Tweens {
public:
    static Tweens& Get();

    Tweens();
    ~Tweens();

    // The general form: from the value `get` gives when it starts to `end`,
    // through `set`.
    template <class T>
    Tween To(const Object& target, std::function<T()> get, std::function<void(const T&)> set, T end, float duration);

    Tween Move(SceneObject& target, Vec3 position, float duration);
    Tween Resize(SceneObject& target, Vec2 size, float duration);
    Tween Scale(SceneObject& target, Vec3 scale, float duration);
    Tween Pivot(SceneObject& target, Vec2 pivot, float duration);
    Tween AnchoredPosition(SceneObject& target, Vec2 position, float duration);
    // One coordinate of the anchored position; the other stays as it is then.
    Tween AnchoredX(SceneObject& target, float x, float duration);
    Tween AnchoredY(SceneObject& target, float y, float duration);
    // Shakes about the local position, the local scale, or the rotation
    // (the z of the strength, in degrees), linear unless eased otherwise.
    Tween ShakePosition(SceneObject& target, float duration, ShakeSettings shake = {});
    Tween ShakeScale(SceneObject& target, float duration, ShakeSettings shake = {});
    Tween ShakeRotation(SceneObject& target, float duration, ShakeSettings shake = {});
    // A value from `from` to `to` handed to `step` each frame, bound to no
    // target: it runs until it ends or is killed (by handle or id).
    Tween Virtual(float from, float to, float duration, std::function<void(float)> step);
    template <class Target>
        requires std::derived_from<Target, Component> && std::derived_from<Target, HasAlpha>
    Tween Fade(Target& target, float alpha, float duration);
    template <class Target>
        requires std::derived_from<Target, Component> && std::derived_from<Target, HasColor>
    Tween Tint(Target& target, Color color, float duration);

    // Kills every tween of that target; with `complete`, each jumps to its
    // end and calls its completion. Returns how many were killed.
    std::size_t Kill(const Object& target, bool complete = false);
    // The same for every tween given that id.
    std::size_t KillById(TweenId id, bool complete = false);
    bool IsTweening(const Object& target) const;
    bool IsTweeningId(TweenId id) const;
    std::size_t Count() const;

private:
    friend class Engine;
    friend class Tween;

    struct Track {
        virtual ~Track() = default;
        virtual void Begin() = 0;
        virtual void Apply(float share) = 0;
        // An incremental loop is over: the next one goes on from the end.
        virtual void NextLoop() {}
    };
    struct ShakeTrack;
    template <class T>
    struct ValueTrack;
    struct Record;

    // A null target binds the tween to nothing.
    Tween Add(ObjectId target, std::unique_ptr<Track> track, float duration);
    Tween Shake(SceneObject& target, float duration, const ShakeSettings& shake, std::function<Vec3()> get,
                std::function<void(const Vec3&)> set);
    Record* Find(const Tween& tween);
    void Step(float scaledDelta, float unscaledDelta);
    // Advances one tween; true when it has run its course.
    bool Advance(Record& record, float delta);
    void Kill(Record& record, bool complete);
    // Frees the record, then calls the completion when `complete`.
    void End(Record& record, bool complete);

    std::vector<std::unique_ptr<Record>> records_;
    std::vector<std::uint32_t> free_;
};

template <class T>
struct Tweens::ValueTrack : Tweens::Track {
    ValueTrack(std::function<T()> get, std::function<void(const T&)> set, T end)
        : get(std::move(get)), set(std::move(set)), from(end), to(end) {}
    void Begin() override { from = get(); }
    void Apply(float share) override { set(Lerp(from, to, share)); }
    void NextLoop() override {
        const T step = to - from;
        from = to;
        to = to + step;
    }

    std::function<T()> get;
    std::function<void(const T&)> set;
    T from;
    T to;
};

template <class T>
Tween Tweens::To(const Object& target, std::function<T()> get, std::function<void(const T&)> set, T end, float duration) {
    return Add(target.Id(), std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end), duration);
}

// The target may be captured by reference: a tween never outlives it.
template <class Target>
    requires std::derived_from<Target, Component> && std::derived_from<Target, HasAlpha>
Tween Tweens::Fade(Target& target, float alpha, float duration) {
    return To<float>(
        target, [&target] { return target.Alpha(); }, [&target](const float& value) { target.SetAlpha(value); }, alpha,
        duration);
}

template <class Target>
    requires std::derived_from<Target, Component> && std::derived_from<Target, HasColor>
Tween Tweens::Tint(Target& target, Color color, float duration) {
    return To<Color>(
        target, [&target] { return target.GetColor(); }, [&target](const Color& value) { target.SetColor(value); },
        color, duration);
}

}  // namespace engine
