#pragma once

#include "devmatch/ItemCatalogue.h"
#include "net/schema/WireMessages.h"

#include <optional>

#include <nlohmann/json.hpp>

namespace devworld {

// The player's emblems in a record: "emblem" holds the data id worn, the
// bag the emblems owned. A record starts with the free emblems of the
// built-in data set, wearing the first; the emblem sold in the shop must be
// bought.
void GiveStarterEmblems(nlohmann::json& record, const devmatch::ItemCatalogue& items);

// A UseCashItem that names an owned emblem bag item wears that emblem and
// succeeds; none when the item named is no emblem of the bag (another use).
std::optional<UseCashItem::Result> WearEmblem(nlohmann::json& record, const UseCashItem& use,
                                              const devmatch::ItemCatalogue& items);

}  // namespace devworld
