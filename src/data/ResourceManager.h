#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/RecordStore.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"

// A definition file that could not be loaded whole: its message names the
// file and, for a bad record, the record's place and id.
class DataLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game's definitions by id: units, items, maps, buffs and achievements.
class ResourceManager {
public:
    static ResourceManager& Get();

    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Loads "Units.xml", "Items.xml", "Maps.xml", "Buffs.xml" and
    // "Achievements.xml" in that order into the stores, replacing records of
    // the same id and keeping the others. The first four raise DataLoadError
    // for a file that cannot be loaded whole (missing, not well-formed, a
    // record without a numeric "ID" or that fails to build), leaving the
    // records stored so far and storing nothing of the later files; a
    // failing achievements file is only logged. The files are read and
    // their records built at once, on several threads, and stored in order
    // on the calling thread, which must be the main thread.
    void Reload();
    // Returns once what the last load parsed and built, which is freed on a
    // thread of its own while the caller goes on, is gone: for measurements
    // of the memory the records keep.
    void WaitForRelease();

    const ResourceUnit* GetUnitByID(std::int32_t id) const { return units.Find(id); }
    const ResourceItem* GetItemByID(std::int32_t id) const { return items.Find(id); }
    const ResourceMap* GetMapByID(std::int32_t id) const { return maps.Find(id); }
    const ResourceBuff* GetBuffByID(std::int32_t id) const { return buffs.Find(id); }
    // None for a negative id, without looking.
    const ResourceAchievement* GetAchievementByID(std::int32_t id) const {
        return id < 0 ? nullptr : achievements.Find(id);
    }

    // The current rank season: of the visible RANK_SEASON items whose
    // untilAt lies after now, the one with the lowest id; none without one.
    const ResourceItem* resLastSeason() const;
    // The same for the SEASON_PASS items.
    const ResourceItem* resSeasonPass() const;

    RecordStore<ResourceUnit> units;
    RecordStore<ResourceItem> items;
    RecordStore<ResourceMap> maps;
    RecordStore<ResourceBuff> buffs;
    RecordStore<ResourceAchievement> achievements;
    // The item SPAWN_CARD once the items are loaded.
    const ResourceItem* resSpawn = nullptr;

private:
    struct LoadFiles;

    const ResourceItem* Current(ResourceItem::Type type) const;
    void Release(std::unique_ptr<LoadFiles> files);

    // What the last load parsed and built, being freed on a thread of its own.
    std::future<void> released_;
};
