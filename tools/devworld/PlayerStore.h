#pragma once

#include "net/schema/WireMessages.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devworld {

// What a new player starts with, taken from the built-in data set, and the
// level table every record is shown with.
struct StarterKit {
    // Card data ids; the first five fill the deck.
    std::vector<std::int32_t> cards;
    // The hero the player starts with, which carries the deck; 0 for none.
    std::int32_t hero = 0;
    std::int32_t gameMoney = 1000;
    std::int32_t cashMoney = 100;
    // The rank points of each level ("RankEXPs" of the game data): entry k is
    // what level k + 1 needs.
    std::vector<std::int32_t> rankEXPs;

    // The first visible cards and hero of an items file ("Items.xml"), and the
    // levels of the game data beside it ("GameData.xml"; none when it does not
    // read); none with the reason logged when the items file does not read.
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
    // The single-play deck: exactly `kSingleDeckSize` different cards of the
    // player's bag, by data id; false, nothing stored, for any other.
    bool SetSingleDeck(const std::string& snsID, const std::vector<std::int32_t>& cardDataIDs);
    // Adds `count` of the item to the bag (coins and rubies to the purses) and
    // returns the item as it is in the bag now.
    std::optional<TItem> AddItem(const std::string& snsID, int dataID, int count);
    std::optional<TPlayer> Player(const std::string& snsID) const;
    std::vector<TPlayer> AllPlayers() const;
    std::vector<TMail> Mails(const std::string& snsID) const;
    // The record after `change`, written at once; none for an unknown social id.
    std::optional<TPlayer> Update(const std::string& snsID, const std::function<void(nlohmann::json& record)>& change);
    // The states of the record's achievements ("achievements": {"<id>": state}).
    std::vector<TAchievement> Achievements(const std::string& snsID) const;

    static constexpr std::int32_t kCoinDataID = -1;
    static constexpr std::int32_t kRubyDataID = -2;
    static constexpr std::int32_t kRankEXPDataID = -4;
    static constexpr std::int32_t kClanTokenDataID = -5;

    // Adds `count` of the item to a record (coins, rubies, rank points and
    // clan tokens to their purses) and returns the item as the bag has it now.
    static TItem AddTo(nlohmann::json& record, int dataID, int count);
    // What a record's purse of that money holds; 0 for an item that is no money.
    static int Balance(const nlohmann::json& record, int dataID);
    // The bag item of that definition in a record; none when it has none.
    static nlohmann::json* BagItem(nlohmann::json& record, int dataID);
    static constexpr std::size_t kSingleDeckSize = 10;

private:
    nlohmann::json NewRecord(std::int64_t id, const std::string& name);
    // Puts the record's hero into its bag when it is not there; true when it did.
    static bool OwnHero(nlohmann::json& record);
    void Load();
    void Save() const;

    std::filesystem::path file_;
    StarterKit kit_;
    mutable std::mutex mutex_;
    nlohmann::json data_;
};

// A record as the wire carries it, its level shown by `rankEXPs` (see StarterKit).
TPlayer ToPlayer(const nlohmann::json& record, std::span<const std::int32_t> rankEXPs = {});

// A bag item of a record and back.
TItem ToItem(const nlohmann::json& item);
nlohmann::json FromItem(const TItem& item);

}  // namespace devworld
