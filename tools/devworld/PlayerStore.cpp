/*
 * Keeps the players of a development run in one JSON document, data_, which is loaded at
 * construction and written back after changes. The calls that take a social id lock mutex_, work
 * on that player's record and convert it to wire types before letting go. Save, NewRecord,
 * OwnHero, BagItem, Balance and AddTo take no lock, so the locked calls can use them, as can a
 * change running inside Update. ToItem, FromItem and ToPlayer translate between records and wire
 * types.
 */
#include "devworld/PlayerStore.h"

#include "devworld/Economy.h"
#include "engine/Log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <system_error>

namespace devworld {

namespace {

using nlohmann::json;

TItem MakeItem(std::int64_t id, std::int32_t dataID, std::int32_t count) {
    TItem item;
    item.id = id;
    item.dataID = dataID;
    item.count = count;
    item.level = 1;
    return item;
}

// The purse an item of money is kept in; none for other items.
const char* PurseOf(int dataID) {
    // Rank points count as money here too. Items listed here are kept as plain numbers in the
    // record: AddTo raises the number and creates no bag item.
    switch (dataID) {
        case PlayerStore::kCoinDataID: return "gameMoney";
        case PlayerStore::kRubyDataID: return "cashMoney";
        case PlayerStore::kRankEXPDataID: return "rankEXP";
        case PlayerStore::kClanTokenDataID: return "clanMoney";
        default: return nullptr;
    }
}

// Several arrays with this key would be joined in file order. An empty result is usable: LevelOf
// then reports level 1 with a next need of 0.
std::vector<std::int32_t> ReadRankEXPs(const std::filesystem::path& gameDataFile) {
    pugi::xml_document document;
    if (!document.load_file(gameDataFile.c_str())) {
        engine::Log::Warning("devworld: no levels: cannot read " + gameDataFile.string());
        return {};
    }
    std::vector<std::int32_t> thresholds;
    for (const pugi::xml_node array : document.document_element().children("IntArray")) {
        if (std::string_view(array.attribute("Key").value()) != "RankEXPs") continue;
        for (const pugi::xml_node entry : array.children("Int")) thresholds.push_back(entry.text().as_int());
    }
    return thresholds;
}

bool IsPlayersDocument(const json& data) {
    // The object test comes first because value() throws on any other type. A missing key yields
    // null, which fails its test. Only the outer shape is checked, not the single records.
    return data.is_object() && data.value("players", json()).is_object() &&
           data.value("nextPlayerID", json()).is_number_integer() && data.value("nextGuest", json()).is_number_integer();
}

}  // namespace

std::optional<StarterKit> StarterKit::FromItemsFile(const std::filesystem::path& itemsFile, std::size_t cardCount) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(itemsFile.c_str());
    if (!parsed) {
        engine::Log::Error("devworld: cannot read " + itemsFile.string() + ": " + parsed.description());
        return std::nullopt;
    }
    StarterKit kit;
    for (const pugi::xml_node item : document.child("Items").children("Item")) {
        // Only the exact text "False" hides an item; one without the element counts as visible.
        if (std::string_view(item.child_value("Visible")) == "False") continue;
        const std::string_view type = item.child_value("Type");
        // File order decides: the first visible avatar becomes the hero, and the first cardCount
        // visible cards the starting cards.
        if (type == "AVATAR" && kit.hero == 0) kit.hero = item.attribute("ID").as_int();
        if (type == "CARD" && kit.cards.size() < cardCount) kit.cards.push_back(item.attribute("ID").as_int());
    }
    // Cards are required but a hero is not; a hero of 0 means none, and NewRecord then adds no
    // hero to the bag.
    if (kit.cards.empty()) {
        engine::Log::Error("devworld: no card in " + itemsFile.string());
        return std::nullopt;
    }
    // Looked up beside the items file. If it cannot be read, the kit is still valid, only without
    // level thresholds.
    kit.rankEXPs = ReadRankEXPs(itemsFile.parent_path() / "GameData.xml");
    return kit;
}

PlayerStore::PlayerStore(std::filesystem::path file, StarterKit kit) : file_(std::move(file)), kit_(std::move(kit)) {
    Load();
}

void PlayerStore::Load() {
    // Set before reading, so that a first run or an unusable file still leaves the three keys the
    // other methods index without checking.
    data_ = {{"nextPlayerID", 1001}, {"nextGuest", 1}, {"players", json::object()}};
    std::ifstream in(file_);
    if (!in) return;  // a first run
    // Parsing without exceptions gives a discarded value for bad text, which fails the document
    // check like any other wrong shape.
    json read = json::parse(in, nullptr, false);
    if (IsPlayersDocument(read)) {
        data_ = std::move(read);
        return;
    }
    // Closed first because Windows does not rename a file that this stream still holds open.
    in.close();
    // Moved out of the way so that the next Save does not overwrite it. A failed rename is only
    // logged, and the run goes on with the fresh document.
    std::filesystem::path aside = file_;
    aside += ".bad";
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    engine::Log::Error("devworld: " + file_.string() + " is no players file; kept as " + aside.string() +
                       (error ? " failed: " + error.message() : ""));
}

void PlayerStore::Save() const {
    std::error_code error;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    // The text goes to a temporary file that then replaces the real one, so an interrupted write
    // leaves the previous file whole. The inner block closes the stream before the rename.
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << data_.dump(2);
        if (!out) {
            engine::Log::Error("devworld: cannot write " + temporary.string());
            // Leaves the last good file in place; the change lives on in memory and goes out with
            // the next Save that works.
            return;
        }
    }
    std::filesystem::rename(temporary, file_, error);
    if (error) engine::Log::Error("devworld: cannot replace " + file_.string() + ": " + error.message());
}

json PlayerStore::NewRecord(std::int64_t id, const std::string& name) {
    json items = json::array();
    json deck = json::array();
    // Bag ids count from 1 within each record. A kit of eight cards and a hero gives the cards 1
    // to 8, the hero 9 and a nextItemID of 10.
    std::int64_t itemID = 1;
    for (std::int32_t card : kit_.cards) {
        items.push_back(FromItem(MakeItem(itemID++, card, 1)));
        // The deck holds data ids, not bag ids, and starts with the first five cards of the kit.
        if (deck.size() < 5) deck.push_back(card);
    }
    if (kit_.hero != 0) items.push_back(FromItem(MakeItem(itemID++, kit_.hero, 1)));
    return {{"id", id},         {"name", name},         {"gameMoney", kit_.gameMoney}, {"cashMoney", kit_.cashMoney},
            {"rankEXP", 0},     {"nextItemID", itemID}, {"items", items},              {"deck", deck},
            {"mails", json::array()},   {"hero", kit_.hero}};
}

TPlayer PlayerStore::SignIn(std::string& snsID) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    // The new guest name is written back through the parameter, so the caller learns which id to
    // use from now on.
    if (snsID.empty()) {
        const int guest = data_["nextGuest"].get<int>();
        data_["nextGuest"] = guest + 1;
        snsID = "GUEST_" + std::to_string(guest);
    }
    // Checked before indexing, since the [] of a JSON object would create an empty record for an
    // unknown id.
    if (!players.contains(snsID)) {
        const std::int64_t id = data_["nextPlayerID"].get<std::int64_t>();
        data_["nextPlayerID"] = id + 1;
        players[snsID] = NewRecord(id, "Player" + std::to_string(id));
        Save();
    } else if (!players[snsID].contains("hero")) {
        // Records from before players had a hero get the starting one.
        players[snsID]["hero"] = kit_.hero;
        Save();
    }
    // Must follow the step above, which may just have named a hero that the bag lacks. A fresh
    // record already has its hero there, so this changes nothing for it.
    if (OwnHero(players[snsID])) Save();
    return ToPlayer(players[snsID], kit_.rankEXPs);
}

// Returns whether the record was changed, so that SignIn writes the file only when needed.
bool PlayerStore::OwnHero(json& record) {
    const std::int32_t hero = record.value("hero", 0);
    if (hero == 0) return false;
    for (const json& item : record["items"]) {
        if (item.value("dataID", 0) == hero) return false;
    }
    // Records from before the hero was a bag item get it there.
    const std::int64_t id = record.value("nextItemID", std::int64_t{1});
    record["nextItemID"] = id + 1;
    record["items"].push_back(FromItem(MakeItem(id, hero, 1)));
    return true;
}

// The change works on the stored record itself, under the lock, and must not keep the reference
// afterwards. It should finish its checks before its first edit: an exception skips the save but
// does not undo edits already made. The returned player shows the record after the change.
std::optional<TPlayer> PlayerStore::Update(const std::string& snsID, const std::function<void(json& record)>& change) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID)) return std::nullopt;
    change(players[snsID]);
    // Saves whether or not the change altered anything.
    Save();
    return ToPlayer(players[snsID], kit_.rankEXPs);
}

std::vector<TAchievement> PlayerStore::Achievements(const std::string& snsID) const {
    std::lock_guard lock(mutex_);
    std::vector<TAchievement> achievements;
    // On a const object, [] requires the key to exist, so the player is looked up with contains
    // first.
    const json& players = data_["players"];
    if (!players.contains(snsID)) return achievements;
    const json& record = players[snsID];
    const auto found = record.find("achievements");
    if (found == record.end() || !found->is_object()) return achievements;
    // Counters are kept apart from states under the same keys: a state of 1 and a progress of 3,
    // both under "12", become achievement 12 with state 1 and param1 3.
    const json progress = record.value("progress", json::object());
    for (auto entry = found->begin(); entry != found->end(); ++entry) {
        TAchievement achievement;
        achievement.id = std::atoi(entry.key().c_str());
        achievement.state = entry->is_number_integer() ? entry->get<std::int32_t>() : 0;
        // Both branches give an iterator of the same value, which keeps the comparison below valid
        // when progress is no object.
        const auto counter = progress.is_object() ? progress.find(entry.key()) : progress.end();
        if (counter != progress.end() && counter->is_number_integer()) achievement.param1 = counter->get<std::int32_t>();
        achievements.push_back(std::move(achievement));
    }
    return achievements;
}

bool PlayerStore::SetDeckCard(const std::string& snsID, int slotID, int cardDataID) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID) || slotID < 0 || slotID > 15) return false;
    // Missing slots are filled with 0: setting slot 7 of a five-card deck grows it to eight
    // entries, with 0 in slots 5 and 6.
    json& deck = players[snsID]["deck"];
    while (deck.size() <= static_cast<std::size_t>(slotID)) deck.push_back(0);
    deck[static_cast<std::size_t>(slotID)] = cardDataID;
    Save();
    return true;
}

// Takes exactly kSingleDeckSize different cards that are all in the bag. Every card is checked
// before the deck is written, so a refused list leaves the old deck in place.
bool PlayerStore::SetSingleDeck(const std::string& snsID, const std::vector<std::int32_t>& cardDataIDs) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID) || cardDataIDs.size() != kSingleDeckSize) return false;
    json& record = players[snsID];
    std::vector<std::int32_t> seen;
    for (const std::int32_t dataID : cardDataIDs) {
        if (std::ranges::find(seen, dataID) != seen.end()) return false;
        seen.push_back(dataID);
        const json& items = record["items"];
        const bool owned = std::ranges::any_of(items, [dataID](const json& item) {
            return item.is_object() && item.value("dataID", 0) == dataID;
        });
        if (!owned) return false;
    }
    record["singleDeck"] = cardDataIDs;
    Save();
    return true;
}

// AddTo with the lock and the save around it. Code that already runs inside Update calls AddTo
// directly.
std::optional<TItem> PlayerStore::AddItem(const std::string& snsID, int dataID, int count) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID)) return std::nullopt;
    TItem added = AddTo(players[snsID], dataID, count);
    Save();
    return added;
}

// The pointer leads into the record's item array and is good only until an item is added or
// removed, because the array may move. With several matches the first one wins.
json* PlayerStore::BagItem(json& record, int dataID) {
    if (!record.contains("items") || !record["items"].is_array()) return nullptr;
    for (json& item : record["items"]) {
        if (item.is_object() && item.value("dataID", 0) == dataID) return &item;
    }
    return nullptr;
}

// For money only: any other item gives 0, even when the bag holds it.
int PlayerStore::Balance(const json& record, int dataID) {
    const char* purse = PurseOf(dataID);
    return purse ? record.value(purse, 0) : 0;
}

TItem PlayerStore::AddTo(json& record, int dataID, int count) {
    if (const char* purse = PurseOf(dataID)) {
        record[purse] = record.value(purse, 0) + count;
        // Money comes back with id 0 and the amount added, not the new balance.
        return MakeItem(0, dataID, count);
    }
    // Further copies raise the count of the entry already there: 2 held and 3 added return an item
    // with count 5. This keeps one entry for each data id, which suits the lookups that stop at
    // the first match.
    if (json* item = BagItem(record, dataID)) {
        (*item)["count"] = item->value("count", 1) + count;
        return ToItem(*item);
    }
    // The counter only moves forward, so a new item does not take over the id of an earlier one.
    const std::int64_t id = record.value("nextItemID", std::int64_t{1});
    record["nextItemID"] = id + 1;
    TItem added = MakeItem(id, dataID, count);
    record["items"].push_back(FromItem(added));
    return added;
}

std::optional<TPlayer> PlayerStore::Player(const std::string& snsID) const {
    std::lock_guard lock(mutex_);
    const json& players = data_["players"];
    if (!players.contains(snsID)) return std::nullopt;
    return ToPlayer(players[snsID], kit_.rankEXPs);
}

// The players come in the text order of their social ids, since JSON objects keep sorted keys:
// GUEST_10 stands before GUEST_2.
std::vector<TPlayer> PlayerStore::AllPlayers() const {
    std::lock_guard lock(mutex_);
    std::vector<TPlayer> all;
    for (const json& record : data_["players"]) all.push_back(ToPlayer(record, kit_.rankEXPs));
    return all;
}

std::vector<TMail> PlayerStore::Mails(const std::string& snsID) const {
    std::lock_guard lock(mutex_);
    std::vector<TMail> mails;
    const json& players = data_["players"];
    if (!players.contains(snsID)) return mails;
    // value() returns a copy, which the loop keeps alive until it ends. Read mails lie under
    // another key and do not appear.
    for (const json& mail : players[snsID].value("mails", json::array())) {
        if (!mail.is_object()) continue;
        TMail result;
        result.id = mail.value("id", std::int64_t{0});
        result.senderName = mail.value("senderName", std::string());
        result.text = mail.value("text", std::string());
        // A mail without an item leaves the pointer null.
        if (mail.contains("item") && mail["item"].is_object()) result.item = std::make_unique<TItem>(ToItem(mail["item"]));
        mails.push_back(std::move(result));
    }
    return mails;
}

// Absent fields take defaults: 1 for count and level, 0 for the rest. FromItem leaves out fields
// that are 0, so their default here has to stay 0, and a new field needs a line in both functions.
TItem ToItem(const json& item) {
    TItem result;
    result.id = item.value("id", std::int64_t{0});
    result.dataID = item.value("dataID", 0);
    result.count = item.value("count", 1);
    result.level = item.value("level", 1);
    result.index = item.value("index", 0);
    result.exp = item.value("exp", 0);
    result.param1 = item.value("param1", 0);
    result.param2 = item.value("param2", 0);
    result.param3 = item.value("param3", 0);
    result.param4 = item.value("param4", 0);
    result.untilAt = item.value("untilAt", std::uint32_t{0});
    return result;
}

json FromItem(const TItem& item) {
    json written = {{"id", item.id}, {"dataID", item.dataID}, {"count", item.count}, {"level", item.level},
                    {"index", item.index}};
    // Most items have none of these: the file stays as it was for them.
    for (const auto& [key, value] : {std::pair{"exp", item.exp}, std::pair{"param1", item.param1},
                                     std::pair{"param2", item.param2}, std::pair{"param3", item.param3},
                                     std::pair{"param4", item.param4}}) {
        if (value != 0) written[key] = value;
    }
    if (item.untilAt != 0) written["untilAt"] = item.untilAt;
    return written;
}

// The bag is filled before the single deck and the avatar, because both look up their cards in it.
TPlayer ToPlayer(const json& record, std::span<const std::int32_t> rankEXPs) {
    TPlayer player;
    player.id = record.value("id", std::int64_t{0});
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = record.value("name", std::string());
    player.public_->rankEXP = record.value("rankEXP", 0);
    player.public_->emblemDataID = record.value("emblem", 0);
    player.public_->clanID = record.value("clanID", std::int64_t{0});
    player.public_->clanName = record.value("clanName", std::string());
    // The points and the thresholds give all three level values; the level goes to the public
    // part, the progress to the private one.
    const Level level = LevelOf(player.public_->rankEXP, rankEXPs);
    player.public_->level = level.level;
    player.private_ = std::make_unique<TPlayerPrivate>();
    player.private_->gameMoney = record.value("gameMoney", 0);
    player.private_->cashMoney = record.value("cashMoney", 0);
    player.private_->clanMoney = record.value("clanMoney", 0);
    player.private_->exp = level.exp;
    player.private_->maxEXP = level.maxEXP;
    player.privateBag = std::make_unique<TPlayerPrivateBag>();
    for (const json& item : record.value("items", json::array())) {
        if (item.is_object()) player.privateBag->items.push_back(ToItem(item));
    }
    // The single deck names bag cards by data id; each is shown as the bag has it.
    for (const json& card : record.value("singleDeck", json::array())) {
        const std::int32_t dataID = card.is_number_integer() ? card.get<std::int32_t>() : 0;
        for (const TItem& item : player.privateBag->items) {
            // A card that is no longer in the bag matches nothing and drops out of the single
            // deck.
            if (item.dataID != dataID) continue;
            // Going through JSON builds a second item from the fields ToItem and FromItem share,
            // while the bag keeps its own.
            player.private_->singleCards.push_back(ToItem(FromItem(item)));
            break;
        }
    }
    player.gameDeck = std::make_unique<TPlayerDeck>();
    std::int32_t slot = 0;
    for (const json& card : record.value("deck", json::array())) {
        TItem item;
        item.dataID = card.is_number_integer() ? card.get<std::int32_t>() : 0;
        // The place in the list is the slot number. An entry that is 0 or no integer still takes
        // its slot, so the cards after it keep theirs.
        item.index = slot++;
        item.level = 1;
        player.gameDeck->items.push_back(std::move(item));
    }
    // The pointers lead into the bag's list, which must not grow any more from here on.
    const auto owned = [&player](std::int32_t dataID) -> const TItem* {
        for (const TItem& item : player.privateBag->items) {
            if (item.dataID == dataID) return &item;
        }
        return nullptr;
    };
    // The lobby shows the deck as the equipped hero's cards, each as the bag has it.
    if (const std::int32_t hero = record.value("hero", 0); hero != 0) {
        // Without a hero the avatar pointer stays null, and the deck is then found only in
        // gameDeck.
        player.public_->avatar = std::make_unique<TItem>();
        player.public_->avatar->dataID = hero;
        player.public_->avatar->level = 1;
        if (const TItem* bagHero = owned(hero)) {
            player.public_->avatar->id = bagHero->id;
            player.public_->avatar->level = bagHero->level;
        }
        for (const TItem& card : player.gameDeck->items) {
            TItem copy;
            copy.dataID = card.dataID;
            copy.index = card.index;
            copy.level = card.level;
            // Unlike in the single deck, a card missing from the bag stays, with the deck's level
            // of 1, so the slots still line up.
            if (const TItem* bagCard = owned(card.dataID)) {
                copy.id = bagCard->id;
                copy.count = bagCard->count;
                copy.level = bagCard->level;
            }
            player.public_->avatar->cards.push_back(std::move(copy));
        }
    }
    return player;
}

}  // namespace devworld
