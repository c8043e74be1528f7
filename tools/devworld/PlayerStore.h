#pragma once

#include "net/schema/WireMessages.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devworld {

// What a new player starts with, taken from the built-in data set.
struct StarterKit {
    // Card data ids; the first five fill the deck.
    std::vector<std::int32_t> cards;
    // The hero the player starts with, which carries the deck; 0 for none.
    std::int32_t hero = 0;
    std::int32_t gameMoney = 1000;
    std::int32_t cashMoney = 100;

    // The first visible cards and hero of an items file ("Items.xml"); none with the
    // reason logged when the file does not read.
    static std::optional<StarterKit> FromItemsFile(const std::filesystem::path& itemsFile, std::size_t cardCount = 8);
};

// The development world's player records, one JSON file, by social id:
//   {"nextPlayerID": 1001, "nextGuest": 1, "players": {"<snsID>": {...}}}
// Every change is written at once through a temporary file, so a stopped
// server never leaves half a file. A file that does not read is set aside
// beside itself (".bad") rather than overwritten. Thread-safe.
class PlayerStore {
public:
    PlayerStore(std::filesystem::path file, StarterKit kit);

    // The record of that social id, made from the starter kit when there is
    // none; an empty id issues a new guest id. `snsID` is set to the id the
    // record is kept under.
    TPlayer SignIn(std::string& snsID);

    // The changes the lobby asks for; false for an unknown social id.
    bool SetDeckCard(const std::string& snsID, int slotID, int cardDataID);
    // The rank points a finished tutorial match moves the player to.
    bool SetRankEXP(const std::string& snsID, std::int32_t rankEXP);
    // Adds `count` of the item to the bag (coins and rubies to the purses) and
    // returns the item as it is in the bag now.
    std::optional<TItem> AddItem(const std::string& snsID, int dataID, int count);
    std::optional<TPlayer> Player(const std::string& snsID) const;
    std::vector<TPlayer> AllPlayers() const;
    std::vector<TMail> Mails(const std::string& snsID) const;

    static constexpr std::int32_t kCoinDataID = -1;
    static constexpr std::int32_t kRubyDataID = -2;

private:
    nlohmann::json NewRecord(std::int64_t id, const std::string& name);
    void Load();
    void Save() const;

    std::filesystem::path file_;
    StarterKit kit_;
    mutable std::mutex mutex_;
    nlohmann::json data_;
};

// A record as the wire carries it.
TPlayer ToPlayer(const nlohmann::json& record);

}  // namespace devworld
