#include "data/ResourceManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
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
    // The record's place in the file, from 0.
    std::size_t index = 0;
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
BuiltRecord<Record> BuildRecord(const SmartXmlNode& node, std::size_t index) {
    BuiltRecord<Record> built;
    built.index = index;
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

// A record built takes many times the bytes of a short record's text, so
// what a file may build is bounded by its size: the shipped records take
// less than their text, and a file of millions of bare records, which a
// small pack holds, is refused before it is built. The free allowance
// keeps small files of short records, tests' among them, out of the count.
constexpr std::size_t kBuiltBytesPerTextByte = 8;
constexpr std::size_t kFreeBuiltBytes = std::size_t{4} << 20;

template <class Record>
std::optional<std::string> OverBudget(std::size_t records, std::size_t textBytes) {
    const std::size_t bytes = records * sizeof(Record);
    const std::size_t allowed = kBuiltBytesPerTextByte * textBytes + kFreeBuiltBytes;
    if (bytes <= allowed) return std::nullopt;
    return std::to_string(records) + " records of distinct ids would take " + std::to_string(bytes) +
           " bytes built, more than the " + std::to_string(allowed) + " a file of its size may";
}

std::optional<std::int32_t> IdOf(pugi::xml_node_struct* record) {
    for (pugi::xml_attribute attribute = pugi::xml_node(record).first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::string_view(attribute.name()) == "ID") return Utility::ParseInt32(attribute.value());
    }
    return std::nullopt;
}

// The records worth building, in the order their ids first come: a record
// stored again under an id takes the first one's place with the last one's
// content, so only the last of an id is built, in the first one's place.
// A record without a numeric id is kept where it is, to be refused.
std::vector<std::size_t> LastOfEachId(const ParsedRecords& parsed) {
    // Sorted by id, each id's records stand together in file order: the
    // first gives the place, the last the record. Two vectors, whatever the
    // count, keep this far below the cost of building.
    struct Keyed {
        std::int32_t key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(parsed.size());
    struct Placed {
        std::size_t place;
        std::size_t index;
    };
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (const std::optional<std::int32_t> key = IdOf(parsed.Record(i))) {
            keyed.push_back({*key, i});
        } else {
            placed.push_back({i, i});
        }
    }
    const auto byKey = [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; };
    // Files written in id order, as the shipped ones are, need no sort.
    const bool rising = std::adjacent_find(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                            return a.key >= b.key;
                        }) == keyed.end();
    if (rising && placed.empty()) {
        std::vector<std::size_t> plan(parsed.size());
        for (std::size_t i = 0; i < plan.size(); ++i) plan[i] = i;
        return plan;
    }
    if (!rising) std::sort(keyed.begin(), keyed.end(), byKey);
    for (std::size_t first = 0; first < keyed.size();) {
        std::size_t last = first;
        while (last + 1 < keyed.size() && keyed[last + 1].key == keyed[first].key) ++last;
        placed.push_back({keyed[first].index, keyed[last].index});
        first = last + 1;
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.place < b.place; });
    std::vector<std::size_t> plan;
    plan.reserve(placed.size());
    for (const Placed& each : placed) plan.push_back(each.index);
    return plan;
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
        plan_ = LastOfEachId(parsed_);
        if (const auto over = OverBudget<Record>(plan_.size(), text_->size())) {
            end_ = file_ + ": " + *over;
            return true;
        }
        // Records do not depend on one another: those of a large file are
        // built on several threads, a block of them at a time.
        constexpr std::size_t kRecordsPerBlock = 64;
        built_.resize(plan_.size());
        blocks_.emplace(plan_.size(), kRecordsPerBlock, [this](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                built_[i] = BuildRecord<Record>(SmartXmlNode(parsed_.Record(plan_[i]), 0), plan_[i]);
            }
        });
        return true;
    }

    void BuildStreamed(std::string_view root) {
        // The record in reading counts: a fault inside it comes after it.
        std::size_t number = 0;
        // Where each id's record is held: a later one of the id replaces it there.
        std::unordered_map<std::int32_t, std::size_t> slotOf;
        try {
            XmlStreamReader reader(*text_);
            bool inRoot = false;
            while (reader.Read()) {
                if (reader.nodeType() != XmlStreamReader::NodeType::Element) continue;
                if (!inRoot) {
                    inRoot = reader.name() == root;
                    continue;
                }
                BuiltRecord<Record> built = BuildRecord<Record>(SmartXmlNode(reader), number++);
                // A bad record ends the file.
                if (!built.record) {
                    built_.push_back(std::move(built));
                    return;
                }
                const auto [slot, added] = slotOf.try_emplace(built.key, built_.size());
                if (!added) {
                    built_[slot->second] = std::move(built);
                    continue;
                }
                built_.push_back(std::move(built));
                if (const auto over = OverBudget<Record>(built_.size(), text_->size())) {
                    built_.clear();
                    end_ = file_ + ": " + *over;
                    return;
                }
            }
        } catch (const DataFormatError& error) {
            end_ = file_ + ": after " + std::to_string(number) + " records: " + error.what();
        }
    }

    // Writes what the record's building logged, then stores it and warms
    // its art, or raises for a bad one with its place in the file.
    void Store(RecordStore<Record>& store, std::size_t slot) {
        BuiltRecord<Record>& built = built_[slot];
        engine::LogHold::Write(built.lines);
        if (built.failure) std::rethrow_exception(built.failure);
        if (!built.record) {
            const std::size_t index = built.index;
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
    // The parsed records built, by their place in the file.
    std::vector<std::size_t> plan_;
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
