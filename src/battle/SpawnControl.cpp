/*
 * Turns the player's match record and the spawn item's definition into label text and button
 * state, and turns presses into packets sent through MatchEffects. No state is kept between calls:
 * Refresh works out price and pressability anew from its arguments, and RefreshSpawnableCards
 * throws the shown cells away and clones new ones. A cell's click hands back the card's place in
 * the list, which is the number UseSpawnCard puts into its request.
 */
#include "battle/SpawnControl.h"

#include <string>

#include "battle/MatchEffects.h"
#include "data/ResourceManager.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"

namespace SpawnControl {

namespace {

template <class T>
T* ChildComponent(engine::SceneObject& cell, std::string_view name) {
    engine::SceneObject* child = cell.Search(name);
    return child ? child->GetComponent<T>() : nullptr;
}

// The first inactive child serves as the template, so it must stay inactive; an active child
// counts as a cell of an earlier rebuild.
engine::SceneObject* CellTemplate(const engine::SceneObject& holder) {
    for (std::size_t i = 0; i < holder.ChildCount(); ++i) {
        engine::SceneObject& child = holder.GetChild(i);
        if (!child.ActiveSelf()) return &child;
    }
    return nullptr;
}

void FillCell(engine::SceneObject& cell, const TItem& card, const ResourceItem& definition) {
    if (auto* image = ChildComponent<engine::Image>(cell, "Image")) {
        const ResourceUnit* unit = ResourceManager::Get().GetUnitByID(definition.unitID);
        const auto sprite = unit ? unit->sprite.Get() : nullptr;
        // An empty sprite replaces the cloned one when the unit or its picture is missing, so the
        // cell can't show the template's image as if it were the card's.
        image->sprite = sprite ? *sprite : engine::Sprite{};
    }
    if (auto* level = ChildComponent<engine::Label>(cell, "Level")) level->text = std::to_string(card.level);
    if (auto* count = ChildComponent<engine::Label>(cell, "Count")) {
        count->text = std::to_string(definition.spawnCount.Get(card.level, 0));
    }
}

}  // namespace

std::optional<int> SpawnPrice(const TPlayer& me, const ResourceItem* resSpawn) {
    if (resSpawn == nullptr || !me.game) return std::nullopt;
    return resSpawn->inUpgradeSPPrice.Get(static_cast<std::int32_t>(me.game->spawnCards), 0);
}

void Refresh(const View& view, const TPlayer* me, const ResourceItem* resSpawn) {
    const std::uint32_t spMoney = me && me->game ? me->game->spMoney : 0;
    if (auto* text = view.txtCardPoint.Get()) text->text = std::to_string(spMoney);
    const std::optional<int> price = me ? SpawnPrice(*me, resSpawn) : std::nullopt;
    if (auto* text = view.txtSpawnCard.Get()) text->text = price ? "CP " + std::to_string(*price) : "";
    if (auto* button = view.btSpawnCard.Get()) {
        // Widening spMoney to 64 bits keeps the comparison signed. With 30 points a price of 40
        // turns the button off and 30 turns it on; no price gives false.
        button->interactable = price && (*price < 0 || std::int64_t{spMoney} >= *price);
    }
}

void OnRollCard(MatchEffects& effects, const std::function<void()>& resume) {
    // The roll request goes out before the match is told to run on.
    effects.Send(Packet::Type::GameRollNewCard, GameRollNewCard{});
    if (resume) resume();
}

void UseSkill(MatchEffects& effects) {
    UnitShotSkill request;
    request.dataSkillID = 0;
    effects.Send(Packet::Type::UnitShotSkill, request);
}

void UseSpawnCard(MatchEffects& effects, int idx) {
    ::UseSpawnCard request;
    request.idx = idx;
    effects.Send(Packet::Type::UseSpawnCard, request);
}

void RefreshSpawnableCards(engine::SceneObject& holder, const std::vector<TItem>& spawnCards,
                           const std::function<void(int)>& onClick) {
    for (engine::SceneObject* child : holder.Children()) {
        if (child->ActiveSelf()) child->Destroy();
    }
    engine::SceneObject* source = CellTemplate(holder);
    if (source == nullptr) return;
    for (std::size_t i = 0; i < spawnCards.size(); ++i) {
        const TItem& card = spawnCards[i];
        const ResourceItem* definition = ResourceManager::Get().GetItemByID(card.dataID);
        // Skipping a card doesn't renumber the rest: if the second of three has no definition, the
        // two cells report 0 and 2.
        if (definition == nullptr) continue;
        engine::SceneObject& cell = engine::SceneObject::Clone(*source, &holder);
        cell.SetActive(true);
        FillCell(cell, card, *definition);
        auto* button = cell.GetComponent<engine::Button>();
        if (button == nullptr) button = &cell.AddComponent<engine::Button>();
        const int index = static_cast<int>(i);
        // The callback is captured by value because the click comes after this call has returned
        // and its reference may be gone.
        button->onClick.SetListener([onClick, index] {
            if (onClick) onClick(index);
        });
    }
}

}  // namespace SpawnControl
