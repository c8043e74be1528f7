#include "devmatch/Rooms.h"

#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

namespace devmatch {

namespace {

Packet Make(Packet::Type type, const WireObject& body, std::uint64_t id = 0) {
    Packet packet;
    packet.id = id;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

std::vector<Packet> One(Packet packet) {
    std::vector<Packet> packets;
    packets.push_back(std::move(packet));
    return packets;
}

template <class Record>
Record Copy(const Record& record) {
    Packet carrier;
    Utility::AppendValue(carrier, record);
    return Utility::Get<Record>(carrier).value_or(Record{});
}

}  // namespace

void DevRooms::SetPlayer(const TPlayer& player) {
    std::lock_guard lock(mutex_);
    player_ = Copy(player);
}

void DevRooms::AddRoom(Room room) {
    std::lock_guard lock(mutex_);
    if (room.id == 0) room.id = nextRoomID_++;
    const std::int64_t id = room.id;
    rooms_[id] = std::move(room);
}

std::optional<DevRooms::Room> DevRooms::JoinedRoom() const {
    std::lock_guard lock(mutex_);
    const auto found = rooms_.find(joinedID_);
    if (found == rooms_.end()) return std::nullopt;
    const Room& room = found->second;
    Room copy{room.id, room.name, room.secret, room.mode, room.minLevel, room.maxPlayers, room.state,
              room.masterPlayerID, room.masterPlayerName, {}};
    for (const TPlayer& player : room.players) copy.players.push_back(Copy(player));
    return copy;
}

std::optional<std::vector<Packet>> DevRooms::Answer(const Packet& request) {
    std::lock_guard lock(mutex_);
    switch (request.type) {
        case Packet::Type::StartGame: return Joined() ? std::optional(Start(request)) : std::nullopt;
        case Packet::Type::LeaveRoom: return Joined() ? std::optional(Leave()) : std::nullopt;
        case Packet::Type::Say: return Joined() ? std::optional(Say(request)) : std::nullopt;
        default: return std::nullopt;
    }
}

DevRooms::Room* DevRooms::Joined() {
    const auto found = rooms_.find(joinedID_);
    return found == rooms_.end() ? nullptr : &found->second;
}

// Only the master starts; the room leaves the lobby for the scripted match.
std::vector<Packet> DevRooms::Start(const Packet&) {
    Room* room = Joined();
    if (room == nullptr || !player_ || room->masterPlayerID != player_->id) return {};
    const std::int32_t mode = room->mode;
    rooms_.erase(room->id);
    joinedID_ = 0;
    return startMatch_ ? startMatch_(mode) : std::vector<Packet>{};
}

// The server takes the player out and says so; an empty room goes.
std::vector<Packet> DevRooms::Leave() {
    Room* room = Joined();
    if (room == nullptr) return {};
    std::erase_if(room->players, [this](const TPlayer& seated) { return player_ && seated.id == player_->id; });
    if (room->players.empty()) rooms_.erase(room->id);
    joinedID_ = 0;
    return One(Make(Packet::Type::LeaveRoom, LeaveRoom{}));
}

// A line said in the lobby goes to the room, signed with the sender.
std::vector<Packet> DevRooms::Say(const Packet& request) {
    const std::optional<::Say> said = Utility::Get<::Say>(request);
    if (!said || !player_) return {};
    ::Say relayed;
    relayed.playerID = player_->id;
    relayed.name = player_->public_ ? player_->public_->name : std::string();
    relayed.text = said->text;
    return One(Make(Packet::Type::Say, relayed));
}

TRoom DevRooms::ToTRoom(const Room& room) const {
    TRoom troom;
    troom.id = room.id;
    troom.name = room.name;
    troom.secret = room.secret;
    troom.mode = room.mode;
    troom.state = room.state;
    troom.maxPlayers = room.maxPlayers;
    troom.masterPlayerID = room.masterPlayerID;
    for (const TPlayer& player : room.players) troom.players.push_back(Copy(player));
    return troom;
}

}  // namespace devmatch
