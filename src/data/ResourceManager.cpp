#include "data/ResourceManager.h"

#include <chrono>
#include <optional>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityResources.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "data/ItemIDs.h"
#include "data/RecordDocument.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

// The place of a record in its file, for the report of a bad one.
std::string Describe(std::size_t number, const SmartXmlNode& node) {
    return "record " + std::to_string(number) + " (line " + std::to_string(node.line) + ", ID " +
           (node.id ? "\"" + *node.id + "\"" : "missing") + ")";
}

// Builds the record and stores it under its id.
template <class Record>
void StoreRecord(RecordStore<Record>& store, std::string_view file, std::size_t number, const SmartXmlNode& node) {
    try {
        const std::optional<std::int32_t> key = node.id ? Utility::ParseInt32(*node.id) : std::nullopt;
        if (!key) throw DataFormatError("no numeric attribute ID");
        store.Store(*key, std::make_unique<Record>(node));
    } catch (const DataFormatError& error) {
        throw DataLoadError(std::string(file) + ": " + Describe(number, node) + ": " + error.what());
    }
}

// Reads every record of `text` below its first element named `root` into
// the store through the streaming reader, which judges every text and
// reports a fault after storing the records before it.
template <class Record>
void LoadStreamed(RecordStore<Record>& store, std::string_view file, std::string_view root, const std::string& text) {
    std::size_t number = 0;
    try {
        XmlStreamReader reader(text);
        bool inRoot = false;
        while (reader.Read()) {
            if (reader.nodeType() != XmlStreamReader::NodeType::Element) continue;
            if (!inRoot) {
                inRoot = reader.name() == root;
                continue;
            }
            ++number;
            const SmartXmlNode node(reader);
            StoreRecord(store, file, number, node);
        }
    } catch (const DataFormatError& error) {
        throw DataLoadError(std::string(file) + ": after " + std::to_string(number) + " records: " + error.what());
    }
}

// The same from the whole text parsed in place, several times faster;
// false, with nothing stored, for a text the streaming reader must judge.
template <class Record>
bool LoadParsed(RecordStore<Record>& store, std::string_view file, std::string_view root, RecordDocument& document,
                std::string& text) {
    if (!document.Parse(text)) return false;
    std::size_t number = 0;
    for (pugi::xml_node record = document.FirstRecord(root); record; record = document.NextRecord(record)) {
        const SmartXmlNode node(record.internal_object(), document.LineOf(record));
        StoreRecord(store, file, ++number, node);
    }
    return true;
}

std::string ReadDefinitionFile(std::string_view file) {
    std::optional<std::string> text = Utility::LoadResource<std::string>(file);
    if (!text) throw DataLoadError(std::string(file) + ": the file could not be loaded");
    return std::move(*text);
}

template <class Record>
void LoadFile(RecordStore<Record>& store, std::string_view file, std::string_view root, std::string_view kind) {
    std::string text = ReadDefinitionFile(file);
    RecordDocument document;
    if (!LoadParsed(store, file, root, document, text)) {
        // A text refused once parsed was changed by the parse: the streaming
        // reader judges the file as it is stored.
        if (document.TextChanged()) text = ReadDefinitionFile(file);
        LoadStreamed(store, file, root, text);
    }
    engine::Log::Info("Loaded " + std::to_string(store.size()) + " " + std::string(kind) + ".");
}

}  // namespace

ResourceManager& ResourceManager::Get() {
    static ResourceManager manager;
    return manager;
}

void ResourceManager::Reload() {
    // Cards look for their art while they load: each folder is listed once.
    const engine::Resources::FolderIndex folders;
    try {
        LoadFile(units, "Units.xml", "Units", "units");
        try {
            LoadFile(items, "Items.xml", "Items", "items");
        } catch (const DataLoadError&) {
            // The records stored before the fault may have replaced the one
            // resSpawn points at.
            resSpawn = items.Find(ItemIDs::SPAWN_CARD);
            throw;
        }
        resSpawn = items.Find(ItemIDs::SPAWN_CARD);
        LoadFile(maps, "Maps.xml", "Maps", "maps");
        LoadFile(buffs, "Buffs.xml", "Buffs", "buffs");
    } catch (const DataLoadError& error) {
        engine::Log::Error(std::string("ResourceManager: ") + error.what());
        throw;
    }
    try {
        LoadFile(achievements, "Achievements.xml", "Achievements", "achievements");
    } catch (const DataLoadError& error) {
        engine::Log::Warning(std::string("ResourceManager: ") + error.what());
    }
}

const ResourceItem* ResourceManager::Current(ResourceItem::Type type) const {
    const auto now = std::chrono::system_clock::now();
    const ResourceItem* current = nullptr;
    for (const ResourceItem& item : items) {
        if (item.type != type || !item.visible || !item.untilAt || *item.untilAt <= now) continue;
        if (!current || item.id < current->id) current = &item;
    }
    return current;
}

const ResourceItem* ResourceManager::resLastSeason() const { return Current(ResourceItem::Type::RANK_SEASON); }

const ResourceItem* ResourceManager::resSeasonPass() const { return Current(ResourceItem::Type::SEASON_PASS); }
