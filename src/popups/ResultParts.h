#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"
#include "platform/PlatformManager.h"

class Panel_Deck;
class Room;

// The pieces the end-of-match screens share.
namespace result_parts {

// The first statistics entry of `player` for the card `dataID`, or null.
const TPlayerGameStat* FindStat(const TPlayer* player, int dataID);

// Moves `marker` onto the cell whose card dealt strictly the most damage by
// `statsOf`'s statistics; ties keep the earlier cell, and with no damage at
// all the marker stays where it was. The marker is drawn first of its
// siblings, behind the cards.
void PlaceBestMarker(engine::SceneObject* marker, const std::vector<engine::SceneObject*>& cells,
                     const std::vector<const TItem*>& cards, const TPlayer* statsOf);

// The card cells of a deck view as objects and their cards, in order.
void DeckCells(const Panel_Deck& deck, std::vector<engine::SceneObject*>& cells, std::vector<const TItem*>& cards);

// Makes the button of every card cell of the deck tappable.
void MakeCardsTappable(Panel_Deck& deck);

// Clones `cellTemplate` once per reward (its "Icon" the definition's sprite,
// its "Count" the count) and shows the reward row, its parent, exactly when
// `anyReward`.
void FillRewardRow(engine::SceneObject* cellTemplate, const std::vector<const TItem*>& rewards, bool anyReward);

// Whether the player's team is among the room's winners.
bool IsWin(const Room& room);

// "True" or "False".
std::string BoolText(bool value);

// Reports "Game_End": "Mode", then "Wave" (co-operative and single modes)
// or "IsWin", then "IsBot" and "PlayerRank" of the room's other player and
// "OtherRank", the player's own rank points. A room without another player
// reports "False" and 0 for it.
PlatformManager::Parameters GameEndParameters(const Room& room);
void LogGameEnd(const Room& room);

}  // namespace result_parts
