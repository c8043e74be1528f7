#include "data/ResourceManager.h"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityResources.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "data/ItemIDs.h"
#include "data/ParsedRecords.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Log.h"
#include "engine/ParallelBlocks.h"
#include "engine/Resources.h"

namespace {

// One record as built, before it is stored: the record or what went wrong,
// and the lines its building logged, held so that records built on other
// threads still log in document order when they are stored.
template <class Record>
struct BuiltRecord {
    std::int32_t key = 0;
    std::unique_ptr<Record> record;
    // Of a bad record: the error, its id as written, and its line where the
    // reader knew it (else 0, and it is counted when the report is made).
    std::string fault;
    std::optional<std::string> id;
    long line = 0;
    std::exception_ptr failure;
    std::vector<engine::LogLine> lines;
};

// Builds the record and reads its id; safe on any thread.
template <class Record>
BuiltRecord<Record> BuildRecord(const SmartXmlNode& node) {
    BuiltRecord<Record> built;
    engine::LogHold hold;
    try {
        const std::optional<std::int32_t> key = node.id ? Utility::ParseInt32(*node.id) : std::nullopt;
        if (!key) throw DataFormatError("no numeric attribute ID");
        built.key = *key;
        built.record = std::make_unique<Record>(node);
    } catch (const DataFormatError& error) {
        built.fault = error.what();
        built.id = node.id;
        built.line = node.line;
    } catch (...) {
        built.failure = std::current_exception();
    }
    built.lines = hold.Take();
    return built;
}

// One definition file in three steps: read on the main thread (packs are
// read there only), parsed and its records built on any thread, then
// stored on the main thread, where the records' art may be loaded. A file
// the parse takes is read from the parsed tree, its records built on several
// threads; any other goes to the streaming reader, which judges every text
// and reports a fault after the records before it.
template <class Record>
class PreparedFile {
public:
    PreparedFile(std::string_view file, std::string_view root) : file_(file), root_(root) {
        engine::LogHold hold;
        text_ = Utility::LoadResource<std::string>(file);
        if (!text_) end_ = file_ + ": the file could not be loaded";
        lines_ = hold.Take();
    }

    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;

    // Parses the text and starts building its records, which a parsed text
    // has built on threads of its own meanwhile.
    void Start() {
        if (!text_) return;
        engine::LogHold hold;
        if (!StartParsed(root_)) BuildStreamed(root_);
        for (engine::LogLine& line : hold.Take()) lines_.push_back(std::move(line));
    }

    // Starts, then waits until every record is built.
    void Build() {
        Start();
        if (blocks_) blocks_->WaitAll();
    }

    // Stores the records in document order under their ids, replacing
    // records of the same id, each once it is built, and logs the count;
    // raises DataLoadError for a file that could not be loaded whole, after
    // the records before the fault.
    void StoreInto(RecordStore<Record>& store, std::string_view kind) {
        engine::LogHold::Write(lines_);
        if (blocks_) {
            blocks_->TakeInOrder([&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) Store(store, i);
            });
        } else {
            for (std::size_t i = 0; i < built_.size(); ++i) Store(store, i);
        }
        if (!end_.empty()) throw DataLoadError(end_);
        engine::Log::Info("Loaded " + std::to_string(store.size()) + " " + std::string(kind) + ".");
    }

private:
    bool StartParsed(std::string_view root) {
        if (!parsed_.Parse(*text_, root)) return false;
        // Records do not depend on one another: those of a large file are
        // built on several threads, a block of them at a time.
        constexpr std::size_t kRecordsPerBlock = 64;
        built_.resize(parsed_.size());
        blocks_.emplace(parsed_.size(), kRecordsPerBlock, [this](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) built_[i] = BuildRecord<Record>(SmartXmlNode(parsed_.Record(i), 0));
        });
        return true;
    }

    void BuildStreamed(std::string_view root) {
        // The record in reading counts: a fault inside it comes after it.
        std::size_t number = 0;
        try {
            XmlStreamReader reader(*text_);
            bool inRoot = false;
            while (reader.Read()) {
                if (reader.nodeType() != XmlStreamReader::NodeType::Element) continue;
                if (!inRoot) {
                    inRoot = reader.name() == root;
                    continue;
                }
                ++number;
                built_.push_back(BuildRecord<Record>(SmartXmlNode(reader)));
                // A bad record ends the file.
                if (!built_.back().record) return;
            }
        } catch (const DataFormatError& error) {
            end_ = file_ + ": after " + std::to_string(number) + " records: " + error.what();
        }
    }

    // Writes what the record's building logged, then stores it and warms
    // its art, or raises for a bad one with its place in the file.
    void Store(RecordStore<Record>& store, std::size_t index) {
        BuiltRecord<Record>& built = built_[index];
        engine::LogHold::Write(built.lines);
        if (built.failure) std::rethrow_exception(built.failure);
        if (!built.record) {
            const long line = built.line > 0 ? built.line : parsed_.LineOf(index);
            throw DataLoadError(file_ + ": record " + std::to_string(index + 1) + " (line " + std::to_string(line) +
                                ", ID " + (built.id ? "\"" + *built.id + "\"" : "missing") + "): " + built.fault);
        }
        const Record& record = *built.record;
        store.Store(built.key, std::move(built.record));
        if constexpr (requires { record.WarmArt(); }) record.WarmArt();
    }

    std::string file_;
    std::string_view root_;
    std::optional<std::string> text_;
    ParsedRecords parsed_;
    std::vector<BuiltRecord<Record>> built_;
    // What ends the file after the records built, "" for nothing.
    std::string end_;
    // What the reading and the building logged beside the records.
    std::vector<engine::LogLine> lines_;
    // Last, so that its threads end before what they build into goes.
    std::optional<engine::ParallelBlocks> blocks_;
};

}  // namespace

ResourceManager& ResourceManager::Get() {
    static ResourceManager manager;
    return manager;
}

// The five files of one load, from their reading to their storing.
struct ResourceManager::LoadFiles {
    PreparedFile<ResourceUnit> units{"Units.xml", "Units"};
    PreparedFile<ResourceItem> items{"Items.xml", "Items"};
    PreparedFile<ResourceMap> maps{"Maps.xml", "Maps"};
    PreparedFile<ResourceBuff> buffs{"Buffs.xml", "Buffs"};
    PreparedFile<ResourceAchievement> achievements{"Achievements.xml", "Achievements"};
};

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager() { WaitForRelease(); }

void ResourceManager::WaitForRelease() {
    if (released_.valid()) released_.get();
}

void ResourceManager::Release(std::unique_ptr<LoadFiles> files) {
    // The parsed texts and what was built of them run to several times the
    // files' size: they are freed beside whatever comes after the load.
    try {
        released_ = std::async(std::launch::async, [files = std::move(files)]() mutable { files.reset(); });
    } catch (const std::system_error&) {
        // No thread to be had: the caller frees them.
    }
}

void ResourceManager::Reload() {
    WaitForRelease();
    // Cards look for their art while they are stored: each folder is listed once.
    const engine::Resources::FolderIndex folders;
    auto files = std::make_unique<LoadFiles>();
    struct ReleaseAtEnd {
        ResourceManager& manager;
        std::unique_ptr<LoadFiles>& files;
        ~ReleaseAtEnd() { manager.Release(std::move(files)); }
    } releaseAtEnd{*this, files};
    // The items are most of the data: the other files are built beside them.
    // Every file is built, and they are stored in order, so that the
    // outcome is that of loading one after another.
    std::future<void> others = std::async(std::launch::async | std::launch::deferred, [&files] {
        files->units.Build();
        files->maps.Build();
        files->buffs.Build();
        files->achievements.Build();
    });
    // The items are stored as their records are built.
    files->items.Start();
    others.get();
    try {
        files->units.StoreInto(units, "units");
        try {
            files->items.StoreInto(items, "items");
        } catch (const DataLoadError&) {
            // The records stored before the fault may have replaced the one
            // resSpawn points at.
            resSpawn = items.Find(ItemIDs::SPAWN_CARD);
            throw;
        }
        resSpawn = items.Find(ItemIDs::SPAWN_CARD);
        files->maps.StoreInto(maps, "maps");
        files->buffs.StoreInto(buffs, "buffs");
    } catch (const DataLoadError& error) {
        engine::Log::Error(std::string("ResourceManager: ") + error.what());
        throw;
    }
    try {
        files->achievements.StoreInto(achievements, "achievements");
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
