/*
 * Loads item records from an XML file into a map by id and answers lookups on it. FromFile does
 * the reading and converts the tables before handing the catalogue out; BuiltIn wraps it to share
 * one instance across the process. The queries return plain pointers to records the map owns, so
 * the catalogue, or a copy of it, must outlive them.
 */
#include "devmatch/ItemCatalogue.h"

#include "data/DataFormatError.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Log.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace devmatch {

namespace {

// The tables the servers read are converted now, while one thread owns the
// catalogue: a table's first read marks it as read.
void Warm(const ResourceItem& item) {
    for (const auto* table : {&item.param1, &item.param2, &item.param3}) table->Init();
    for (const auto* table : {&item.inUpgradeSPPrice, &item.outUpgradeCount, &item.outUpgradePrice}) table->Init();
}

}  // namespace

std::optional<ItemCatalogue> ItemCatalogue::FromFile(const std::filesystem::path& itemsFile) {
    std::ifstream in(itemsFile, std::ios::binary);
    if (!in) {
        engine::Log::Error("devmatch: cannot read " + itemsFile.string());
        return std::nullopt;
    }
    std::ostringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    ItemCatalogue catalogue;
    try {
        XmlStreamReader reader(text);
        int depth = 0;
        while (reader.Read()) {
            // Only the root's end should be seen here: SmartXmlNode has to use up a record's own
            // end tag, or depth would fall to 0 and the next record be skipped as a root.
            if (reader.nodeType() == XmlStreamReader::NodeType::EndElement) --depth;
            if (reader.nodeType() != XmlStreamReader::NodeType::Element) continue;
            if (depth == 0) {
                // The root element; its children are the records.
                if (!reader.isEmptyElement()) ++depth;
                continue;
            }
            auto item = std::make_shared<const ResourceItem>(SmartXmlNode(reader));
            Warm(*item);
            // A later record with the same id replaces the earlier one.
            catalogue.items_[item->id] = std::move(item);
        }
    } catch (const DataFormatError& error) {
        engine::Log::Error("devmatch: " + itemsFile.string() + " has a bad record: " + error.what());
        // The half-filled catalogue is dropped, so one bad record costs the whole file.
        return std::nullopt;
    }
    return catalogue;
}

std::shared_ptr<const ItemCatalogue> ItemCatalogue::BuiltIn() {
    static std::once_flag once;
    static std::shared_ptr<const ItemCatalogue> builtIn;
    std::call_once(once, [] {
        std::optional<ItemCatalogue> read = FromFile(DEV_MATCH_BUILT_IN_ITEMS);
        // A failed read is kept as an empty catalogue, so later calls do not try again.
        builtIn = std::make_shared<const ItemCatalogue>(read ? std::move(*read) : ItemCatalogue{});
    });
    return builtIn;
}

const ResourceItem* ItemCatalogue::Find(std::int32_t id) const {
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second.get();
}

const ResourceItem* ItemCatalogue::SeasonPass(std::chrono::system_clock::time_point now) const {
    // The map runs in rising id, so the first match can be returned at once. An item without an
    // end never matches, and one ending exactly at `now` is already over.
    for (const auto& [id, item] : items_) {
        if (item->type == ResourceItem::Type::SEASON_PASS && item->visible && item->untilAt && *item->untilAt > now) {
            return item.get();
        }
    }
    return nullptr;
}

const ResourceItem* ItemCatalogue::EndedSeason(std::chrono::system_clock::time_point now) const {
    const ResourceItem* ended = nullptr;
    for (const auto& [id, item] : items_) {
        if (item->type != ResourceItem::Type::RANK_SEASON || !item->visible || !item->untilAt || *item->untilAt > now) continue;
        // The strict comparison keeps the lower id when two seasons ended at the same moment.
        if (ended == nullptr || *item->untilAt > *ended->untilAt) ended = item.get();
    }
    return ended;
}

std::vector<const ResourceItem*> ItemCatalogue::OfType(ResourceItem::Type type) const {
    std::vector<const ResourceItem*> found;
    for (const auto& [id, item] : items_) {
        if (item->type == type) found.push_back(item.get());
    }
    return found;
}

}  // namespace devmatch
