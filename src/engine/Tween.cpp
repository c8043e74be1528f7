#include "engine/Tween.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

struct Tweens::Record {
    std::uint32_t index = 0;
    // Starts at 1 and moves on when the tween ends, so old handles miss.
    std::uint32_t generation = 1;
    bool alive = false;
    ObjectId target;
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
};

Tween& Tween::SetEase(Ease ease) {
    if (auto* record = Tweens::Get().Find(*this)) record->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* record = Tweens::Get().Find(*this)) record->delay = seconds;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* record = Tweens::Get().Find(*this)) {
        record->loops = count < 0 ? -1 : std::max(count, 1);
        record->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* record = Tweens::Get().Find(*this)) record->onComplete = std::move(callback);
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
    record = Record{};
    record.index = index;
    record.generation = generation;
    record.alive = true;
    record.target = target;
    record.track = std::move(track);
    record.duration = duration;
    record.createdFrame = Time::FrameCount();
    return Tween(index, generation);
}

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
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& record = *records_[i];
        if (!record.alive || record.target != target.Id()) continue;
        Kill(record, complete);
        ++killed;
    }
    return killed;
}

void Tweens::Step(float delta) {
    const int frame = Time::FrameCount();
    for (std::size_t i = 0, end = records_.size(); i < end; ++i) {
        Record& record = *records_[i];
        if (!record.alive || record.createdFrame == frame) continue;
        if (!Object::Find(record.target)) {
            End(record, false);
            continue;
        }
        const std::uint32_t generation = record.generation;
        bool finished = false;
        bool failed = true;
        Guarded("Tween", [&] {
            finished = Advance(record, delta);
            failed = false;
        });
        // Its setter killed it, and may have started another in its record.
        if (record.generation != generation) continue;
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
    for (;;) {
        const bool loopOver = record.duration <= 0 || record.elapsed >= record.duration;
        const float share = loopOver ? 1 : record.elapsed / record.duration;
        const bool backwards = record.loopType == LoopType::Yoyo && record.loopsDone % 2 == 1;
        track->Apply(Evaluate(record.ease, backwards ? 1 - share : share));
        if (record.generation != generation || !loopOver) return false;
        ++record.loopsDone;
        if (record.loops >= 0 && record.loopsDone >= record.loops) return true;
        // Zero-length loops repeat once per frame rather than endlessly now.
        if (record.duration <= 0) return false;
        record.elapsed -= record.duration;
    }
}

void Tweens::Kill(Record& record, bool complete) {
    const std::uint32_t generation = record.generation;
    if (complete && Object::Find(record.target)) {
        // Where its last loop ends; an endless one goes to its end value.
        const std::shared_ptr<Track> track = record.track;
        Guarded("Tween", [&] {
            if (!record.started) track->Begin();
            const int lastLoop = record.loops < 0 ? 0 : record.loops - 1;
            const bool backwards = record.loopType == LoopType::Yoyo && lastLoop % 2 == 1;
            track->Apply(backwards ? 0 : 1);
        });
    }
    // Unless its setter killed it meanwhile.
    if (record.generation == generation) End(record, complete);
}

void Tweens::End(Record& record, bool complete) {
    std::function<void()> onComplete = std::move(record.onComplete);
    record.alive = false;
    if (++record.generation == 0) ++record.generation;
    record.track.reset();
    free_.push_back(record.index);
    // Last, as the callback may start a tween in this very record.
    if (complete && onComplete) Guarded("Tween completion", onComplete);
}

}  // namespace engine
