#pragma once

#include "data/ResourceItem.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace devmatch {

// The item definitions the development servers price, grant and judge by,
// read from an items file ("Items.xml") with the client's own record
// reader. The servers keep a copy of their own rather than the client's
// shared definitions: in a test process the client reloads those from its
// packs on the main thread while the servers answer on their read threads.
// Read-only once made, so any thread may use it.
class ItemCatalogue {
public:
    // Every record of the file; none, with the reason logged, when the file
    // does not read or a record does not build.
    static std::optional<ItemCatalogue> FromFile(const std::filesystem::path& itemsFile);
    // The built-in data set of the source tree, read once; empty (and
    // logged) when it does not read.
    static std::shared_ptr<const ItemCatalogue> BuiltIn();

    const ResourceItem* Find(std::int32_t id) const;
    // The current season pass, as the client finds it: of the visible
    // SEASON_PASS items whose end lies after `now`, the one with the lowest id.
    const ResourceItem* SeasonPass(std::chrono::system_clock::time_point now) const;
    // The visible RANK_SEASON item that ended last by `now`; none before the first end.
    const ResourceItem* EndedSeason(std::chrono::system_clock::time_point now) const;
    // The definitions of that type, by id.
    std::vector<const ResourceItem*> OfType(ResourceItem::Type type) const;
    std::size_t size() const { return items_.size(); }

private:
    std::map<std::int32_t, std::shared_ptr<const ResourceItem>> items_;
};

}  // namespace devmatch
