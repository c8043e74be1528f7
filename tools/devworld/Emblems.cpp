#include "devworld/Emblems.h"

#include "devworld/PlayerStore.h"
#include "net/schema/StatusCode.h"

#include <array>
#include <cstdint>

namespace devworld {
namespace {

constexpr std::array<std::int32_t, 2> kStarterEmblems = {11000, 11001};

bool IsEmblem(const ResourceItem* item) { return item != nullptr && item->type == ResourceItem::Type::EMBLEM; }

}  // namespace

void GiveStarterEmblems(nlohmann::json& record, const devmatch::ItemCatalogue& items) {
    for (const std::int32_t id : kStarterEmblems) {
        if (!IsEmblem(items.Find(id)) || PlayerStore::BagItem(record, id) != nullptr) continue;
        PlayerStore::AddTo(record, id, 1);
        if (record.value("emblem", 0) == 0) record["emblem"] = id;
    }
}

std::optional<UseCashItem::Result> WearEmblem(nlohmann::json& record, const UseCashItem& use,
                                              const devmatch::ItemCatalogue& items) {
    if (!record.contains("items") || !record["items"].is_array()) return std::nullopt;
    for (const nlohmann::json& owned : record["items"]) {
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
