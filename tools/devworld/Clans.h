#pragma once

#include "devmatch/ItemCatalogue.h"
#include "devworld/PlayerStore.h"
#include "net/schema/WireMessages.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devworld {

// The development world's clans, kept in a JSON file of their own beside
// the player records:
//   {"nextClanID": 2001, "nextMessageID": 1, "clans": [{...}]}
// A clan holds its members by player id with their role (the development
// players are shown from PlayerStore, the seeded members from their entry),
// its card requests and its chat. A new file starts with a few seeded clans
// whose members are nobody's players, so that search, join, requests and
// chat have something to show. Every change is written at once through a
// temporary file; a file that does not read is set aside (".bad") and the
// seeds start again. Thread-safe.
//
// The answers follow what a clan screen expects: "no clan" is a success
// without `clan`; refusals are FAILED (or a more telling code) with a
// message to show; a chat line comes back as a WriteChat push.
class Clans {
public:
    static constexpr int kMaxPlayers = 30;
    static constexpr int kCardRequestMaxCounter = 10;
    // How long a taken or cancelled request blocks the next one.
    static constexpr std::uint32_t kRequestCooldownSeconds = 60;
    static constexpr std::size_t kMaxChatLines = 100;
    static constexpr std::size_t kMaxNameLength = 12;
    static constexpr std::size_t kMaxTextLength = 128;
    // The chat id of a clan is its own id moved out of the other chats' way.
    static constexpr std::int64_t kChatIDBase = 900000;

    using Clock = std::function<std::uint32_t()>;

    // `file` empty keeps the clans in memory only. `now` gives Unix seconds.
    Clans(PlayerStore& store, std::filesystem::path file, std::shared_ptr<const devmatch::ItemCatalogue> items,
          Clock now = {});

    // The answer to a clan request (and to the clan chat's JoinChat and
    // WriteChat) of the player signed in as `snsID`; none for any other
    // request, which is left to the rest of the world.
    std::optional<std::vector<Packet>> Answer(const Packet& request, const std::string& snsID);

    // The UTC date of `unixSeconds` as year * 10000 + month * 100 + day.
    static std::int32_t DateOf(std::uint32_t unixSeconds);

private:
    struct Caller {
        std::string snsID;
        std::int64_t id = 0;
        TPlayer player;
    };

    std::vector<Packet> GetClanAnswer(const Packet& request, const Caller& me, std::int64_t clanID);
    std::vector<Packet> Search(const Packet& request, const SearchClans& search);
    std::vector<Packet> Create(const Packet& request, const Caller& me, const CreateClan& create);
    std::vector<Packet> Join(const Packet& request, const Caller& me, std::int64_t clanID);
    std::vector<Packet> Leave(const Packet& request, const Caller& me);
    std::vector<Packet> Destroy(const Packet& request, const Caller& me);
    std::vector<Packet> Edit(const Packet& request, const Caller& me, const EditClan& edit);
    std::vector<Packet> Kick(const Packet& request, const Caller& me, std::int64_t playerID);
    std::vector<Packet> SetRole(const Packet& request, const Caller& me, const SetClanRole& set);
    std::vector<Packet> ChangeText(const Packet& request, const Caller& me, Packet::Type replyType, const char* key,
                                   const std::string& text, std::int32_t role);
    std::vector<Packet> ChangeEmblem(const Packet& request, const Caller& me, std::int32_t emblem);
    std::vector<Packet> Attend(const Packet& request, const Caller& me);
    std::vector<Packet> RequestCard(const Packet& request, const Caller& me, std::int32_t dataID);
    std::vector<Packet> SendCard(const Packet& request, const Caller& me, const ClanSendCard& send);
    std::vector<Packet> AcceptCard(const Packet& request, const Caller& me, bool take);
    std::vector<Packet> JoinChatAnswer(const Packet& request, const Caller& me, const JoinChat& join);
    std::vector<Packet> WriteChatAnswer(const Caller& me, const WriteChat& write);

    // The clan of that member, or of that id; null when there is none.
    nlohmann::json* ClanOf(std::int64_t playerID);
    nlohmann::json* ClanByID(std::int64_t clanID);
    static nlohmann::json* MemberOf(nlohmann::json& clan, std::int64_t playerID);
    static std::int32_t RoleIn(nlohmann::json& clan, std::int64_t playerID);

    TClan ToClan(const nlohmann::json& clan) const;
    TClanStub ToStub(const nlohmann::json& clan) const;
    TPlayer MemberPlayer(const nlohmann::json& member) const;
    std::int64_t ClanRanking(std::int64_t clanID) const;
    std::int32_t TotalRankEXP(const nlohmann::json& clan) const;
    std::int32_t FirstClanEmblem() const;
    void AddLine(nlohmann::json& clan, std::int64_t senderID, const std::string& senderName, std::int32_t emblem,
                 const std::string& text, std::int32_t type = 0, std::int64_t param2 = 0);
    void Seed();
    void Load();
    void Save() const;

    PlayerStore& store_;
    std::filesystem::path file_;
    std::shared_ptr<const devmatch::ItemCatalogue> items_;
    Clock now_;
    std::mutex mutex_;
    nlohmann::json data_;
};

}  // namespace devworld
