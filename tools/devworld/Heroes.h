#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/schema/WireMessages.h"

namespace devmatch {
class ItemCatalogue;
}

namespace devworld {

class PlayerStore;

// The hero sheet's Equip and the cards page's carousel: a UseCashItem of a
// hero the player owns makes it the hero that carries the deck. The reply
// comes with the changed player. None when the used item is no hero of the
// player's, for the other uses to answer.
std::optional<std::vector<Packet>> EquipHero(PlayerStore& store, const devmatch::ItemCatalogue& items,
                                             const std::string& snsID, const Packet& request, const UseCashItem& use);

}  // namespace devworld
