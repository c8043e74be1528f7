#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "battle/IdleQueue.h"
#include "battle/MatchEffects.h"
#include "battle/WorldUnits.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Label;
class SceneObject;
}  // namespace engine

// The match's floating texts: four pools (damage, critical, card points,
// magic points), each of copies of its own template, and the labels now
// floating up from a slot. A pop takes the first idle copy or clones the
// template beside it; a push switches the copy off and keeps it. Nothing is
// destroyed: each pool grows to the most texts of its kind shown at once,
// and a warm pool pops, floats and pushes without allocating. The floats are
// stepped by the match scene every frame. Main thread only.
class FloatingTexts {
public:
    // A floating label rises this far (0.2 world units, in layout pixels)
    // over kRiseTime, fades out over kFadeTime from kFadeDelay on, and is
    // given back at kLife.
    static constexpr float kRise = WorldUnits(0.2f);
    static constexpr float kRiseTime = 0.4f;
    static constexpr float kFadeDelay = 0.4f;
    static constexpr float kFadeTime = 0.3f;
    static constexpr float kLife = 0.5f;

    FloatingTexts();

    // The template a kind's copies are cloned from, beside it.
    void SetTemplate(TextKind kind, engine::SceneObject* source);

    // An active text of that kind; null when the kind has no template.
    engine::SceneObject* Pop(TextKind kind);
    // Switches the text off and keeps it for the next pop; a text already
    // kept is not kept twice, and a floating one stops floating.
    void Push(TextKind kind, engine::SceneObject& text);

    // Places `label` at `from` with its text fully shown, floats it up and
    // fades it, and pushes it back to `kind` at the end.
    void Float(TextKind kind, engine::SceneObject& label, engine::Vec3 from);
    // Moves every floating label on by `deltaTime` seconds.
    void Step(float deltaTime);

    // Makes copies until `count` of the kind wait idle.
    void Prewarm(TextKind kind, std::size_t count);
    std::size_t IdleCount(TextKind kind) const { return pools_[Slot(kind)].idle.size(); }
    std::size_t FloatingCount() const { return floats_.size(); }

private:
    struct Pool {
        engine::Handle<engine::SceneObject> source;
        IdleQueue<engine::Handle<engine::SceneObject>> idle;
    };
    struct Floating {
        TextKind kind = TextKind::Cp;
        engine::Handle<engine::SceneObject> label;
        engine::Handle<engine::Label> text;
        engine::Vec3 from;
        float elapsed = 0;
    };

    static std::size_t Slot(TextKind kind) { return static_cast<std::size_t>(kind); }
    engine::SceneObject* Clone(Pool& pool);
    // Moves the float; false when it has ended.
    bool Advance(Floating& floating, float deltaTime);
    void StopFloating(const engine::SceneObject& label);
    void Keep(Pool& pool, engine::SceneObject& text);

    std::array<Pool, 4> pools_;
    std::vector<Floating> floats_;
};
