#include "devworld/PlayerStore.h"

#include "engine/Log.h"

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

TItem ToItem(const json& item) {
    TItem result;
    result.id = item.value("id", std::int64_t{0});
    result.dataID = item.value("dataID", 0);
    result.count = item.value("count", 1);
    result.level = item.value("level", 1);
    result.index = item.value("index", 0);
    return result;
}

json FromItem(const TItem& item) {
    return {{"id", item.id}, {"dataID", item.dataID}, {"count", item.count}, {"level", item.level},
            {"index", item.index}};
}

bool IsPlayersDocument(const json& data) {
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
        if (std::string_view(item.child_value("Visible")) == "False") continue;
        const std::string_view type = item.child_value("Type");
        if (type == "AVATAR" && kit.hero == 0) kit.hero = item.attribute("ID").as_int();
        if (type == "CARD" && kit.cards.size() < cardCount) kit.cards.push_back(item.attribute("ID").as_int());
    }
    if (kit.cards.empty()) {
        engine::Log::Error("devworld: no card in " + itemsFile.string());
        return std::nullopt;
    }
    return kit;
}

PlayerStore::PlayerStore(std::filesystem::path file, StarterKit kit) : file_(std::move(file)), kit_(std::move(kit)) {
    Load();
}

void PlayerStore::Load() {
    data_ = {{"nextPlayerID", 1001}, {"nextGuest", 1}, {"players", json::object()}};
    std::ifstream in(file_);
    if (!in) return;  // a first run
    json read = json::parse(in, nullptr, false);
    if (IsPlayersDocument(read)) {
        data_ = std::move(read);
        return;
    }
    in.close();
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
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << data_.dump(2);
        if (!out) {
            engine::Log::Error("devworld: cannot write " + temporary.string());
            return;
        }
    }
    std::filesystem::rename(temporary, file_, error);
    if (error) engine::Log::Error("devworld: cannot replace " + file_.string() + ": " + error.message());
}

json PlayerStore::NewRecord(std::int64_t id, const std::string& name) {
    json items = json::array();
    json deck = json::array();
    std::int64_t itemID = 1;
    for (std::int32_t card : kit_.cards) {
        items.push_back(FromItem(MakeItem(itemID++, card, 1)));
        if (deck.size() < 5) deck.push_back(card);
    }
    return {{"id", id},         {"name", name},         {"gameMoney", kit_.gameMoney}, {"cashMoney", kit_.cashMoney},
            {"rankEXP", 0},     {"nextItemID", itemID}, {"items", items},              {"deck", deck},
            {"mails", json::array()},   {"hero", kit_.hero}};
}

TPlayer PlayerStore::SignIn(std::string& snsID) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (snsID.empty()) {
        const int guest = data_["nextGuest"].get<int>();
        data_["nextGuest"] = guest + 1;
        snsID = "GUEST_" + std::to_string(guest);
    }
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
    return ToPlayer(players[snsID]);
}

bool PlayerStore::SetDeckCard(const std::string& snsID, int slotID, int cardDataID) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID) || slotID < 0 || slotID > 15) return false;
    json& deck = players[snsID]["deck"];
    while (deck.size() <= static_cast<std::size_t>(slotID)) deck.push_back(0);
    deck[static_cast<std::size_t>(slotID)] = cardDataID;
    Save();
    return true;
}

bool PlayerStore::SetRankEXP(const std::string& snsID, std::int32_t rankEXP) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID)) return false;
    players[snsID]["rankEXP"] = rankEXP;
    Save();
    return true;
}

std::optional<TItem> PlayerStore::AddItem(const std::string& snsID, int dataID, int count) {
    std::lock_guard lock(mutex_);
    json& players = data_["players"];
    if (!players.contains(snsID)) return std::nullopt;
    json& record = players[snsID];
    if (dataID == kCoinDataID || dataID == kRubyDataID) {
        const char* purse = dataID == kCoinDataID ? "gameMoney" : "cashMoney";
        record[purse] = record.value(purse, 0) + count;
        Save();
        return MakeItem(0, dataID, count);
    }
    for (json& item : record["items"]) {
        if (item.value("dataID", 0) != dataID) continue;
        item["count"] = item.value("count", 1) + count;
        Save();
        return ToItem(item);
    }
    const std::int64_t id = record.value("nextItemID", std::int64_t{1});
    record["nextItemID"] = id + 1;
    TItem added = MakeItem(id, dataID, count);
    record["items"].push_back(FromItem(added));
    Save();
    return added;
}

std::optional<TPlayer> PlayerStore::Player(const std::string& snsID) const {
    std::lock_guard lock(mutex_);
    const json& players = data_["players"];
    if (!players.contains(snsID)) return std::nullopt;
    return ToPlayer(players[snsID]);
}

std::vector<TPlayer> PlayerStore::AllPlayers() const {
    std::lock_guard lock(mutex_);
    std::vector<TPlayer> all;
    for (const json& record : data_["players"]) all.push_back(ToPlayer(record));
    return all;
}

std::vector<TMail> PlayerStore::Mails(const std::string& snsID) const {
    std::lock_guard lock(mutex_);
    std::vector<TMail> mails;
    const json& players = data_["players"];
    if (!players.contains(snsID)) return mails;
    for (const json& mail : players[snsID].value("mails", json::array())) {
        if (!mail.is_object()) continue;
        TMail result;
        result.id = mail.value("id", std::int64_t{0});
        result.senderName = mail.value("senderName", std::string());
        result.text = mail.value("text", std::string());
        if (mail.contains("item") && mail["item"].is_object()) result.item = std::make_unique<TItem>(ToItem(mail["item"]));
        mails.push_back(std::move(result));
    }
    return mails;
}

TPlayer ToPlayer(const json& record) {
    TPlayer player;
    player.id = record.value("id", std::int64_t{0});
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = record.value("name", std::string());
    player.public_->rankEXP = record.value("rankEXP", 0);
    player.public_->level = 1;
    player.private_ = std::make_unique<TPlayerPrivate>();
    player.private_->gameMoney = record.value("gameMoney", 0);
    player.private_->cashMoney = record.value("cashMoney", 0);
    player.privateBag = std::make_unique<TPlayerPrivateBag>();
    for (const json& item : record.value("items", json::array())) {
        if (item.is_object()) player.privateBag->items.push_back(ToItem(item));
    }
    player.gameDeck = std::make_unique<TPlayerDeck>();
    std::int32_t slot = 0;
    for (const json& card : record.value("deck", json::array())) {
        TItem item;
        item.dataID = card.is_number_integer() ? card.get<std::int32_t>() : 0;
        item.index = slot++;
        item.level = 1;
        player.gameDeck->items.push_back(std::move(item));
    }
    // The lobby shows the deck as the equipped hero's cards.
    if (const std::int32_t hero = record.value("hero", 0); hero != 0) {
        player.public_->avatar = std::make_unique<TItem>();
        player.public_->avatar->dataID = hero;
        player.public_->avatar->level = 1;
        for (const TItem& card : player.gameDeck->items) {
            TItem copy;
            copy.dataID = card.dataID;
            copy.index = card.index;
            copy.level = card.level;
            player.public_->avatar->cards.push_back(std::move(copy));
        }
    }
    return player;
}

}  // namespace devworld
