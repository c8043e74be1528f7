/*
 * Runs the clans of the development world from one JSON document, data_, which is loaded at
 * construction and saved after changes. Answer decides whether a packet belongs here, finds the
 * caller in the PlayerStore, takes mutex_ and calls a handler, which works on clans through
 * pointers into data_. What a player owns stays in the PlayerStore, and their record learns of a
 * changed membership when they next ask for their own clan. A card request goes through
 * RequestCard, SendCard and AcceptCard: the sender's bag pays in the second, the asker's bag is
 * filled in the third.
 */
#include "devworld/Clans.h"

#include "devmatch/Replies.h"
#include "data/ItemIDs.h"
#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "state/ClanRole.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <utility>

namespace devworld {

using json = nlohmann::json;

namespace {

using devmatch::One;
using devmatch::Push;
using devmatch::Reply;

// Lines of this type are announcements such as joins and removals; they carry sender id 0 and no
// sender name.
constexpr std::int32_t kNoticeType = 1;
// Request and reply lines have an empty text; the item id of the card travels in param2.
constexpr std::int32_t kItemRequestType = 3;
constexpr std::int32_t kItemRequestReplyType = 4;
// Clan tokens paid by Attend, at most once per UTC day for a member entry.
constexpr std::int32_t kAttendanceTokens = 10;
// A seeded member answers the player's own request once it has waited this long.
constexpr std::uint32_t kSeededAnswerSeconds = 10;
constexpr int kSearchPage = 20;

// Every plain clan reply carries a status and a message.
template <class Result>
std::vector<Packet> Status(const Packet& request, Packet::Type type, std::int32_t status, std::string message = {}) {
    // Result needs only a status and a message field. Other fields stay at their defaults, so this
    // serves refusals and those successes that have nothing more to tell.
    Result result;
    result.status = status;
    result.message = std::move(message);
    return One(Reply(request, type, result));
}

// Strips spaces, tabs and line ends from both ends and leaves inner ones alone. A text of nothing
// else becomes empty, which Create and WriteChatAnswer rely on to refuse blank names and lines.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Characters, not bytes: a name may be written in any script.
std::size_t CodePoints(const std::string& text) {
    // In UTF-8 every byte of the form 10xxxxxx continues a character, so counting the others
    // counts characters. The bytes C3 A9 are one: C3 masks to C0 and counts, A9 masks to 80 and
    // does not.
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Lower(std::string text) {
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 may be. Folding goes byte by byte, so it serves comparison of single-byte letters
    // and not of every script.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::uint32_t SystemNow() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// The entry of a real player: no name, level or emblem, since MemberPlayer takes those from the
// store by id. Attendance and the count of sent cards are added to the same entry later.
json Member(std::int64_t id, std::int32_t role, std::uint32_t joinedAt) {
    return {{"id", id}, {"role", role}, {"joinedAt", joinedAt}};
}

// A seeded member has no record in the store, so what a clan shows of them is kept in the entry
// itself. The "name" key also serves as the mark by which GetClanAnswer picks a member to answer
// on the player's behalf.
json SeededMember(std::int64_t id, const char* name, int rankEXP, int emblem, bool online, std::int32_t role) {
    json member = Member(id, role, 0);
    member["name"] = name;
    member["rankEXP"] = rankEXP;
    member["emblem"] = emblem;
    member["online"] = online;
    return member;
}

}  // namespace

// An empty Clock falls back to the system time; a given one drives cooldowns, daily limits and
// timestamps alike. Load runs in the body because Seed already needs now_ and the paths set above.
Clans::Clans(PlayerStore& store, std::filesystem::path file, std::shared_ptr<const devmatch::ItemCatalogue> items,
             Clock now)
    : store_(store), file_(std::move(file)), items_(std::move(items)), now_(now ? std::move(now) : Clock(SystemNow)) {
    std::lock_guard lock(mutex_);
    Load();
}

// Packs the UTC date as year, month, day in decimal: 86400 seconds give 19700102. Such numbers
// grow with the calendar, so days can be compared with == and >= directly.
std::int32_t Clans::DateOf(std::uint32_t unixSeconds) {
    const std::time_t t = unixSeconds;
    std::tm utc{};
    gmtime_r(&t, &utc);
    return (utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday;
}

// --- The file --------------------------------------------------------------------

void Clans::Load() {
    // The skeleton comes first because Seed numbers its clans and chat lines from these counters.
    // A file that reads well replaces it whole.
    data_ = {{"nextClanID", 2001}, {"nextMessageID", 1}, {"clans", json::array()}};
    // Without a path the clans live in memory only. Save returns early for the same reason, so
    // each construction starts from the seeds.
    if (file_.empty()) return Seed();
    std::ifstream in(file_);
    if (!in) return Seed();  // a first run
    // The last argument turns exceptions off: broken JSON gives a discarded value, which is no
    // object, and so takes the path below instead of throwing out of the constructor.
    json read = json::parse(in, nullptr, false);
    if (read.is_object() && read.contains("clans") && read["clans"].is_array()) {
        data_ = std::move(read);
        return;
    }
    // The unreadable file is closed and then moved aside, because Seed ends with a Save to the
    // same path and would otherwise replace what was there.
    in.close();
    std::filesystem::path aside = file_;
    aside += ".bad";
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    engine::Log::Error("devworld: " + file_.string() + " is no clans file; kept as " + aside.string() +
                       (error ? " failed: " + error.message() : ""));
    Seed();
}

// Writes the whole document to a neighbouring temporary file and renames it over the real one, so
// a write that fails halfway leaves the previous file as it was. Errors are logged and not
// returned: the handlers go on with the state in memory.
void Clans::Save() const {
    if (file_.empty()) return;
    std::error_code error;
    // A failure here is not looked at by itself, since opening the temporary file then fails too
    // and is logged below.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    {
        // The inner block ends the stream's life before the rename, so the data is flushed and the
        // file closed by the time it takes the real name.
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

void Clans::Seed() {
    const std::uint32_t now = now_();
    // Appends one clan under the next free id, so the three seeds become 2001, 2002 and 2003. The
    // entry has the same keys as one made by Create, with the experience derived from the level:
    // level 5 gives 1750.
    const auto clan = [&](const char* name, int emblem, int level, int minLevel, const char* language,
                          const char* desc, const char* notice, json members) {
        const std::int64_t id = data_.value("nextClanID", std::int64_t{2001});
        data_["nextClanID"] = id + 1;
        json entry = {{"id", id},          {"name", name},     {"emblemID", emblem},   {"level", level},
                      {"exp", level * 350}, {"minLevel", minLevel}, {"language", language}, {"desc", desc},
                      {"notice", notice},  {"createdAt", now}, {"members", std::move(members)},
                      {"requests", json::array()}, {"chat", json::array()}};
        data_["clans"].push_back(std::move(entry));
        // Points into the clans array. The next push_back may move its elements, so the pointer is
        // good only until another clan is added.
        return &data_["clans"].back();
    };
    // Everything that goes through dawn has to be done before the next call of clan, which may
    // move this entry elsewhere.
    json* dawn = clan("Dawn Guard", ItemIDs::CLAN_EMBLEM_1, 5, 1, "English", "Friendly clan, all welcome.",
                      "Send a card a day!",
                      {SeededMember(800001, "Aria", 2400, 11001, true, ClanRole::MASTER),
                       SeededMember(800002, "Borin", 1800, 11002, false, ClanRole::SUB_MASTER),
                       SeededMember(800003, "Cleo", 950, 11000, true, ClanRole::NORMAL)});
    AddLine(*dawn, 0, "", 0, "Welcome to Dawn Guard!", kNoticeType);
    AddLine(*dawn, 800001, "Aria", 11001, "Good luck in today's matches.");
    AddLine(*dawn, 800003, "Cleo", 11000, "Could anyone spare an Archer?");
    (*dawn)["requests"].push_back(
        {{"playerID", 800003}, {"dataID", 1001}, {"count", 3}, {"state", 0}, {"createdAt", now - 3600}});
    // The chat line that belongs to the open request pushed just above, in the same form
    // RequestCard writes. As that request is in state 0, a player who joins this clan can answer
    // it through SendCard.
    AddLine(*dawn, 800003, "Cleo", 11000, "", kItemRequestType, 1001);
    (*dawn)["requests"].push_back({{"playerID", 800002}, {"dataID", 1005}, {"count", 2}, {"state", 2},
                                   {"createdAt", now - 7200}, {"senderID", 800001}});

    clan("Iron Wolves", ItemIDs::CLAN_EMBLEM_1 + 1, 3, 1, "Korean", "We play co-op every evening.", "",
         {SeededMember(800011, "Dax", 1500, 11000, true, ClanRole::MASTER),
          SeededMember(800012, "Eun", 700, 11001, false, ClanRole::NORMAL)});
    clan("Merge Masters", ItemIDs::CLAN_EMBLEM_1 + 2, 8, 10, "English", "Ranked players only.", "Top 100 or bust.",
         {SeededMember(800021, "Fenn", 5200, 11002, true, ClanRole::MASTER)});
    // One save at the end covers all three clans and their chat, as neither the lambda nor AddLine
    // writes the file.
    Save();
}

// --- Lookups --------------------------------------------------------------------

nlohmann::json* Clans::ClanByID(std::int64_t clanID) {
    for (json& clan : data_["clans"]) {
        if (clan.value("id", std::int64_t{0}) == clanID) return &clan;
    }
    return nullptr;
}

// The first clan with this member is the only one as long as Create and Join refuse a player who
// is in a clan already. Membership is read from the member lists, never from the clanID in the
// player's record, which may lag behind.
nlohmann::json* Clans::ClanOf(std::int64_t playerID) {
    for (json& clan : data_["clans"]) {
        if (MemberOf(clan, playerID) != nullptr) return &clan;
    }
    return nullptr;
}

nlohmann::json* Clans::MemberOf(json& clan, std::int64_t playerID) {
    for (json& member : clan["members"]) {
        if (member.value("id", std::int64_t{0}) == playerID) return &member;
    }
    return nullptr;
}

// Someone who is no member counts as NORMAL, the lowest role, so the checks for a higher role turn
// them down without a separate test.
std::int32_t Clans::RoleIn(json& clan, std::int64_t playerID) {
    const json* member = MemberOf(clan, playerID);
    return member ? member->value("role", ClanRole::NORMAL) : ClanRole::NORMAL;
}

// Builds the player a clan page shows, from two sources: the store's record when the id is found
// there, otherwise the fields written by SeededMember. Role and joining time come from the clan's
// entry in both cases.
TPlayer Clans::MemberPlayer(const json& member) const {
    const std::int64_t id = member.value("id", std::int64_t{0});
    TPlayer player;
    bool known = false;
    for (TPlayer& stored : store_.AllPlayers()) {
        if (stored.id != id) continue;
        player = std::move(stored);
        known = true;
        break;
    }
    if (!known) {
        player.id = id;
        player.public_ = std::make_unique<TPlayerPublic>();
        player.public_->name = member.value("name", std::string());
        player.public_->rankEXP = member.value("rankEXP", 0);
        player.public_->emblemDataID = member.value("emblem", ItemIDs::EMBLEM_1);
        // One level for each full 500 points, starting at 1: the seeded 2400 give 1 + 4 = 5, and
        // 950 give 2.
        player.public_->level = 1 + player.public_->rankEXP / 500;
        player.public_->online = member.value("online", false);
    } else if (player.public_) {
        // The development player is the one playing.
        player.public_->online = true;
    }
    // Members carry only what a clan shows of them.
    player.private_.reset();
    // Cleared for everyone, as a stored player arrives with their whole record and this result
    // goes out to others through clan pages and card requests.
    player.privateBag.reset();
    player.gameDeck.reset();
    player.clan = std::make_unique<TPlayerClan>();
    player.clan->role = member.value("role", ClanRole::NORMAL);
    player.clan->joinedAt = member.value("joinedAt", std::uint32_t{0});
    player.clan->online = player.public_ && player.public_->online;
    return player;
}

// Summed from the members as they stand now and kept nowhere, so a rank change in the store shows
// without a write to the clan.
std::int32_t Clans::TotalRankEXP(const json& clan) const {
    std::int32_t total = 0;
    for (const json& member : clan["members"]) {
        const TPlayer player = MemberPlayer(member);
        if (player.public_) total += player.public_->rankEXP;
    }
    return total;
}

// The place among all clans by summed rank points, counted from 1, or -1 for an unknown id. With
// just the seeds the sums are 5200, 5150 and 2200, so Merge Masters are first, Dawn Guard second
// and Iron Wolves third.
std::int64_t Clans::ClanRanking(std::int64_t clanID) const {
    std::vector<std::pair<std::int32_t, std::int64_t>> board;
    for (const json& clan : data_["clans"]) board.emplace_back(TotalRankEXP(clan), clan.value("id", std::int64_t{0}));
    std::ranges::sort(board, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; k < board.size(); ++k) {
        if (board[k].second == clanID) return static_cast<std::int64_t>(k) + 1;
    }
    return -1;
}

// The emblem for a clan founded without a chosen one: the lowest visible clan emblem among the
// 1000 ids from CLAN_EMBLEM_1 on. With no catalogue or no match it is CLAN_EMBLEM_1 itself.
std::int32_t Clans::FirstClanEmblem() const {
    for (std::int32_t id = ItemIDs::CLAN_EMBLEM_1; id < ItemIDs::CLAN_EMBLEM_1 + 1000; ++id) {
        const ResourceItem* item = items_ ? items_->Find(id) : nullptr;
        if (item && item->visible && item->type == ResourceItem::Type::CLAN_EMBLEM) return id;
    }
    return ItemIDs::CLAN_EMBLEM_1;
}

// Turns the stored entry into the full clan message. Totals, the number online, the ranking and
// the master are worked out here on each call, since the document stores none of them.
TClan Clans::ToClan(const json& clan) const {
    TClan out;
    out.id = clan.value("id", std::int64_t{0});
    out.name = clan.value("name", std::string());
    out.emblemID = clan.value("emblemID", 0);
    out.desc = clan.value("desc", std::string());
    out.notice = clan.value("notice", std::string());
    out.level = clan.value("level", 1);
    out.exp = clan.value("exp", 0);
    // The limit grows with the level: the seeded level 5 clan shows 1750 of 5000.
    out.maxEXP = out.level * 1000;
    out.minLevel = clan.value("minLevel", 1);
    out.language = clan.value("language", std::string());
    out.createdAt = clan.value("createdAt", std::uint32_t{0});
    out.maxPlayers = kMaxPlayers;
    out.ranking = static_cast<std::int32_t>(ClanRanking(out.id));
    for (const json& member : clan["members"]) {
        TPlayer player = MemberPlayer(member);
        if (player.public_) {
            out.totalRankEXP += player.public_->rankEXP;
            if (player.public_->online) ++out.onlinePlayers;
        }
        // The master is found by role and not by position, because SetRole and Leave change roles
        // without reordering the list.
        if (player.clan && player.clan->role == ClanRole::MASTER) {
            out.masterPlayerID = player.id;
            if (player.public_) out.master = player.public_->name;
        }
        out.players.push_back(std::move(player));
    }
    return out;
}

TClanStub Clans::ToStub(const json& clan) const {
    // The short form is cut from the full one, so a search result and the clan page cannot
    // disagree on ranking, totals or the master's name.
    const TClan full = ToClan(clan);
    TClanStub stub;
    stub.id = full.id;
    stub.rank = full.ranking;
    stub.name = full.name;
    stub.emblemID = full.emblemID;
    stub.level = full.level;
    stub.players = static_cast<std::int32_t>(full.players.size());
    stub.maxPlayers = full.maxPlayers;
    stub.language = full.language;
    stub.masterPlayerName = full.master;
    stub.minLevel = full.minLevel;
    stub.totalRankEXP = full.totalRankEXP;
    return stub;
}

// Adds a line to the end of the clan's chat and drops the oldest ones above kMaxChatLines. It does
// not save, so the caller must do so after its last change. The clan need not be in data_ yet:
// Create passes one still being built.
void Clans::AddLine(json& clan, std::int64_t senderID, const std::string& senderName, std::int32_t emblem,
                    const std::string& text, std::int32_t type, std::int64_t param2) {
    // The counter belongs to the whole document, so line ids rise across all clans and are not
    // used again after old lines are dropped.
    const std::int64_t id = data_.value("nextMessageID", std::int64_t{1});
    data_["nextMessageID"] = id + 1;
    json& chat = clan["chat"];
    chat.push_back({{"id", id}, {"senderID", senderID}, {"senderName", senderName}, {"emblem", emblem},
                    {"text", text}, {"createdAt", now_()}, {"type", type}, {"param2", param2}});
    while (chat.size() > kMaxChatLines) chat.erase(chat.begin());
}

namespace {

TChatMessage ToMessage(const json& line) {
    TChatMessage message;
    message.id = line.value("id", std::int64_t{0});
    message.senderID = line.value("senderID", std::int64_t{0});
    message.senderName = line.value("senderName", std::string());
    message.text = line.value("text", std::string());
    message.createdAt = line.value("createdAt", std::uint32_t{0});
    message.type = line.value("type", 0);
    message.param2 = line.value("param2", std::int64_t{0});
    message.senderEmblemID = line.value("emblem", 0);
    return message;
}

const std::string& NameOf(const TPlayer& player) {
    // A reference is returned, so the empty name for a player without public data has to outlive
    // the call.
    static const std::string none;
    return player.public_ ? player.public_->name : none;
}

// When the player may ask for cards again; 0 when they never asked.
std::uint32_t CooldownOf(const TPlayer& player) {
    // The cooldown is the untilAt of a marker item in the bag, which AcceptCard sets. Its count
    // plays no part.
    if (!player.privateBag) return 0;
    for (const TItem& item : player.privateBag->items) {
        if (item.dataID == ItemIDs::SYSTEM_CLAN_REQUEST_CARD) return item.untilAt;
    }
    return 0;
}

std::int32_t EmblemOf(const TPlayer& player) {
    return player.public_ ? player.public_->emblemDataID : ItemIDs::EMBLEM_1;
}

// Every clan request's reply type; the status and message fields are alike in all.
Packet::Type ResultTypeOf(Packet::Type type) {
    using T = Packet::Type;
    // Needed where a request is refused before its handler is known. The two chat requests are
    // absent because Answer deals with them earlier; a type not listed comes back unchanged.
    switch (type) {
        case T::GetClan: return T::GetClanResult;
        case T::SearchClans: return T::SearchClansResult;
        case T::CreateClan: return T::CreateClanResult;
        case T::JoinClan: return T::JoinClanResult;
        case T::LeaveClan: return T::LeaveClanResult;
        case T::DestroyClan: return T::DestroyClanResult;
        case T::EditClan: return T::EditClanResult;
        case T::KickClanPlayer: return T::KickClanPlayerResult;
        case T::SetClanRole: return T::SetClanRoleResult;
        case T::ChangeClanDesc: return T::ChangeClanDescResult;
        case T::ChangeClanNotice: return T::ChangeClanNoticeResult;
        case T::ChangeClanEmblem: return T::ChangeClanEmblemResult;
        case T::ClanAttendance: return T::ClanAttendanceResult;
        case T::ClanRequestCard: return T::ClanRequestCardResult;
        case T::ClanSendCard: return T::ClanSendCardResult;
        case T::ClanAcceptCard: return T::ClanAcceptCardResult;
        default: return type;
    }
}

}  // namespace

// --- Requests --------------------------------------------------------------------

std::optional<std::vector<Packet>> Clans::Answer(const Packet& request, const std::string& snsID) {
    using T = Packet::Type;
    // Two different kinds of nothing leave this method: nullopt says the request is not a clan
    // matter, while an empty list says it was dealt with and gets no reply.
    switch (request.type) {
        case T::GetClan: case T::SearchClans: case T::CreateClan: case T::JoinClan: case T::LeaveClan:
        case T::DestroyClan: case T::EditClan: case T::KickClanPlayer: case T::SetClanRole: case T::ChangeClanDesc:
        case T::ChangeClanNotice: case T::ChangeClanEmblem: case T::ClanAttendance: case T::ClanRequestCard:
        case T::ClanSendCard: case T::ClanAcceptCard: case T::JoinChat: case T::WriteChat: break;
        default: return std::nullopt;
    }
    // The store is asked before mutex_ is taken. The handlers therefore see the player as of this
    // moment, and those that change the record go through store_.Update and use what it returns.
    Caller me;
    me.snsID = snsID;
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        me.id = player->id;
        me.player = std::move(*player);
    }
    // The chats of other kinds are not the clans' to answer.
    if (request.type == T::JoinChat) {
        // A chat is a clan's when the request names a clan or its id is at or above kChatIDBase.
        // Other chats, and requests that cannot be read, are left for someone else to answer.
        const std::optional<JoinChat> join = Utility::Get<JoinChat>(request);
        if (!join || (join->clanID == 0 && join->chatID < kChatIDBase)) return std::nullopt;
        std::lock_guard lock(mutex_);
        return JoinChatAnswer(request, me, *join);
    }
    if (request.type == T::WriteChat) {
        const std::optional<WriteChat> write = Utility::Get<WriteChat>(request);
        // A written line names its chat by id alone, so here the range decides by itself.
        if (!write || write->chatID < kChatIDBase) return std::nullopt;
        std::lock_guard lock(mutex_);
        return WriteChatAnswer(me, *write);
    }
    // GetClan::Result stands in for every type here, since only the status and message are filled
    // in. The chats above need no such test: a caller who is no member is turned away by their
    // handlers.
    if (me.id == 0) return Status<GetClan::Result>(request, ResultTypeOf(request.type), StatusCode::FAILED, "Not signed in.");
    // Held until the handler has returned. The handlers and lookups take no lock of their own and
    // pass around pointers into data_, so each must run under this one.
    std::lock_guard lock(mutex_);
    // A new request type needs an entry in the first switch and a case in this one. Content that
    // cannot be read is refused as BAD_REQUEST in some cases and in others goes on as id 0, which
    // names no clan, member or card.
    switch (request.type) {
        case T::GetClan: {
            const std::optional<GetClan> get = Utility::Get<GetClan>(request);
            // Here id 0 has a meaning of its own: the caller's own clan.
            return GetClanAnswer(request, me, get ? get->clanID : 0);
        }
        case T::SearchClans: {
            const std::optional<SearchClans> search = Utility::Get<SearchClans>(request);
            return search ? Search(request, *search) : Search(request, SearchClans{});
        }
        case T::CreateClan: {
            const std::optional<CreateClan> create = Utility::Get<CreateClan>(request);
            if (!create) return Status<CreateClan::Result>(request, T::CreateClanResult, StatusCode::BAD_REQUEST);
            return Create(request, me, *create);
        }
        case T::JoinClan: {
            const std::optional<JoinClan> join = Utility::Get<JoinClan>(request);
            return Join(request, me, join ? join->id : 0);
        }
        case T::LeaveClan: return Leave(request, me);
        case T::DestroyClan: return Destroy(request, me);
        case T::EditClan: {
            const std::optional<EditClan> edit = Utility::Get<EditClan>(request);
            if (!edit) return Status<EditClan::Result>(request, T::EditClanResult, StatusCode::BAD_REQUEST);
            return Edit(request, me, *edit);
        }
        case T::KickClanPlayer: {
            const std::optional<KickClanPlayer> kick = Utility::Get<KickClanPlayer>(request);
            return Kick(request, me, kick ? kick->playerID : 0);
        }
        case T::SetClanRole: {
            const std::optional<SetClanRole> set = Utility::Get<SetClanRole>(request);
            if (!set) return Status<SetClanRole::Result>(request, T::SetClanRoleResult, StatusCode::BAD_REQUEST);
            return SetRole(request, me, *set);
        }
        case T::ChangeClanDesc: {
            const std::optional<ChangeClanDesc> change = Utility::Get<ChangeClanDesc>(request);
            return ChangeText(request, me, T::ChangeClanDescResult, "desc", change ? change->text : "",
                              ClanRole::SUB_MASTER);
        }
        case T::ChangeClanNotice: {
            const std::optional<ChangeClanNotice> change = Utility::Get<ChangeClanNotice>(request);
            return ChangeText(request, me, T::ChangeClanNoticeResult, "notice", change ? change->text : "",
                              ClanRole::SUB_MASTER);
        }
        case T::ChangeClanEmblem: {
            const std::optional<ChangeClanEmblem> change = Utility::Get<ChangeClanEmblem>(request);
            return ChangeEmblem(request, me, change ? change->emblemDataID : 0);
        }
        case T::ClanAttendance: return Attend(request, me);
        case T::ClanRequestCard: {
            const std::optional<ClanRequestCard> ask = Utility::Get<ClanRequestCard>(request);
            return RequestCard(request, me, ask ? ask->dataID : 0);
        }
        case T::ClanSendCard: {
            const std::optional<ClanSendCard> send = Utility::Get<ClanSendCard>(request);
            if (!send) return Status<ClanSendCard::Result>(request, T::ClanSendCardResult, StatusCode::BAD_REQUEST);
            return SendCard(request, me, *send);
        }
        case T::ClanAcceptCard: {
            const std::optional<ClanAcceptCard> accept = Utility::Get<ClanAcceptCard>(request);
            return AcceptCard(request, me, accept && accept->reply);
        }
        default: return std::nullopt;
    }
}

// Answers with a clan page, and on the way brings two things up to date: the clan named in the
// player's record, and the player's open request, which a seeded member may answer by now. The
// requests, attendance and cooldown are filled in only for the caller's own clan.
std::vector<Packet> Clans::GetClanAnswer(const Packet& request, const Caller& me, std::int64_t clanID) {
    GetClan::Result result;
    result.status = StatusCode::SUCCESS;
    json* mine = ClanOf(me.id);
    json* clan = clanID == 0 ? mine : ClanByID(clanID);
    std::vector<Packet> answer;
    // The player's record names their clan, which the clan chat is found by;
    // it is brought up to date before the clan page hears of the clan.
    const std::int64_t mineID = mine ? mine->value("id", std::int64_t{0}) : 0;
    // Create, Join, Leave, Kick and Destroy change only the clan document, so this is where the
    // record catches up. After leaving, mine is null and the record gets clan 0 with an empty
    // name. Asking for another clan by id changes nothing.
    if (clanID == 0 && me.player.public_ && me.player.public_->clanID != mineID) {
        const std::string name = mine ? mine->value("name", std::string()) : std::string();
        if (std::optional<TPlayer> player = store_.Update(me.snsID, [&](json& record) {
                record["clanID"] = mineID;
                record["clanName"] = name;
            })) {
            PlayerUpdated updated;
            updated.player = std::make_unique<TPlayer>(std::move(*player));
            answer.push_back(Push(Packet::Type::PlayerUpdated, updated));
        }
    }
    // "No clan" (or no such clan) is a success without one.
    if (clan == nullptr) {
        answer.push_back(Reply(request, Packet::Type::GetClanResult, result));
        return answer;
    }
    const std::uint32_t now = now_();
    // Compares addresses, so asking for one's own clan by its id gives the same full page as
    // asking with 0.
    if (clan == mine) {
        bool answered = false;
        // A seeded member answers the player's open request after a while.
        for (json& asked : (*clan)["requests"]) {
            // Only the caller's own requests in state 0 are answered this way; those of seeded
            // members stay open for the player.
            if (asked.value("playerID", std::int64_t{0}) != me.id || asked.value("state", 0) != 0) continue;
            // A request made at second 100 is passed over until 109 and answered by the first clan
            // page asked for at 110 or later. No timer runs; the check happens only on such a
            // request.
            if (now < asked.value("createdAt", std::uint32_t{0}) + kSeededAnswerSeconds) continue;
            for (const json& member : (*clan)["members"]) {
                // Real members have no "name" in their entry, so only seeded ones answer. A clan
                // of real players alone leaves the request open until somebody uses SendCard.
                if (member.contains("name") && member.value("id", std::int64_t{0}) != me.id) {
                    asked["state"] = 1;
                    asked["senderID"] = member["id"];
                    // Changes the chat and not the lists being walked, so both loops may go on.
                    AddLine(*clan, member["id"], member.value("name", std::string()), member.value("emblem", 0),
                            "", kItemRequestReplyType, asked.value("dataID", 0));
                    answered = true;
                    break;
                }
            }
        }
        if (answered) Save();
        // Cannot be null here: this clan was found by ClanOf, which looks for this very member.
        json& member = *MemberOf(*clan, me.id);
        result.lastAttendanceDate = member.value("attendance", 0);
        // The count of sent cards is never reset; it is valid only together with its date. Two
        // sent yesterday read as 0 today, and SendCard then starts again from there.
        result.cardRequestCounter = member.value("sentDate", 0) == DateOf(now) ? member.value("sent", 0u) : 0u;
        result.cardRequestMaxCounter = kCardRequestMaxCounter;
        for (const json& asked : (*clan)["requests"]) {
            TClanCardRequest out;
            json* requester = MemberOf(*clan, asked.value("playerID", std::int64_t{0}));
            // A request is shown only with its player. Leave and Kick remove the requests of those
            // who go, so this matters for a file that holds others.
            if (requester == nullptr) continue;
            out.player = std::make_unique<TPlayer>(MemberPlayer(*requester));
            out.item = std::make_unique<TItem>();
            out.item->dataID = asked.value("dataID", 0);
            out.item->count = asked.value("count", 1);
            out.state = asked.value("state", 0);
            out.createdAt = asked.value("createdAt", std::uint32_t{0});
            // The sender may have left since, or there may be none yet; the request is then listed
            // without one.
            if (json* sender = MemberOf(*clan, asked.value("senderID", std::int64_t{0}))) {
                out.sender = std::make_unique<TPlayer>(MemberPlayer(*sender));
            }
            result.cardRequests.push_back(std::move(out));
        }
        result.nextCardRequestUntilAt = CooldownOf(me.player);
    }
    // Built last, after a seeded answer may have changed the clan.
    result.clan = std::make_unique<TClan>(ToClan(*clan));
    answer.push_back(Reply(request, Packet::Type::GetClanResult, result));
    return answer;
}

// Applies the filters, sorts the matches by summed rank points and cuts out one page. An empty
// keyword or language lets every clan through; the keyword may stand anywhere in the name, in
// either case. No match is a success with an empty list.
std::vector<Packet> Clans::Search(const Packet& request, const SearchClans& search) {
    const std::string keyword = Lower(Trimmed(search.keyword));
    std::vector<TClanStub> found;
    for (const json& clan : data_["clans"]) {
        if (!keyword.empty() && Lower(clan.value("name", std::string())).find(keyword) == std::string::npos) continue;
        // Keeps clans that ask for at least the given level: with minJoinLevel 5, the seeded clans
        // with 1 drop out and the one with 10 stays.
        if (clan.value("minLevel", 1) < search.minJoinLevel) continue;
        if (!search.language.empty() && clan.value("language", std::string()) != search.language) continue;
        found.push_back(ToStub(clan));
    }
    // Sorted before the page is cut, so pages follow on from one another. The stable sort leaves
    // clans of equal points in stored order, which keeps them from changing places between two
    // requests.
    std::ranges::stable_sort(found, [](const TClanStub& a, const TClanStub& b) { return a.totalRankEXP > b.totalRankEXP; });
    SearchClans::Result result;
    result.status = StatusCode::SUCCESS;
    // A negative start counts as 0. With 27 matches, start 20 gives the last 7, and a start past
    // the end gives an empty page.
    const std::size_t start = static_cast<std::size_t>(std::max(0, search.startIndex));
    for (std::size_t k = start; k < found.size() && k < start + kSearchPage; ++k) result.clans.push_back(std::move(found[k]));
    return One(Reply(request, Packet::Type::SearchClansResult, result));
}

std::vector<Packet> Clans::Create(const Packet& request, const Caller& me, const CreateClan& create) {
    using R = CreateClan::Result;
    constexpr Packet::Type type = Packet::Type::CreateClanResult;
    // Trimmed before it is measured and compared, so surrounding blanks neither use up the length
    // nor make a taken name look new.
    const std::string name = Trimmed(create.name);
    if (ClanOf(me.id) != nullptr) return Status<R>(request, type, StatusCode::FAILED, "You are in a clan already.");
    if (name.empty()) return Status<R>(request, type, StatusCode::BAD_REQUEST, "The clan needs a name.");
    if (CodePoints(name) > kMaxNameLength) return Status<R>(request, type, StatusCode::NAME_TOO_LONG, "That name is too long.");
    if (CodePoints(create.desc) > kMaxTextLength) return Status<R>(request, type, StatusCode::BAD_REQUEST, "That description is too long.");
    for (const json& clan : data_["clans"]) {
        // Names are compared without regard to case, as in Search: "dawn guard" is refused while
        // Dawn Guard exists.
        if (Lower(clan.value("name", std::string())) == Lower(name)) {
            return Status<R>(request, type, StatusCode::ALREADY_EXIST_NAME, "That name is taken.");
        }
    }
    // The id is drawn only after all checks have passed, so a refused request uses none up.
    const std::int64_t id = data_.value("nextClanID", std::int64_t{2001});
    data_["nextClanID"] = id + 1;
    const std::uint32_t now = now_();
    json clan = {{"id", id},
                 {"name", name},
                 {"emblemID", create.clanLogoID != 0 ? create.clanLogoID : FirstClanEmblem()},
                 {"level", 1},
                 {"exp", 0},
                 {"minLevel", std::max(1, create.minLevel)},
                 {"language", create.language},
                 {"desc", Trimmed(create.desc)},
                 {"notice", ""},
                 {"createdAt", now},
                 {"members", json::array({Member(me.id, ClanRole::MASTER, now)})},
                 {"requests", json::array()},
                 {"chat", json::array()}};
    // Written while the clan is still a local value, before the move below leaves it empty.
    AddLine(clan, 0, "", 0, NameOf(me.player) + " founded the clan.", kNoticeType);
    data_["clans"].push_back(std::move(clan));
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Refuses in order: in a clan already, no such clan, full, level too low. The new member goes to
// the end of the list, and Leave depends on that order when it looks for the longest member.
std::vector<Packet> Clans::Join(const Packet& request, const Caller& me, std::int64_t clanID) {
    using R = JoinClan::Result;
    constexpr Packet::Type type = Packet::Type::JoinClanResult;
    if (ClanOf(me.id) != nullptr) return Status<R>(request, type, StatusCode::FAILED, "You are in a clan already.");
    json* clan = ClanByID(clanID);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_EXIST_CLAN, "That clan is gone.");
    if ((*clan)["members"].size() >= static_cast<std::size_t>(kMaxPlayers)) {
        return Status<R>(request, type, StatusCode::FAILED, "That clan is full.");
    }
    // A player without public data is taken as level 1 and so gets only into clans that ask for no
    // more than that.
    const int level = me.player.public_ ? me.player.public_->level : 1;
    if (level < clan->value("minLevel", 1)) {
        return Status<R>(request, type, StatusCode::LOW_LEVEL, "Your level is too low for this clan.");
    }
    (*clan)["members"].push_back(Member(me.id, ClanRole::NORMAL, now_()));
    AddLine(*clan, 0, "", 0, NameOf(me.player) + " joined the clan.", kNoticeType);
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Removes the caller and their card requests, then settles what is left: an empty clan goes away,
// and one without its master gets a new one.
std::vector<Packet> Clans::Leave(const Packet& request, const Caller& me) {
    using R = LeaveClan::Result;
    constexpr Packet::Type type = Packet::Type::LeaveClanResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    // Read before the erase below, after which the caller would count as NORMAL.
    const bool wasMaster = RoleIn(*clan, me.id) == ClanRole::MASTER;
    json& members = (*clan)["members"];
    // The search cannot miss, because ClanOf found the clan by the same comparison of ids.
    members.erase(std::ranges::find_if(members, [&](const json& m) { return m.value("id", std::int64_t{0}) == me.id; }));
    json& requests = (*clan)["requests"];
    // std::erase_if works on the array's underlying vector and not on a json value, hence get_ref.
    // It would otherwise leave a request whose player GetClanAnswer can no longer find.
    std::erase_if(requests.get_ref<json::array_t&>(),
                  [&](const json& r) { return r.value("playerID", std::int64_t{0}) == me.id; });
    if (members.empty()) {
        // The last member takes the clan with them.
        std::erase_if(data_["clans"].get_ref<json::array_t&>(), [clan](const json& c) { return &c == clan; });
        Save();
        return Status<R>(request, type, StatusCode::SUCCESS);
    }
    if (wasMaster) {
        // The highest role left takes over; among equals the longest member.
        json* heir = &members.front();
        // The comparison is strict, so the first of several equals stays. With roles NORMAL,
        // SUB_MASTER, SUB_MASTER in the list, the second entry takes over.
        for (json& member : members) {
            if (member.value("role", ClanRole::NORMAL) > heir->value("role", ClanRole::NORMAL)) heir = &member;
        }
        (*heir)["role"] = ClanRole::MASTER;
    }
    AddLine(*clan, 0, "", 0, NameOf(me.player) + " left the clan.", kNoticeType);
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

std::vector<Packet> Clans::Destroy(const Packet& request, const Caller& me) {
    using R = DestroyClan::Result;
    constexpr Packet::Type type = Packet::Type::DestroyClanResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    if (RoleIn(*clan, me.id) < ClanRole::MASTER) {
        return Status<R>(request, type, StatusCode::FAILED, "Only the master can dissolve the clan.");
    }
    // Chat, members and open requests are part of the entry and go with it. The former members'
    // records still name the clan until each asks for their own clan again.
    std::erase_if(data_["clans"].get_ref<json::array_t&>(), [clan](const json& c) { return &c == clan; });
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Replaces description, minimum level and language together, even with empty values, so the
// request must carry all of them. Only an emblem of 0 means keep the old one. The name cannot be
// changed here, and a level below 1 becomes 1.
std::vector<Packet> Clans::Edit(const Packet& request, const Caller& me, const EditClan& edit) {
    using R = EditClan::Result;
    constexpr Packet::Type type = Packet::Type::EditClanResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    if (RoleIn(*clan, me.id) < ClanRole::MASTER) return Status<R>(request, type, StatusCode::FAILED, "Only the master can edit the clan.");
    if (CodePoints(edit.desc) > kMaxTextLength) return Status<R>(request, type, StatusCode::BAD_REQUEST, "That description is too long.");
    (*clan)["desc"] = edit.desc;
    if (edit.clanLogoID != 0) (*clan)["emblemID"] = edit.clanLogoID;
    (*clan)["minLevel"] = std::max(1, edit.minLevel);
    (*clan)["language"] = edit.language;
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Removes a member and their requests. The caller must be at least a sub-master and stand above
// the target, so a sub-master can remove normal members but no other sub-master, and nobody can
// remove the master.
std::vector<Packet> Clans::Kick(const Packet& request, const Caller& me, std::int64_t playerID) {
    using R = KickClanPlayer::Result;
    constexpr Packet::Type type = Packet::Type::KickClanPlayerResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    json* target = MemberOf(*clan, playerID);
    // Going of one's own accord is Leave's work, which also finds an heir; it is refused here.
    if (target == nullptr || playerID == me.id) return Status<R>(request, type, StatusCode::NOT_FOUND_USER, "No such member.");
    const std::int32_t mine = RoleIn(*clan, me.id);
    if (mine < ClanRole::SUB_MASTER || target->value("role", ClanRole::NORMAL) >= mine) {
        return Status<R>(request, type, StatusCode::FAILED, "You cannot remove that member.");
    }
    // Copied now because target points into the list that is about to shrink. Real members have no
    // name in their entry and are announced as "A member".
    const std::string name = target->value("name", std::string("A member"));
    json& members = (*clan)["members"];
    std::erase_if(members.get_ref<json::array_t&>(), [playerID](const json& m) { return m.value("id", std::int64_t{0}) == playerID; });
    std::erase_if((*clan)["requests"].get_ref<json::array_t&>(),
                  [playerID](const json& r) { return r.value("playerID", std::int64_t{0}) == playerID; });
    AddLine(*clan, 0, "", 0, name + " was removed from the clan.", kNoticeType);
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Only the master gives roles, and not to themselves, so the clan cannot lose its master this way.
// The target is named by player id and must be in the caller's own clan.
std::vector<Packet> Clans::SetRole(const Packet& request, const Caller& me, const SetClanRole& set) {
    using R = SetClanRole::Result;
    constexpr Packet::Type type = Packet::Type::SetClanRoleResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    if (RoleIn(*clan, me.id) < ClanRole::MASTER) return Status<R>(request, type, StatusCode::FAILED, "Only the master gives roles.");
    json* target = MemberOf(*clan, set.playerID);
    if (target == nullptr || set.playerID == me.id) return Status<R>(request, type, StatusCode::NOT_FOUND_USER, "No such member.");
    // Roles are compared as numbers elsewhere, so a value outside the three known ones is kept out
    // of the file.
    if (set.role != ClanRole::NORMAL && set.role != ClanRole::SUB_MASTER && set.role != ClanRole::MASTER) {
        return Status<R>(request, type, StatusCode::BAD_REQUEST, "No such role.");
    }
    (*target)["role"] = set.role;
    // There is one master: handing it on makes the old one a sub-master.
    if (set.role == ClanRole::MASTER) (*MemberOf(*clan, me.id))["role"] = ClanRole::SUB_MASTER;
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Serves both the description and the notice: key names the field in the clan, replyType the
// answer, and role the lowest role allowed. The text is stored as it comes, and an empty one
// clears the field.
std::vector<Packet> Clans::ChangeText(const Packet& request, const Caller& me, Packet::Type replyType, const char* key,
                                      const std::string& text, std::int32_t role) {
    // The description's and the notice's replies have the same shape.
    using R = ChangeClanDesc::Result;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, replyType, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    if (RoleIn(*clan, me.id) < role) return Status<R>(request, replyType, StatusCode::FAILED, "Your role cannot change that.");
    if (CodePoints(text) > kMaxTextLength) return Status<R>(request, replyType, StatusCode::BAD_REQUEST, "That text is too long.");
    (*clan)[key] = text;
    Save();
    return Status<R>(request, replyType, StatusCode::SUCCESS);
}

std::vector<Packet> Clans::ChangeEmblem(const Packet& request, const Caller& me, std::int32_t emblem) {
    using R = ChangeClanEmblem::Result;
    constexpr Packet::Type type = Packet::Type::ChangeClanEmblemResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    if (RoleIn(*clan, me.id) < ClanRole::MASTER) return Status<R>(request, type, StatusCode::FAILED, "Only the master changes the emblem.");
    // The emblem has to be in the catalogue and of the clan kind. Without a catalogue nothing can
    // be confirmed, so every change is refused.
    const ResourceItem* item = items_ ? items_->Find(emblem) : nullptr;
    if (item == nullptr || item->type != ResourceItem::Type::CLAN_EMBLEM) {
        return Status<R>(request, type, StatusCode::BAD_REQUEST, "No such emblem.");
    }
    (*clan)["emblemID"] = emblem;
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Marks today's check-in on the member entry and pays the tokens into the player's bag. The plain
// reply comes first in the answer, then the push with the changed player.
std::vector<Packet> Clans::Attend(const Packet& request, const Caller& me) {
    using R = ClanAttendance::Result;
    constexpr Packet::Type type = Packet::Type::ClanAttendanceResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    json& member = *MemberOf(*clan, me.id);
    const std::int32_t today = DateOf(now_());
    // Dates are numbers such as 19700102, so a later day is a larger number. A member who has
    // never checked in reads as 0 and passes.
    if (member.value("attendance", 0) >= today) return Status<R>(request, type, StatusCode::FAILED, "You have checked in today.");
    member["attendance"] = today;
    // The check-in is saved before the tokens are paid, so a second request on the same day is
    // refused whatever the store does.
    Save();
    std::vector<Packet> answer = Status<R>(request, type, StatusCode::SUCCESS);
    if (std::optional<TPlayer> player = store_.Update(me.snsID, [](json& record) {
            PlayerStore::AddTo(record, PlayerStore::kClanTokenDataID, kAttendanceTokens);
        })) {
        PlayerUpdated updated;
        updated.player = std::make_unique<TPlayer>(std::move(*player));
        answer.push_back(Push(Packet::Type::PlayerUpdated, updated));
    }
    return answer;
}

// Opens a request in state 0, writes the matching chat line and leaves the cooldown alone, which
// starts only when AcceptCard closes the request. A visible card of grade 2 or lower is needed;
// grade 0 asks for 5, grade 1 for 3 and the rest for 1.
std::vector<Packet> Clans::RequestCard(const Packet& request, const Caller& me, std::int32_t dataID) {
    using R = ClanRequestCard::Result;
    constexpr Packet::Type type = Packet::Type::ClanRequestCardResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    const ResourceItem* card = items_ ? items_->Find(dataID) : nullptr;
    if (card == nullptr || card->type != ResourceItem::Type::CARD || !card->visible || card->grade > 2) {
        return Status<R>(request, type, StatusCode::BAD_REQUEST, "That card cannot be asked for.");
    }
    for (const json& asked : (*clan)["requests"]) {
        // The state is not looked at: a request that has been answered also blocks a new one until
        // its owner closes it through AcceptCard.
        if (asked.value("playerID", std::int64_t{0}) == me.id) {
            return Status<R>(request, type, StatusCode::CANNOT_DO_NOW, "You have a request open already.");
        }
    }
    const std::uint32_t now = now_();
    // Tested on the caller's bag as Answer read it. The first moment allowed is untilAt itself.
    if (CooldownOf(me.player) > now) {
        return Status<R>(request, type, StatusCode::CANNOT_DO_NOW, "You can ask again a little later.");
    }
    // Rarer cards come fewer at a time.
    const int count = card->grade == 0 ? 5 : card->grade == 1 ? 3 : 1;
    (*clan)["requests"].push_back(
        {{"playerID", me.id}, {"dataID", dataID}, {"count", count}, {"state", 0}, {"createdAt", now}});
    AddLine(*clan, me.id, NameOf(me.player), EmblemOf(me.player), "", kItemRequestType, dataID);
    Save();
    return Status<R>(request, type, StatusCode::SUCCESS);
}

// Takes the cards from the sender's bag and marks the request as answered. The asker gets nothing
// yet: AcceptCard adds the cards to their bag when they collect them.
std::vector<Packet> Clans::SendCard(const Packet& request, const Caller& me, const ClanSendCard& send) {
    using R = ClanSendCard::Result;
    constexpr Packet::Type type = Packet::Type::ClanSendCardResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    json* asked = nullptr;
    for (json& r : (*clan)["requests"]) {
        // Player, card and state must all match, so a request that somebody else has answered in
        // the meantime is not paid for twice.
        if (r.value("playerID", std::int64_t{0}) == send.playerID && r.value("state", 0) == 0 &&
            r.value("dataID", 0) == send.itemDataID) {
            asked = &r;
        }
    }
    if (asked == nullptr || send.playerID == me.id) {
        return Status<R>(request, type, StatusCode::FAILED, "That request is no longer open.");
    }
    json& member = *MemberOf(*clan, me.id);
    const std::uint32_t now = now_();
    // Yesterday's count does not carry over: it holds only when its stored date is today, and
    // otherwise counting starts at 0.
    const std::uint32_t sentToday = member.value("sentDate", 0) == DateOf(now) ? member.value("sent", 0u) : 0u;
    if (sentToday >= static_cast<std::uint32_t>(kCardRequestMaxCounter)) {
        return Status<R>(request, type, StatusCode::CANNOT_DO_NOW, "You have sent all you can today.");
    }
    const int count = asked->value("count", 1);
    bool enough = false;
    // The check and the deduction happen inside one update, on the same record. With 5 owned and 3
    // asked for, 2 remain; with 2 owned, nothing is taken and enough stays false. The entry is
    // kept even at 0.
    std::optional<TPlayer> player = store_.Update(me.snsID, [&](json& record) {
        json* owned = PlayerStore::BagItem(record, send.itemDataID);
        enough = owned != nullptr && owned->value("count", 1) >= count;
        if (enough) (*owned)["count"] = owned->value("count", 1) - count;
    });
    // Up to here the clan is unchanged, so a refusal needs nothing undone and does not use up one
    // of today's sends.
    if (!enough) return Status<R>(request, type, StatusCode::NOT_ENOUGH_ITEM, "You do not have enough of that card.");
    (*asked)["state"] = 1;
    (*asked)["senderID"] = me.id;
    member["sentDate"] = DateOf(now);
    // Stored together with the date above, without which the number would mean nothing on the next
    // day.
    member["sent"] = sentToday + 1;
    AddLine(*clan, me.id, NameOf(me.player), EmblemOf(me.player), "", kItemRequestReplyType, send.itemDataID);
    Save();
    std::vector<Packet> answer = Status<R>(request, type, StatusCode::SUCCESS);
    if (player) {
        PlayerUpdated updated;
        updated.player = std::make_unique<TPlayer>(std::move(*player));
        answer.push_back(Push(Packet::Type::PlayerUpdated, updated));
    }
    return answer;
}

// Closes the caller's own request. With take the sent cards go into the bag, which requires state
// 1; without it the request is dropped in any state and no cards are added. Both start the
// cooldown.
std::vector<Packet> Clans::AcceptCard(const Packet& request, const Caller& me, bool take) {
    using R = ClanAcceptCard::Result;
    constexpr Packet::Type type = Packet::Type::ClanAcceptCardResult;
    json* clan = ClanOf(me.id);
    if (clan == nullptr) return Status<R>(request, type, StatusCode::NOT_JOINED_CLAN, "You are in no clan.");
    json& requests = (*clan)["requests"];
    const auto own = std::ranges::find_if(requests, [&](const json& r) { return r.value("playerID", std::int64_t{0}) == me.id; });
    if (own == requests.end()) return Status<R>(request, type, StatusCode::FAILED, "You have no request.");
    if (take && own->value("state", 0) != 1) return Status<R>(request, type, StatusCode::CANNOT_DO_NOW, "Nothing has been sent yet.");
    // Read before the erase, which makes own invalid.
    const int dataID = own->value("dataID", 0);
    const int count = own->value("count", 1);
    requests.erase(own);
    Save();
    // RequestCard compares this moment with its clock, and GetClanAnswer reports it to the player
    // as the time of the next request.
    const std::uint32_t until = now_() + kRequestCooldownSeconds;
    std::optional<TPlayer> player = store_.Update(me.snsID, [&](json& record) {
        if (take) PlayerStore::AddTo(record, dataID, count);
        // Adding 0 makes sure the marker item is in the bag, as the next line uses what BagItem
        // returns without a test for null.
        PlayerStore::AddTo(record, ItemIDs::SYSTEM_CLAN_REQUEST_CARD, 0);
        (*PlayerStore::BagItem(record, ItemIDs::SYSTEM_CLAN_REQUEST_CARD))["untilAt"] = until;
    });
    std::vector<Packet> answer = Status<R>(request, type, StatusCode::SUCCESS);
    if (player) {
        PlayerUpdated updated;
        updated.player = std::make_unique<TPlayer>(std::move(*player));
        answer.push_back(Push(Packet::Type::PlayerUpdated, updated));
    }
    return answer;
}

std::vector<Packet> Clans::JoinChatAnswer(const Packet& request, const Caller& me, const JoinChat& join) {
    // A clan's chat id is kChatIDBase plus the clan's id, so either can be had from the other. A
    // clan id in the request comes first.
    const std::int64_t clanID = join.clanID != 0 ? join.clanID : join.chatID - kChatIDBase;
    json* clan = ClanByID(clanID);
    JoinChat::Result result;
    if (clan == nullptr || MemberOf(*clan, me.id) == nullptr) {
        result.status = StatusCode::NOT_JOINED_CLAN;
        result.message = "You are not in that clan.";
        return One(Reply(request, Packet::Type::JoinChatResult, result));
    }
    result.status = StatusCode::SUCCESS;
    result.chat = std::make_unique<TChat>();
    result.chat->id = kChatIDBase + clanID;
    result.chat->type = TChat::Type::Clan;
    result.chat->clanID = clanID;
    // Sends the whole stored chat, oldest first. AddLine keeps it to kMaxChatLines, so no paging
    // is needed.
    for (const json& line : (*clan)["chat"]) result.messages.push_back(ToMessage(line));
    // A chat without lines keeps the default last message. Otherwise everything counts as read on
    // joining, as readID is set to the newest line.
    if (!result.messages.empty()) {
        result.chat->lastMessageID = result.messages.back().id;
        result.chat->lastMessage = result.messages.back().text;
        result.chat->updatedAt = result.messages.back().createdAt;
        result.chat->readID = result.chat->lastMessageID;
    }
    return One(Reply(request, Packet::Type::JoinChatResult, result));
}

// A line that cannot be taken, because the writer is no member or the text is blank or too long,
// is dropped with an empty answer: this request has no result packet to carry a reason.
std::vector<Packet> Clans::WriteChatAnswer(const Caller& me, const WriteChat& write) {
    json* clan = ClanByID(write.chatID - kChatIDBase);
    if (clan == nullptr || MemberOf(*clan, me.id) == nullptr) return {};
    // The text may come directly or inside a message; the direct one is preferred, and a missing
    // one counts as empty.
    std::string text = Trimmed(!write.text.empty() ? write.text : (write.message ? write.message->text.value_or("") : ""));
    if (text.empty()) return {};
    if (CodePoints(text) > kMaxTextLength) return {};
    AddLine(*clan, me.id, NameOf(me.player), EmblemOf(me.player), text);
    Save();
    // The line comes back to the writer as a push, as to every member online.
    WriteChat pushed;
    pushed.chatID = write.chatID;
    // Taken back from the stored chat, so the push carries the id and time that AddLine gave the
    // line.
    pushed.message = std::make_unique<TChatMessage>(ToMessage((*clan)["chat"].back()));
    return One(Push(Packet::Type::WriteChat, pushed));
}

}  // namespace devworld
