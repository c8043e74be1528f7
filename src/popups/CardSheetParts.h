#pragma once

#include <string>
#include <vector>

#include "data/ConditionValue.h"
#include "data/ResourceItem.h"
#include "data/Tag.h"
#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"

// What the card and hero sheets work out alike from a definition and the
// player's copy. Main thread only (the art loads on first use).
namespace card_sheet {

// The entry for a grade; a grade outside the list takes the last entry, and
// an empty list gives none.
template <class T>
const T* ByGrade(const std::vector<T>& list, int grade) {
    if (list.empty()) return nullptr;
    if (grade < 0 || grade >= static_cast<int>(list.size())) return &list.back();
    return &list[static_cast<std::size_t>(grade)];
}

// The entry for a grade, none outside the list.
template <class T>
const T* AtGrade(const std::vector<T>& list, int grade) {
    if (grade < 0 || grade >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(grade)];
}

inline void SetSprite(const engine::Handle<engine::Image>& image, const engine::Sprite* sprite) {
    if (image) image->sprite = sprite ? *sprite : engine::Sprite{};
}

inline void SetSprite(const engine::Handle<engine::Image>& image, const SpriteRef& art) {
    const auto sprite = art.Get();
    SetSprite(image, sprite.get());
}

// The fill shows the full look once the gauge reaches 1.
inline void SetGaugeFill(engine::Slider& gauge, const engine::Sprite& on, const engine::Sprite& off) {
    engine::SceneObject* fill = gauge.fillRect.Get();
    auto* image = fill ? fill->GetComponent<engine::Image>() : nullptr;
    if (image) image->sprite = gauge.Value() >= 1 ? on : off;
}

// An owned copy below the top level of a definition that allows upgrades;
// the server alone checks copies and coins.
inline bool Upgradable(const TItem& item, const ResourceItem& definition) {
    return item.level < definition.maxLevel && definition.outUpgradable && item.id > 0;
}

inline const char* CardTypeName(ResourceItem::CardType type) {
    switch (type) {
        case ResourceItem::CardType::PHYSICAL: return "PHYSICAL";
        case ResourceItem::CardType::DEBUFF: return "DEBUFF";
        case ResourceItem::CardType::MAGIC: return "MAGIC";
        case ResourceItem::CardType::UNKNOWN: break;
    }
    return "UNKNOWN";
}

// The localisation key of how the card picks its target.
inline const char* TargetKey(const ResourceItem& card) {
    if (card.ContainsTag(Tag::RANDOM_TARGET)) return "RANDOM_TARGET";
    if (card.ContainsTag(Tag::HIGH_UP_FIRST_TARGET)) return "HIGH_UP_FIRST_TARGET";
    return "FIRST_TARGET";
}

// The critical bonus the next upgrade adds: at level 1 the whole of level
// 2's, from level 2 on the step to the next level.
inline float CriticalGain(const ConditionValue<float>& critical, int level) {
    return critical.Get(level + 1, 0) - (level >= 2 ? critical.Get(level, 0) : 0.0f);
}

}  // namespace card_sheet
