/*
 * Answers lobby requests from a map of rooms, one signed-in player and the id of the room that
 * player sits in, all guarded by one mutex. Answer takes the lock and hands each request to a
 * private handler, so the handlers must not lock again. No value back means the request belongs to
 * the caller, while an empty list means it was taken here with nothing to send. Creating a room
 * and joining one by id both end in Seat, which sets joinedID_; Start and Leave set it back to 0.
 * SetPlayer has to come first, or creating and joining are refused.
 */
#include "devmatch/Rooms.h"

#include "devmatch/Replies.h"
#include "engine/Log.h"
#include "net/schema/RecordCopy.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/networkSerializer.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace devmatch {

namespace {

using devmatch::One;

// Replies pass the request's id. Leave and Say leave it at 0, so their packets are tied to no
// request.
Packet Make(Packet::Type type, const WireObject& body, std::uint64_t id = 0) {
    Packet packet;
    packet.id = id;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}


// Friendly PvP (7) and friendly co-op (8) are played in rooms.
bool IsFriendship(std::int32_t mode) { return mode == 7 || mode == 8; }

// The roomID stays at its default here: JoinByID fills it in afterwards, while a refused Create
// has no room to name.
JoinRoom::Result Refused(std::int32_t status, std::string message) {
    JoinRoom::Result result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// public_ is always allocated, which lets LoadRooms read the name through it unchecked. Missing
// keys fall back to defaults, but a value of the wrong type throws a json exception, which
// LoadRooms catches.
TPlayer Master(const nlohmann::json& master) {
    TPlayer player;
    player.id = master.value("id", std::int64_t{0});
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = master.value("name", std::string());
    player.public_->level = master.value("level", 1);
    player.public_->rankEXP = master.value("rankEXP", 0);
    return player;
}

}  // namespace

// All or nothing: one bad entry discards the whole list. The rooms come back with id 0, so that
// AddRoom numbers them, and with the default maxPlayers of 2, which leaves one free seat beside
// the master.
std::optional<std::vector<DevRooms::Room>> DevRooms::LoadRooms(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        engine::Log::Error("devmatch: cannot read the rooms " + path);
        return std::nullopt;
    }
    try {
        const nlohmann::json data = nlohmann::json::parse(file);
        std::vector<Room> rooms;
        for (const nlohmann::json& entry : data.at("rooms")) {
            Room room;
            room.name = entry.at("name").get<std::string>();
            room.mode = entry.at("mode").get<std::int32_t>();
            room.secret = entry.value("secret", std::string());
            room.minLevel = entry.value("minLevel", 1);
            TPlayer master = Master(entry.at("master"));
            // The id and name are taken before the record is moved into players, since the move
            // empties its public_ pointer.
            room.masterPlayerID = master.id;
            room.masterPlayerName = master.public_->name;
            room.players.push_back(std::move(master));
            rooms.push_back(std::move(room));
        }
        return rooms;
    } catch (const nlohmann::json::exception& error) {
        engine::Log::Error("devmatch: the rooms are no rooms: " + std::string(error.what()));
        return std::nullopt;
    }
}

// A seat already taken keeps the record copied at that time; the new one is used for later seats
// and answers.
void DevRooms::SetPlayer(const TPlayer& player) {
    std::lock_guard lock(mutex_);
    player_ = CopyRecord(player);
}

void DevRooms::AddRoom(Room room) {
    std::lock_guard lock(mutex_);
    // Id 0 asks for the next free number, counted from 100. A room that brings its own id keeps it
    // and replaces a room stored under the same one.
    if (room.id == 0) room.id = nextRoomID_++;
    const std::int64_t id = room.id;
    rooms_[id] = std::move(room);
}

std::optional<DevRooms::Room> DevRooms::JoinedRoom() const {
    std::lock_guard lock(mutex_);
    const auto found = rooms_.find(joinedID_);
    if (found == rooms_.end()) return std::nullopt;
    const Room& room = found->second;
    // The values follow the order in which Room declares its fields, so a field added there needs
    // its place here too. Players are copied one by one below because their records own memory
    // through unique_ptr.
    Room copy{room.id, room.name, room.secret, room.mode, room.minLevel, room.maxPlayers, room.state,
              room.masterPlayerID, room.masterPlayerName, {}};
    for (const TPlayer& player : room.players) copy.players.push_back(CopyRecord(player));
    return copy;
}

// The lock is held until the answer is complete, including the call to startMatch_. StartGame,
// LeaveRoom and Say count as lobby requests only while the player sits in a room; otherwise they
// go back to the caller.
std::optional<std::vector<Packet>> DevRooms::Answer(const Packet& request) {
    std::lock_guard lock(mutex_);
    switch (request.type) {
        case Packet::Type::StartGame: return Joined() ? std::optional(Start(request)) : std::nullopt;
        case Packet::Type::LeaveRoom: return Joined() ? std::optional(Leave()) : std::nullopt;
        case Packet::Type::Say: return Joined() ? std::optional(Say(request)) : std::nullopt;
        case Packet::Type::GetRooms: return List(request);
        case Packet::Type::CreateRoom: return Create(request);
        case Packet::Type::JoinRoom: {
            // Joins by mode and the matchmaking cancel (id 0) are the match's.
            const std::optional<JoinRoom> join = Utility::Get<JoinRoom>(request);
            if (!join || join->id <= 0) return std::nullopt;
            return JoinByID(request, *join);
        }
        default: return std::nullopt;
    }
}

// With joinedID_ at 0 nothing is found, as no room is stored under 0. The pointer stays valid
// while other rooms are added, but not once its own room is erased.
DevRooms::Room* DevRooms::Joined() {
    const auto found = rooms_.find(joinedID_);
    return found == rooms_.end() ? nullptr : &found->second;
}

// Every room still in its lobby, the player's own among them.
std::vector<Packet> DevRooms::List(const Packet& request) const {
    GetRooms::Result result;
    result.status = StatusCode::SUCCESS;
    for (const auto& [id, room] : rooms_) {
        // No code here changes a room's state, so this drops only rooms that AddRoom brought in
        // with another one.
        if (room.state != kIdleLobby) continue;
        TRoomStub stub;
        stub.id = id;
        stub.name = room.name;
        stub.hasSecret = !room.secret.empty();
        stub.players = static_cast<std::int32_t>(room.players.size());
        stub.maxPlayers = room.maxPlayers;
        stub.mode = room.mode;
        stub.minLevel = room.minLevel;
        stub.masterPlayerName = room.masterPlayerName;
        result.rooms.push_back(std::move(stub));
    }
    return One(Make(Packet::Type::GetRoomsResult, result, request.id));
}

// The form's room, with the player as its master; the answer is a join's.
std::vector<Packet> DevRooms::Create(const Packet& request) {
    const std::optional<CreateRoom> create = Utility::Get<CreateRoom>(request);
    if (!create) return {};
    if (!player_) return One(Make(Packet::Type::JoinRoomResult, Refused(StatusCode::FAILED, "Not signed in."), request.id));
    if (!IsFriendship(create->mode) || create->name.empty()) {
        return One(Make(Packet::Type::JoinRoomResult, Refused(StatusCode::FAILED, "Rooms are for friendly matches."),
                        request.id));
    }
    Room room;
    room.id = nextRoomID_++;
    room.name = create->name;
    room.secret = create->secret;
    room.mode = create->mode;
    // A form that sends 0 or less gets 1, the lowest limit.
    room.minLevel = std::max(create->minLevel, 1);
    room.masterPlayerID = player_->id;
    room.masterPlayerName = player_->public_ ? player_->public_->name : std::string();
    const std::int64_t id = room.id;
    engine::Log::Info("devmatch: room " + std::to_string(id) + " \"" + room.name + "\" made");
    // The assignment yields the room stored in the map, so Seat works on that one and not on the
    // emptied local. Its players are still empty, which makes the maker the first one seated.
    return Seat(request, rooms_[id] = std::move(room));
}

// The checks run in a fixed order and the first that fails sets the status: room, sign-in,
// password, free seat, level. A wrong password for a full room is therefore reported as the
// password.
std::vector<Packet> DevRooms::JoinByID(const Packet& request, const JoinRoom& join) {
    const auto refuse = [&request, &join](std::int32_t status, std::string message) {
        JoinRoom::Result result = Refused(status, std::move(message));
        result.roomID = join.id;
        return One(Make(Packet::Type::JoinRoomResult, result, request.id));
    };
    const auto found = rooms_.find(join.id);
    if (found == rooms_.end() || found->second.state != kIdleLobby) {
        return refuse(StatusCode::NOT_EXIST_ROOM, "The room is gone.");
    }
    Room& room = found->second;
    if (!player_) return refuse(StatusCode::FAILED, "Not signed in.");
    // A missing password is a wrong one: the client then asks for it.
    if (!room.secret.empty() && join.secret != room.secret) return refuse(StatusCode::WRONG_PASSWORD, "Wrong password.");
    // A player who already has a seat may join again even when the room is full, for example with
    // 2 of 2 seats taken; Seat then adds no second entry.
    const bool seated = std::ranges::any_of(room.players, [this](const TPlayer& p) { return p.id == player_->id; });
    if (!seated && static_cast<std::int32_t>(room.players.size()) >= room.maxPlayers) {
        return refuse(StatusCode::FAILED, "The room is full.");
    }
    // A player without a public record counts as level 1, so a room with minLevel 2 refuses them.
    const std::int32_t level = player_->public_ ? player_->public_->level : 1;
    if (level < room.minLevel) return refuse(StatusCode::LOW_LEVEL, "Your level is too low for this room.");
    return Seat(request, room);
}

// Needs player_ to be set and room to be the one stored in rooms_, as both callers ensure.
std::vector<Packet> DevRooms::Seat(const Packet& request, Room& room) {
    if (std::ranges::none_of(room.players, [this](const TPlayer& p) { return p.id == player_->id; })) {
        room.players.push_back(CopyRecord(*player_));
    }
    joinedID_ = room.id;
    JoinRoom::Result result;
    result.status = StatusCode::SUCCESS;
    // Built after the seating, so the room sent back already lists the player.
    result.room = std::make_unique<TRoom>(ToTRoom(room));
    result.me = std::make_unique<TPlayer>(CopyRecord(*player_));
    result.roomID = room.id;
    return One(Make(Packet::Type::JoinRoomResult, result, request.id));
}

// Only the master starts; the room leaves the lobby for the scripted match.
std::vector<Packet> DevRooms::Start(const Packet&) {
    Room* room = Joined();
    if (room == nullptr || !player_ || room->masterPlayerID != player_->id) return {};
    // Copied out first, because the erase below destroys the room that the pointer leads to.
    const std::int32_t mode = room->mode;
    rooms_.erase(room->id);
    joinedID_ = 0;
    // Runs under the mutex, which is not recursive, so the callback must not call back into this
    // object. An empty callback would throw when called, hence the test.
    return startMatch_ ? startMatch_(mode) : std::vector<Packet>{};
}

// The server takes the player out and says so; an empty room goes.
std::vector<Packet> DevRooms::Leave() {
    Room* room = Joined();
    if (room == nullptr) return {};
    std::erase_if(room->players, [this](const TPlayer& seated) { return player_ && seated.id == player_->id; });
    // A room the player made and sat in alone disappears; one with others seated stays listed,
    // with its master unchanged.
    if (room->players.empty()) rooms_.erase(room->id);
    joinedID_ = 0;
    return One(Make(Packet::Type::LeaveRoom, LeaveRoom{}));
}

// A line said in the lobby goes to the room, signed with the sender.
std::vector<Packet> DevRooms::Say(const Packet& request) {
    const std::optional<::Say> said = Utility::Get<::Say>(request);
    if (!said || !player_) return {};
    ::Say relayed;
    // The id and name come from the signed-in player, and only the text is taken from the request.
    relayed.playerID = player_->id;
    relayed.name = player_->public_ ? player_->public_->name : std::string();
    relayed.text = said->text;
    return One(Make(Packet::Type::Say, relayed));
}

// Players are deep copies, so the packet shares nothing with the stored room. The minLevel and
// masterPlayerName are not carried over.
TRoom DevRooms::ToTRoom(const Room& room) const {
    TRoom troom;
    troom.id = room.id;
    troom.name = room.name;
    troom.secret = room.secret;
    troom.mode = room.mode;
    troom.state = room.state;
    troom.maxPlayers = room.maxPlayers;
    troom.masterPlayerID = room.masterPlayerID;
    for (const TPlayer& player : room.players) troom.players.push_back(CopyRecord(player));
    return troom;
}

}  // namespace devmatch
