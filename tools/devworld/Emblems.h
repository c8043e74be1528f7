#pragma once

#include "devmatch/ItemCatalogue.h"
#include "net/schema/WireMessages.h"

#include <optional>

#include <nlohmann/json.hpp>

namespace devworld {

// The emblem a record wears is its "emblem", a data id; emblems are bag
// items, bought in the shop like any other. A UseCashItem that names an owned emblem bag item wears that emblem and
// succeeds; none when the item named is no emblem of the bag (another use).
std::optional<UseCashItem::Result> WearEmblem(nlohmann::json& record, const UseCashItem& use,
                                              const devmatch::ItemCatalogue& items);

}  // namespace devworld
