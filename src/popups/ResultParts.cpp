/*
 * Holds what the end-of-match screens have in common: the installed hooks, the best-card marker,
 * the reward row and the Game_End report. DeckCells fills the two parallel lists that
 * PlaceBestMarker takes, and FindStat supplies the damage of each card in them. The hooks are one
 * shared value that Install replaces as a whole; a hook left empty makes its call do nothing or
 * answer false.
 */
#include "popups/ResultParts.h"

#include <utility>

#include "app/UtilitySceneGraph.h"
#include "data/ResourceItem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "popups/MatchResultHooks.h"
#include "popups/Panel_Deck.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "ui/Cell_Card.h"

namespace {

// Built on first use, so Install also works when it is called during the static initialisation of
// another source file.
MatchResultHooks& Hooks() {
    static MatchResultHooks hooks;
    return hooks;
}

}  // namespace

void MatchResultHooks::Install(MatchResultHooks hooks) { Hooks() = std::move(hooks); }

bool MatchResultHooks::InMatchTutorialAvailable() {
    return Hooks().inMatchTutorialAvailable && Hooks().inMatchTutorialAvailable();
}

void MatchResultHooks::PlayResultSound(Sound sound) {
    if (Hooks().playResultSound) Hooks().playResultSound(sound);
}

namespace result_parts {

const TPlayerGameStat* FindStat(const TPlayer* player, int dataID) {
    if (player == nullptr || !player->game) return nullptr;
    for (const TPlayerGameStat& stat : player->game->stats) {
        if (stat.card && stat.card->dataID == dataID) return &stat;
    }
    return nullptr;
}

void PlaceBestMarker(engine::SceneObject* marker, const std::vector<engine::SceneObject*>& cells,
                     const std::vector<const TItem*>& cards, const TPlayer* statsOf) {
    // The marker glows behind the deck: over the cards it would wash out
    // their pictures and level labels.
    if (marker) marker->SetAsFirstSibling();
    int best = 0;
    // An empty place or a card without statistics is passed over. Damages of 300, 500 and 500
    // leave the marker on the second cell, as only a strictly higher total moves it; starting from
    // 0 keeps it off cards that dealt nothing.
    for (std::size_t i = 0; i < cells.size() && i < cards.size(); ++i) {
        const TPlayerGameStat* stat = cards[i] ? FindStat(statsOf, cards[i]->dataID) : nullptr;
        if (stat == nullptr || stat->totalDamage <= best) continue;
        best = stat->totalDamage;
        if (marker && cells[i]) marker->Transform().SetPosition(cells[i]->Transform().Position());
    }
}

void DeckCells(const Panel_Deck& deck, std::vector<engine::SceneObject*>& cells, std::vector<const TItem*>& cards) {
    cells.clear();
    cards.clear();
    for (const engine::Handle<Cell_Card>& cell : deck.cards) {
        // An empty cell goes into both lists as null, so that one index means the same place in
        // each.
        cells.push_back(cell ? &cell->Owner() : nullptr);
        cards.push_back(cell ? cell->titem() : nullptr);
    }
}

void MakeCardsTappable(Panel_Deck& deck) {
    for (const engine::Handle<Cell_Card>& cell : deck.cards) {
        if (cell && cell->bt) cell->bt->interactable = true;
    }
}

void FillRewardRow(engine::SceneObject* cellTemplate, const std::vector<const TItem*>& rewards, bool anyReward) {
    if (cellTemplate == nullptr) return;
    for (const TItem* reward : rewards) {
        engine::SceneObject& cell = Utility::Clone(*cellTemplate, true);
        if (auto* icon = Utility::Get<engine::Image>(cell, "Icon")) {
            const ResourceItem* definition = ResourceItem::Get(reward->dataID);
            const auto sprite = definition ? definition->sprite.Get() : nullptr;
            // The empty sprite replaces the one copied from the template, which would otherwise
            // pass for the reward's picture.
            icon->sprite = sprite ? *sprite : engine::Sprite{};
        }
        if (auto* count = Utility::Get<engine::Label>(cell, "Count")) count->text = std::to_string(reward->count);
    }
    // The flag decides and not the list, so the row can be shown without a single reward cell.
    if (engine::SceneObject* row = cellTemplate->Parent()) row->SetActive(anyReward);
}

bool IsWin(const Room& room) {
    const Room::PlayerPtr& me = room.myTRoomPlayer();
    // Team tags are compared as bits: with winners 6, team 2 gives 6 & 2 = 2, a win, and team 1
    // gives 0. Without a player or match data the team is 0, which matches no winner.
    const std::uint32_t team = me && me->game ? me->game->team : 0;
    return (room.troom.winnerTeamTag & team) != 0;
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

PlatformManager::Parameters GameEndParameters(const Room& room) {
    const Room::PlayerPtr other = room.otherTRoomPlayer();
    const Room::PlayerPtr& me = room.myTRoomPlayer();
    const TPlayerPublic* otherPublic = other ? other->public_.get() : nullptr;
    const TPlayerPublic* myPublic = me ? me->public_.get() : nullptr;
    PlatformManager::Parameters parameters{{"Mode", std::to_string(room.mode)}};
    if (RoomMode::isCooperative(room.troom.mode) || RoomMode::isSingle(room.troom.mode)) {
        // One less than the room's wave counter is reported: wave 8 is sent as 7.
        parameters.emplace_back("Wave", std::to_string(room.troom.wave - 1));
    } else {
        parameters.emplace_back("IsWin", BoolText(IsWin(room)));
    }
    // The keys name the sides the other way round; the values stay as the
    // reports have always had them: the other player's, then our own.
    parameters.emplace_back("IsBot", BoolText(otherPublic && otherPublic->isBot));
    parameters.emplace_back("PlayerRank", std::to_string(otherPublic ? otherPublic->rankEXP : 0));
    parameters.emplace_back("OtherRank", std::to_string(myPublic ? myPublic->rankEXP : 0));
    return parameters;
}

void LogGameEnd(const Room& room) { PlatformManager::Get().LogEvent("Game_End", GameEndParameters(room)); }

}  // namespace result_parts
