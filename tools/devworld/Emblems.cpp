/*
 * Sets the emblem a player record wears when a use names a bag item that the catalogue types as an
 * emblem. The record is edited in place and saving is left to the caller; a result of none means
 * no emblem was set.
 */
#include "devworld/Emblems.h"

#include "net/schema/StatusCode.h"

#include <cstdint>

namespace devworld {
namespace {

bool IsEmblem(const ResourceItem* item) { return item != nullptr && item->type == ResourceItem::Type::EMBLEM; }

}  // namespace

std::optional<UseCashItem::Result> WearEmblem(nlohmann::json& record, const UseCashItem& use,
                                              const devmatch::ItemCatalogue& items) {
    if (!record.contains("items") || !record["items"].is_array()) return std::nullopt;
    for (const nlohmann::json& owned : record["items"]) {
        // The use carries the bag item's own id, while the record stores the definition's data id.
        if (!owned.is_object() || owned.value("id", std::int64_t{0}) != use.itemID) continue;
        const std::int32_t dataID = owned.value("dataID", 0);
        if (!IsEmblem(items.Find(dataID))) return std::nullopt;
        record["emblem"] = dataID;
        UseCashItem::Result result;
        result.status = StatusCode::SUCCESS;
        return result;
    }
    return std::nullopt;
}

}  // namespace devworld
