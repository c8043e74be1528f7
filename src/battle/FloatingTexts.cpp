/*
 * Lends text labels from one pool per kind and animates them until they return. A caller pops a
 * label, sets its text and passes it to Float; Step then raises and fades it and puts it back in
 * its pool when its time is up. Push returns a label early. The kind given to Float or Push
 * decides the pool, so it has to match the one used for Pop.
 */
#include "battle/FloatingTexts.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"

namespace {

// Room reserved up front, not a limit; the list still grows beyond it.
constexpr std::size_t kExpectedFloats = 256;

float Share(float elapsed, float from, float length) { return std::clamp((elapsed - from) / length, 0.0f, 1.0f); }

}  // namespace

FloatingTexts::FloatingTexts() { floats_.reserve(kExpectedFloats); }

void FloatingTexts::SetTemplate(TextKind kind, engine::SceneObject* source) { pools_[Slot(kind)].source = source; }

engine::SceneObject* FloatingTexts::Pop(TextKind kind) {
    Pool& pool = pools_[Slot(kind)];
    while (std::optional<engine::Handle<engine::SceneObject>> idle = pool.idle.pop_front()) {
        // A kept copy goes with its scene; such a one is skipped.
        if (engine::SceneObject* text = idle->Get(); text && !text->IsDestroyed()) {
            text->SetActive(true);
            return text;
        }
    }
    engine::SceneObject* text = Clone(pool);
    if (text) text->SetActive(true);
    return text;
}

void FloatingTexts::Push(TextKind kind, engine::SceneObject& text) {
    // Otherwise Step would go on moving a label that already lies in the pool.
    StopFloating(text);
    Keep(pools_[Slot(kind)], text);
}

void FloatingTexts::Float(TextKind kind, engine::SceneObject& label, engine::Vec3 from) {
    // Keeps one entry per label, so two floats cannot move it at once.
    StopFloating(label);
    Floating floating;
    floating.kind = kind;
    floating.label = label;
    floating.text = label.GetComponentInChildren<engine::Label>(true);
    floating.from = from;
    label.Transform().SetPosition(from);
    if (engine::Label* text = floating.text.Get()) text->SetAlpha(1);
    floats_.push_back(floating);
}

void FloatingTexts::Step(float deltaTime) {
    for (std::size_t i = 0; i < floats_.size();) {
        if (Advance(floats_[i], deltaTime)) {
            ++i;
            continue;
        }
        // Copied first, because the last entry is moved into its place. The index stays put so
        // that the moved entry gets its step too.
        const Floating ended = floats_[i];
        floats_[i] = floats_.back();
        floats_.pop_back();
        if (engine::SceneObject* label = ended.label.Get(); label && !label->IsDestroyed()) {
            Keep(pools_[Slot(ended.kind)], *label);
        }
    }
}

void FloatingTexts::Prewarm(TextKind kind, std::size_t count) {
    Pool& pool = pools_[Slot(kind)];
    while (pool.idle.size() < count) {
        engine::SceneObject* text = Clone(pool);
        // Without a template the pool could never fill, so the loop has to end here.
        if (text == nullptr) return;
        Keep(pool, *text);
    }
}

engine::SceneObject* FloatingTexts::Clone(Pool& pool) {
    const engine::SceneObject* source = pool.source.Get();
    if (source == nullptr) return nullptr;
    return &engine::SceneObject::Clone(*source, source->Parent());
}

bool FloatingTexts::Advance(Floating& floating, float deltaTime) {
    engine::SceneObject* label = floating.label.Get();
    if (label == nullptr || label->IsDestroyed()) return false;
    floating.elapsed += deltaTime;
    const float rise = kRise * Share(floating.elapsed, 0, kRiseTime);
    label->Transform().SetPosition({floating.from.x, floating.from.y + rise, floating.from.z});
    if (engine::Label* text = floating.text.Get()) text->SetAlpha(1 - Share(floating.elapsed, kFadeDelay, kFadeTime));
    // False tells Step to drop the entry, as it does above for a label that was destroyed.
    return floating.elapsed < kLife;
}

void FloatingTexts::StopFloating(const engine::SceneObject& label) {
    const auto floating = std::find_if(floats_.begin(), floats_.end(),
                                       [&label](const Floating& f) { return f.label.Get() == &label; });
    if (floating == floats_.end()) return;
    *floating = floats_.back();
    floats_.pop_back();
}

void FloatingTexts::Keep(Pool& pool, engine::SceneObject& text) {
    text.SetActive(false);
    const engine::Handle<engine::SceneObject> handle(text);
    // A label kept twice would later be lent to two callers at once.
    if (!pool.idle.contains(handle)) pool.idle.push_back(handle);
}
