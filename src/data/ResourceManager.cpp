#include "data/ResourceManager.h"

#include <chrono>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityResources.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "data/ItemIDs.h"
#include "data/RecordDocument.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Log.h"
#include "engine/Parallel.h"
#include "engine/Resources.h"

namespace {

// The place of a record in its file, for the report of a bad one.
std::string Describe(std::size_t number, const SmartXmlNode& node) {
    return "record " + std::to_string(number) + " (line " + std::to_string(node.line) + ", ID " +
           (node.id ? "\"" + *node.id + "\"" : "missing") + ")";
}

// One record as built, before it is stored: the record or what went wrong,
// and the lines its building logged, held so that records built on several
// threads still log in document order.
template <class Record>
struct BuiltRecord {
    std::int32_t key = 0;
    std::unique_ptr<Record> record;
    // The place and the error of a bad record.
    std::string fault;
    std::exception_ptr failure;
    std::vector<engine::LogLine> lines;
};

// Builds the record and reads its id; safe on any thread.
template <class Record>
BuiltRecord<Record> BuildRecord(std::size_t number, const SmartXmlNode& node) {
    BuiltRecord<Record> built;
    engine::LogHold hold;
    try {
        const std::optional<std::int32_t> key = node.id ? Utility::ParseInt32(*node.id) : std::nullopt;
        if (!key) throw DataFormatError("no numeric attribute ID");
        built.key = *key;
        built.record = std::make_unique<Record>(node);
    } catch (const DataFormatError& error) {
        built.fault = Describe(number, node) + ": " + error.what();
    } catch (...) {
        built.failure = std::current_exception();
    }
    built.lines = hold.Take();
    return built;
}

// Writes what the record's building logged, then stores it under its id and
// warms its art, or raises for a bad one; on the main thread.
template <class Record>
void StoreBuilt(RecordStore<Record>& store, std::string_view file, BuiltRecord<Record>&& built) {
    engine::LogHold::Write(built.lines);
    if (built.failure) std::rethrow_exception(built.failure);
    if (!built.record) throw DataLoadError(std::string(file) + ": " + built.fault);
    const Record& record = *built.record;
    store.Store(built.key, std::move(built.record));
    if constexpr (requires { record.WarmArt(); }) record.WarmArt();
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
            StoreBuilt(store, file, BuildRecord<Record>(number, node));
        }
    } catch (const DataFormatError& error) {
        throw DataLoadError(std::string(file) + ": after " + std::to_string(number) + " records: " + error.what());
    }
}

// The same from the whole parsed text, several times faster; false, with
// nothing stored, for a text the streaming reader must judge.
template <class Record>
bool LoadParsed(RecordStore<Record>& store, std::string_view file, std::string_view root, const std::string& text) {
    RecordDocument document;
    if (!document.Parse(text)) return false;
    std::vector<std::pair<pugi::xml_node_struct*, long>> records;
    for (pugi::xml_node record = document.FirstRecord(root); record; record = document.NextRecord(record)) {
        records.emplace_back(record.internal_object(), document.LineOf(record));
    }
    // Records do not depend on one another: those of a large file are built
    // on several threads, each block of them in a go, and stored in order.
    constexpr std::size_t kRecordsPerBlock = 64;
    std::vector<BuiltRecord<Record>> built(records.size());
    engine::ParallelFor(records.size(), kRecordsPerBlock, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const SmartXmlNode node(records[i].first, records[i].second);
            built[i] = BuildRecord<Record>(i + 1, node);
        }
    });
    for (BuiltRecord<Record>& record : built) StoreBuilt(store, file, std::move(record));
    return true;
}

template <class Record>
void LoadFile(RecordStore<Record>& store, std::string_view file, std::string_view root, std::string_view kind) {
    const std::optional<std::string> text = Utility::LoadResource<std::string>(file);
    if (!text) throw DataLoadError(std::string(file) + ": the file could not be loaded");
    if (!LoadParsed(store, file, root, *text)) LoadStreamed(store, file, root, *text);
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
