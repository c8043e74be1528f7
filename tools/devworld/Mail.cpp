/*
 * Answers mailbox and name requests, keeping each player's mail in the store's JSON record.
 * GetList and HasNewMail seed the first mails; Read then pays the attached items and moves the
 * mails from "mails" to "readMails" inside one Update, so payment and filing are saved together.
 * Read does not seed, so a new player's mails can be read only after one of the other two has run.
 */
#include "devworld/Mail.h"

#include "data/ItemIDs.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/WireMessages.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>

namespace devworld {

namespace {

using nlohmann::json;

constexpr std::int64_t kAllMails = -1;

// Pushes keep the default id of 0; answers pass the id of their request.
Packet Make(Packet::Type type, const WireObject& body, std::uint64_t id = 0) {
    Packet packet;
    packet.id = id;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

// A data id of 0 makes a mail without an item, which ReadInto files without paying anything.
json SeedMail(std::int64_t id, const char* text, std::int32_t dataID, std::int32_t count) {
    json mail = {{"id", id}, {"senderName", "Development"}, {"text", text}};
    if (dataID != 0) mail["item"] = FromItem([&] {
        TItem item;
        item.dataID = dataID;
        item.count = count;
        return item;
    }());
    return mail;
}

void SeedOnce(json& record) {
    // A flag is needed because an empty mailbox proves nothing: once every mail is read "mails" is
    // empty again, and seeding on that would pay the gifts twice.
    if (record.value("mailsSeeded", false)) return;
    record["mailsSeeded"] = true;
    json& mails = record["mails"];
    if (!mails.is_array()) mails = json::array();
    mails.push_back(SeedMail(1, "Welcome to the development world!", ItemIDs::COIN, 500));
    mails.push_back(SeedMail(2, "A gift for your first steps.", ItemIDs::RUBY, 30));
    mails.push_back(SeedMail(3, "A card for your deck.", ItemIDs::CARD_1001, 2));
    mails.push_back(SeedMail(4, "The servers restart at midnight.", 0, 0));
}

// Does nothing for an unknown player. For a known one Update saves the file even if the mails were
// seeded long ago.
void Seed(PlayerStore& store, const std::string& snsID) { store.Update(snsID, SeedOnce); }

// Pays and files the mails the request names; the items paid, as the bag has them.
std::vector<TItem> ReadInto(json& record, std::int64_t mailID) {
    std::vector<TItem> paid;
    json kept = json::array();
    // This reference outlives the later lookups in the record: JSON objects are map-based by
    // default, so adding another key does not move it.
    json& read = record["readMails"];
    if (!read.is_array()) read = json::array();
    for (json& mail : record["mails"]) {
        // Reading mail 2 of the four seeded ones keeps 1, 3 and 4 in their order, pays 30 rubies
        // and files mail 2.
        if (mailID != kAllMails && mail.value("id", std::int64_t{0}) != mailID) {
            kept.push_back(std::move(mail));
            continue;
        }
        if (mail.contains("item") && mail["item"].is_object()) {
            const TItem item = ToItem(mail["item"]);
            PlayerStore::AddTo(record, item.dataID, item.count);
            // Reports the amount this mail paid, not the total the player now has.
            TItem shown;
            shown.dataID = item.dataID;
            shown.count = item.count;
            paid.push_back(std::move(shown));
        }
        read.push_back(std::move(mail));
    }
    // Replaced only after the loop, which walks the old list and leaves moved-from entries in it.
    record["mails"] = std::move(kept);
    return paid;
}

std::vector<Packet> GetList(PlayerStore& store, const Packet& request, const std::string& snsID) {
    Seed(store, snsID);
    GetMailbox::Result result;
    result.status = StatusCode::SUCCESS;
    result.mails = store.Mails(snsID);
    std::vector<Packet> answer;
    answer.push_back(Make(Packet::Type::GetMailboxResult, result, request.id));
    return answer;
}

std::vector<Packet> Read(PlayerStore& store, const Packet& request, const std::string& snsID) {
    std::vector<Packet> answer;
    const std::optional<ReadMail> read = Utility::Get<ReadMail>(request);
    if (!read) return answer;
    ReadMail::Result result;
    std::size_t before = 0;
    std::optional<TPlayer> player = store.Update(snsID, [&](json& record) {
        // The count doubles as the success flag. Four mails and an unknown id leave four, so it is
        // reset to 0; an empty mailbox starts at 0, so reading all of nothing fails as well.
        before = record.value("mails", json::array()).size();
        result.addItems = ReadInto(record, read->mailID);
        if (record["mails"].size() == before) before = 0;
    });
    // Covers an unknown player too, for whom the lambda never ran.
    if (!player || before == 0) {
        result.status = StatusCode::FAILED;
        result.message = "There is no such mail.";
        answer.push_back(Make(Packet::Type::ReadMailResult, result, request.id));
        return answer;
    }
    result.status = StatusCode::SUCCESS;
    answer.push_back(Make(Packet::Type::ReadMailResult, result, request.id));
    PlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>(std::move(*player));
    answer.push_back(Make(Packet::Type::PlayerUpdated, updated));
    return answer;
}

std::vector<Packet> Recommend(PlayerStore& store, const Packet& request, const std::string& snsID) {
    RecommendName::Result result;
    if (const std::optional<TPlayer> player = store.Player(snsID)) {
        result.status = StatusCode::SUCCESS;
        // Names can repeat: the ids 1001 and 11001 both give Merger1001.
        result.name = "Merger" + std::to_string(player->id % 10000);
    } else {
        result.status = StatusCode::FAILED;
        result.message = "Not signed in.";
    }
    std::vector<Packet> answer;
    answer.push_back(Make(Packet::Type::RecommendNameResult, result, request.id));
    return answer;
}

}  // namespace

std::optional<std::vector<Packet>> AnswerMail(PlayerStore& store, const Packet& request, const std::string& snsID) {
    switch (request.type) {
        case Packet::Type::GetMailbox: return GetList(store, request, snsID);
        case Packet::Type::ReadMail: return Read(store, request, snsID);
        case Packet::Type::RecommendName: return Recommend(store, request, snsID);
        default: return std::nullopt;
    }
}

bool HasNewMail(PlayerStore& store, const std::string& snsID) {
    // Seeding first lets the flag be true at a new player's first sign-in. Read mails leave the
    // list, so whatever remains is unread.
    Seed(store, snsID);
    return !store.Mails(snsID).empty();
}

}  // namespace devworld
