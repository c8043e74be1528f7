#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "net/schema/WireMessages.h"

class MatchEffects;
class ResourceItem;

namespace engine {
class Button;
class Label;
class SceneObject;
}  // namespace engine

// The player's spending of card points: the spawn control with its price,
// the spawnable cards of the limited single mode, and the requests behind
// them and the hero-skill control. The server decides every outcome; these
// only send and draw. Main thread only.
namespace SpawnControl {

// The spawn control's scene objects; each may be absent.
struct View {
    engine::Handle<engine::Label> txtCardPoint;
    engine::Handle<engine::Label> txtSpawnCard;
    engine::Handle<engine::Button> btSpawnCard;
};

// The price of the next spawn for the player: the spawn item's in-match
// upgrade price at the number of spawns so far. None without a spawn
// definition or without the player's match record.
std::optional<int> SpawnPrice(const TPlayer& me, const ResourceItem* resSpawn);

// Draws the player's card points, the price as "CP {price}" and whether the
// control can be pressed: enough card points, or a negative price. Without a
// spawn definition (or a player) the control is off: no price, not pressable.
void Refresh(const View& view, const TPlayer* me, const ResourceItem* resSpawn);

// The spawn control: a new card, and the match goes on if a tip paused it
// (`resume` sends that; the in-match tips keep their own state of it).
void OnRollCard(MatchEffects& effects, const std::function<void()>& resume);
// The hero-skill control: asks the server to cast the hero's skill.
void UseSkill(MatchEffects& effects);
// Spawns the card at `idx` of the room's spawnable cards.
void UseSpawnCard(MatchEffects& effects, int idx);

// Rebuilds the spawnable-card cells under `holder` from the room's list: the
// inactive template stays, the other children go, and every card with a
// definition gets a cell whose click spawns it by its place in the list.
void RefreshSpawnableCards(engine::SceneObject& holder, const std::vector<TItem>& spawnCards,
                           const std::function<void(int)>& onClick);

}  // namespace SpawnControl
