/*
 * Makes an owned hero the record's hero and answers with the changed player, then the result. The
 * search and the change both run inside PlayerStore::Update, under the store's lock, so the bag
 * cannot change between them.
 */
#include "devworld/Heroes.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "devmatch/ItemCatalogue.h"
#include "devworld/PlayerStore.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

namespace devworld {

std::optional<std::vector<Packet>> EquipHero(PlayerStore& store, const devmatch::ItemCatalogue& items,
                                             const std::string& snsID, const Packet& request, const UseCashItem& use) {
    // Update returns a player even when the lambda changes nothing, so this flag is what tells a
    // hero from any other item.
    bool hero = false;
    std::optional<TPlayer> player = store.Update(snsID, [&](nlohmann::json& record) {
        if (!record.contains("items") || !record["items"].is_array()) return;
        for (const nlohmann::json& owned : record["items"]) {
            if (!owned.is_object() || owned.value("id", std::int64_t{0}) != use.itemID) continue;
            const int dataID = owned.value("dataID", 0);
            const ResourceItem* definition = items.Find(dataID);
            // The first bag item with the id settles the matter: an unknown definition or another
            // type ends the search with the hero unchanged.
            if (definition == nullptr || definition->type != ResourceItem::Type::AVATAR) return;
            record["hero"] = dataID;
            hero = true;
            return;
        }
    });
    if (!hero || !player) return std::nullopt;
    std::vector<Packet> answer;
    PlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>(std::move(*player));
    Packet push;
    push.type = Packet::Type::PlayerUpdated;
    Utility::AppendValue(push, updated);
    answer.push_back(std::move(push));
    UseCashItem::Result result;
    result.status = StatusCode::SUCCESS;
    Packet reply;
    // Only the reply echoes the request's id; the push before it sets none.
    reply.id = request.id;
    reply.type = Packet::Type::UseCashItemResult;
    Utility::AppendValue(reply, result);
    answer.push_back(std::move(reply));
    return answer;
}

}  // namespace devworld
