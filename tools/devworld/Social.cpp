/*
 * Plays the other people of the development world: a fixed cast, the friend lists between them and
 * the player, and their chats, held in this object's memory. A request enters through Answer,
 * which takes the lock, seeds the direct chats once a player is known, and either replies in place
 * or hands over to JoinChat, WriteChat or PlayerInfo. Those helpers do not lock, so they have to
 * be called with the lock held. FillFriends is a separate entry with its own lock. Replies are
 * built from copies, so stored chats stay here.
 */
#include "devworld/Social.h"

#include "devmatch/Replies.h"
#include "net/schema/RecordCopy.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

namespace devworld {

namespace {

using devmatch::One;
using devmatch::Push;
using devmatch::Reply;

// The constructor stores the channel under this key and JoinChat looks it up by the same key, so
// the two must agree.
constexpr std::int64_t kChannelChatID = 6000;
// The emblem every made-up player wears.
constexpr std::int32_t kEmblem = 11000;
// In seconds, the unit of Now(), of message ages and of a person's time away.
constexpr std::int32_t kHour = 3600;

std::uint32_t Now() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

template <class Result>
Result Status(std::int32_t status, std::string message = {}) {
    Result result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// The characters go through unsigned char because std::tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives an empty name when there is no player or the record has no public part.
std::string NameOf(const TPlayer* me) { return me != nullptr && me->public_ ? me->public_->name : ""; }

}  // namespace

Social::Social() {
    // The order here is the order in which Records and the player search list people. The number
    // after the online flag is how many seconds ago the person was last connected; 0 means no such
    // time is given.
    people_ = {
        {900001, "Mira", 12, 640, true, 0, "Co-op every evening. Say hi!"},
        {900002, "Jun", 8, 310, false, 3 * kHour, "Collecting every dagger."},
        {900003, "Ola", 15, 980, true, 0, ""},
        {900004, "Tomas", 5, 150, false, 26 * kHour, "New here."},
        {900005, "Rin", 20, 1500, true, 0, "Looking for a clan."},
        {900006, "Kai", 3, 60, false, 0, ""},
    };
    friends_ = {900001, 900002, 900003};
    followers_ = {900004, 900006};
    recommends_ = {900005, 900006};

    Chat channel;
    channel.record.id = kChannelChatID;
    channel.record.type = TChat::Type::Edge;
    channel.record.name = "Development";
    channel.record.edgeServerID = kChannelServerID;
    // Message ids are handed out in call order, so the lines are added oldest first: 40, 25, then
    // 5 minutes ago.
    channel.messages.push_back(Line(900003, "Ola", "Anyone up for a duel?", 40 * 60));
    channel.messages.push_back(Line(900005, "Rin", "Which hero do you take for co-op?", 25 * 60));
    TChatMessage promotion = Line(900001, "Mira", "Co-op Camp, come along!", 5 * 60);
    promotion.type = 2;
    promotion.param1 = kPromotedRoomID;
    channel.messages.push_back(std::move(promotion));
    chats_[kChannelChatID] = std::move(channel);
}

// Takes the next message id and dates the line `age` seconds back, so 300 means five minutes ago
// and 0 means now. The sender gets the common emblem; WriteChat replaces it for a real player.
TChatMessage Social::Line(std::int64_t senderID, const std::string& name, const std::string& text, std::uint32_t age) {
    TChatMessage line;
    line.id = nextMessageID_++;
    line.senderID = senderID;
    line.senderName = name;
    line.text = text;
    line.createdAt = Now() - age;
    line.senderEmblemID = kEmblem;
    return line;
}

// Waits for a player because a direct chat records that player's id and name as its sender. The
// flag lets this run once per object, so later requests do not add the lines again.
void Social::SeedChats(const TPlayer& me) {
    if (seeded_) return;
    seeded_ = true;
    const std::string myName = NameOf(&me);
    Chat& mira = DirectChat(900001, me);
    mira.messages.push_back(Line(900001, "Mira", "Hi! Up for a co-op match later?", 2 * kHour));
    // A smaller age is a later line: 7200, 6900 and 6800 seconds ago make this answer come 300
    // seconds after the greeting and the next one 100 seconds after that.
    mira.messages.push_back(Line(me.id, myName, "Sure, after dinner.", 2 * kHour - 300));
    mira.messages.push_back(Line(900001, "Mira", "Great, I'll send an invitation.", 2 * kHour - 400));
    Chat& jun = DirectChat(900002, me);
    jun.messages.push_back(Line(900002, "Jun", "Good game last night!", 20 * kHour));
}

// Returns the existing direct chat with that target or creates one, so repeated joins lead to the
// same chat. The match is on the target alone; `me` matters only when a chat is created. An
// unknown target would get a chat with an empty name, which is why JoinChat checks the target
// first.
Social::Chat& Social::DirectChat(std::int64_t targetID, const TPlayer& me) {
    for (auto& [id, chat] : chats_) {
        if (chat.record.type == TChat::Type::Direct && chat.record.targetID == targetID) return chat;
    }
    const Person* other = Find(targetID);
    // The entry is made under the current id and the counter moves on in the next statement, which
    // keeps the map key and the record's id equal.
    Chat& chat = chats_[nextChatID_];
    chat.record.id = nextChatID_++;
    chat.record.type = TChat::Type::Direct;
    chat.record.senderID = me.id;
    chat.record.senderName = NameOf(&me);
    chat.record.targetID = targetID;
    chat.record.targetName = other != nullptr ? other->name : "";
    chat.record.name = chat.record.targetName;
    return chat;
}

const Social::Person* Social::Find(std::int64_t id) const {
    const auto found = std::ranges::find(people_, id, &Person::id);
    return found == people_.end() ? nullptr : &*found;
}

TPlayer Social::Record(const Person& person) const {
    TPlayer player;
    player.id = person.id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = person.name;
    player.public_->level = person.level;
    player.public_->rankEXP = person.rankEXP;
    player.public_->rankLevel = person.level;
    player.public_->online = person.online;
    // Worked out at each call, so someone three hours away is always shown as last seen 10800
    // seconds before now.
    player.public_->lastConnectedAt = person.awayFor != 0 ? Now() - person.awayFor : 0;
    player.public_->emblemDataID = kEmblem;
    return player;
}

// Walks the people rather than the ids, so the result follows their order and an id that belongs
// to nobody is left out.
std::vector<TPlayer> Social::Records(const std::set<std::int64_t>& ids) const {
    std::vector<TPlayer> records;
    for (const Person& person : people_) {
        if (ids.contains(person.id)) records.push_back(Record(person));
    }
    return records;
}

void Social::FillFriends(GetFriends::Result& result) const {
    // Held across the four lists, so a friend being moved from one set to another by AddFriend is
    // not seen halfway.
    std::lock_guard lock(mutex_);
    result.friends = Records(friends_);
    result.followers = Records(followers_);
    result.followings = Records(followings_);
    result.recommends = Records(recommends_);
}

// An empty optional means the request is not answered here; an empty vector means it was taken but
// there is nothing to send.
std::optional<std::vector<Packet>> Social::Answer(const Packet& request, const TPlayer* me) {
    std::lock_guard lock(mutex_);
    // Comes before the switch so that even a first ListChat already shows the seeded chats.
    if (me != nullptr) SeedChats(*me);
    switch (request.type) {
        case Packet::Type::ListChat: {
            ListChat::Result result;
            result.status = StatusCode::SUCCESS;
            for (const auto& [id, chat] : chats_) {
                // The channel is left out of the list; a client reaches it through JoinChat.
                if (chat.record.type != TChat::Type::Edge) result.chats.push_back(CopyRecord(chat.record));
            }
            return One(Reply(request, Packet::Type::ListChatResult, result));
        }
        case Packet::Type::JoinChat: {
            const std::optional<::JoinChat> join = Utility::Get<::JoinChat>(request);
            // Joins for a clan or a room are not answered here, nor is a request that cannot be
            // read.
            if (!join || join->clanID != 0 || join->roomID != 0) return std::nullopt;
            return JoinChat(request, *join, me);
        }
        case Packet::Type::WriteChat: {
            const std::optional<::WriteChat> write = Utility::Get<::WriteChat>(request);
            if (!write) return std::vector<Packet>{};
            return WriteChat(request, *write, me);
        }
        case Packet::Type::LeaveChat:
            return One(Reply(request, Packet::Type::LeaveChatResult, Status<LeaveChat::Result>(StatusCode::SUCCESS)));
        case Packet::Type::SearchPlayer: {
            const std::optional<SearchPlayer> search = Utility::Get<SearchPlayer>(request);
            SearchPlayer::Result result;
            result.status = StatusCode::SUCCESS;
            const std::string keyword = search ? Lower(search->keyword) : "";
            for (const Person& person : people_) {
                // An empty keyword would be found in every name, so it is ruled out and gives an
                // empty list. Both sides are lowered, so "MI" finds Mira.
                if (!keyword.empty() && Lower(person.name).find(keyword) != std::string::npos) {
                    result.players.push_back(Record(person));
                }
            }
            return One(Reply(request, Packet::Type::SearchPlayerResult, result));
        }
        case Packet::Type::AddFriend: {
            // At the start, adding 900004, a follower, makes them a friend, while adding 900005
            // puts them among the followings and takes them off the recommendations. Adding an
            // existing friend changes nothing in those sets and still succeeds.
            const std::optional<AddFriend> add = Utility::Get<AddFriend>(request);
            if (!add || Find(add->playerID) == nullptr) {
                return One(Reply(request, Packet::Type::AddFriendResult,
                                 Status<AddFriend::Result>(StatusCode::FAILED, "No such player.")));
            }
            // A follower accepted is a friend; anyone else is asked.
            if (followers_.erase(add->playerID) != 0) {
                friends_.insert(add->playerID);
            } else if (!friends_.contains(add->playerID)) {
                followings_.insert(add->playerID);
            }
            recommends_.erase(add->playerID);
            return One(Reply(request, Packet::Type::AddFriendResult, Status<AddFriend::Result>(StatusCode::SUCCESS)));
        }
        case Packet::Type::RemoveFriend: {
            const std::optional<RemoveFriend> remove = Utility::Get<RemoveFriend>(request);
            // Erasing an id that is in none of the sets does nothing, so the reply is a success
            // either way.
            if (remove) {
                friends_.erase(remove->playerID);
                followers_.erase(remove->playerID);
                followings_.erase(remove->playerID);
            }
            return One(Reply(request, Packet::Type::RemoveFriendResult, Status<RemoveFriend::Result>(StatusCode::SUCCESS)));
        }
        case Packet::Type::GetPlayerInfo: {
            const std::optional<GetPlayerInfo> get = Utility::Get<GetPlayerInfo>(request);
            // A request that cannot be read asks for id 0, which none of the made-up people has.
            return PlayerInfo(request, get ? get->playerID : 0, me);
        }
        case Packet::Type::ChangeIntroduction: {
            if (const std::optional<ChangeIntroduction> change = Utility::Get<ChangeIntroduction>(request)) {
                myIntroduction_ = change->text;
            }
            Packet reply;
            reply.id = request.id;
            // The reply repeats the request's own type and id and carries no result, unlike the
            // other answers here.
            reply.type = Packet::Type::ChangeIntroduction;
            return One(std::move(reply));
        }
        default: return std::nullopt;
    }
}

std::vector<Packet> Social::JoinChat(const Packet& request, const ::JoinChat& join, const TPlayer* me) {
    const Chat* chat = nullptr;
    // The cases are tried in order: an edge server, or no chat and no target at all, means the
    // channel; a chat id comes next and wins over a target id; a target needs a signed-in player
    // and a known person, or no chat would have a proper sender and name.
    if (join.edgeServerID != 0 || (join.chatID == 0 && join.targetID == 0)) {
        chat = &chats_[kChannelChatID];
    } else if (join.chatID != 0) {
        const auto found = chats_.find(join.chatID);
        if (found != chats_.end()) chat = &found->second;
    } else if (me != nullptr && Find(join.targetID) != nullptr) {
        chat = &DirectChat(join.targetID, *me);
    }
    if (chat == nullptr) {
        return One(Reply(request, Packet::Type::JoinChatResult,
                         Status<JoinChat::Result>(StatusCode::FAILED, "There is no such chat.")));
    }
    JoinChat::Result result;
    result.status = StatusCode::SUCCESS;
    result.chat = std::make_unique<TChat>(CopyRecord(chat->record));
    for (const TChatMessage& line : chat->messages) result.messages.push_back(CopyRecord(line));
    return One(Reply(request, Packet::Type::JoinChatResult, result));
}

// Answers with two packets, first the result for the request and then a push carrying the new line
// as it was stored, with its id and time.
std::vector<Packet> Social::WriteChat(const Packet& request, const ::WriteChat& write, const TPlayer* me) {
    const auto found = chats_.find(write.chatID);
    // The player is checked here because the line below takes its sender from `me`.
    if (found == chats_.end() || me == nullptr) {
        ::WriteChat::Result refused;
        refused.status = StatusCode::FAILED;
        refused.message = "There is no such chat.";
        return One(Reply(request, Packet::Type::WriteChatResult, refused));
    }
    Chat& chat = found->second;
    // A nested message wins over the plain text field, and one without text gives an empty line.
    // Id, sender and time come from this side, not from the request.
    TChatMessage line = Line(me->id, NameOf(me), write.message ? write.message->text.value_or("") : write.text, 0);
    if (write.message) {
        line.type = write.message->type;
        line.param1 = write.message->param1;
    }
    if (me->public_) line.senderEmblemID = me->public_->emblemDataID;
    // A copy is stored because the line itself is moved into the push further down; the chat's
    // last-message fields have to be read from it before that.
    chat.messages.push_back(CopyRecord(line));
    chat.record.lastMessageID = line.id;
    chat.record.lastMessage = line.text;
    chat.record.updatedAt = line.createdAt;
    ::WriteChat::Result result;
    result.status = StatusCode::SUCCESS;
    std::vector<Packet> answer = One(Reply(request, Packet::Type::WriteChatResult, result));
    ::WriteChat push;
    push.chatID = chat.record.id;
    push.message = std::make_unique<TChatMessage>(std::move(line));
    answer.push_back(Push(Packet::Type::WriteChat, push));
    return answer;
}

// The player's own id is tried first, so they get their real record and the introduction set by
// ChangeIntroduction; other ids are looked up among the made-up people.
std::vector<Packet> Social::PlayerInfo(const Packet& request, std::int64_t id, const TPlayer* me) const {
    GetPlayerInfo::Result result;
    result.status = StatusCode::SUCCESS;
    std::string introduction;
    if (me != nullptr && id == me->id) {
        result.player = std::make_unique<TPlayer>(CopyRecord(*me));
        introduction = myIntroduction_;
    } else if (const Person* person = Find(id)) {
        result.player = std::make_unique<TPlayer>(Record(*person));
        introduction = person->introduction;
    } else {
        return One(Reply(request, Packet::Type::GetPlayerInfoResult,
                         Status<GetPlayerInfo::Result>(StatusCode::FAILED, "No such player.")));
    }
    auto details = std::make_unique<TPlayerDetails>();
    // The figures are made up from the level so that they differ between people: level 12 gives
    // ranks 22 and 17, with 36 wins, 12 losses and 3 draws. A record without a public part counts
    // as level 1, which gives no draws.
    const std::int32_t level = result.player->public_ ? result.player->public_->level : 1;
    details->singleHighestRank = 10 + level;
    details->coopHighestRank = 5 + level;
    details->rankWin = 3 * level;
    details->rankLose = level;
    details->rankDraw = level / 4;
    details->heros = 2;
    details->cards = 12;
    details->emoticons = 4;
    details->emblems = 3;
    details->introduction = std::move(introduction);
    result.player->details = std::move(details);
    return One(Reply(request, Packet::Type::GetPlayerInfoResult, result));
}

}  // namespace devworld
