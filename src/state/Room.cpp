/*
 * Holds the client's picture of one match room and follows the server's pushes. HandleEvent sends
 * each room packet to its handler, which decodes it, changes the records and raises an event for
 * the screens. A full room update replaces the record, rebuilds the player list, picks the
 * player's own entry out of it and then runs the state change, which loads the match scene, starts
 * music or shows the result. Players are shared pointers, so the list, the own record and the
 * frozen records may point to the same object.
 */
#include "state/Room.h"

#include <utility>

#include "app/core/Constants.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scenes.h"
#include "net/Client.h"
#include "net/EdgeClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/ChatManager.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "state/RoomMode.h"
#include "state/RoomResultPopup.h"
#include "state/RoomState.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

namespace {

constexpr std::string_view kMatchScene = "Scene_Game";

std::uint64_t lastSerial = 0;

std::uint32_t DeckOf(const TPlayer& player) {
    return player.game ? player.game->deckID : 0;
}

bool HasStats(const TPlayer& player) {
    return player.game && !player.game->stats.empty();
}

// Copies, so that a frozen record the statistics came from keeps its own.
void CarryStats(const TPlayer& from, TPlayer& to) {
    // Fills only a game part that arrived without statistics; statistics the new record brought
    // itself win. Nothing is created when either side lacks its game part.
    if (!from.game || !to.game || !to.game->stats.empty()) return;
    for (const TPlayerGameStat& stat : from.game->stats) to.game->stats.push_back(CopyRecord(stat));
}

template <class Part>
void KeepPart(const std::unique_ptr<Part>& previous, std::unique_ptr<Part>& next) {
    // A deep copy rather than a move, because the previous record may still be held elsewhere, for
    // example as a frozen one.
    if (!next && previous) next = std::make_unique<Part>(CopyRecord(*previous));
}

// The (offset+1)-th player that matches, or the last one when fewer match.
template <class Matches>
Room::PlayerPtr NthOrLast(const std::vector<Room::PlayerPtr>& players, int offset, Matches matches) {
    Room::PlayerPtr found;
    int seen = 0;
    for (const Room::PlayerPtr& player : players) {
        if (!matches(*player)) continue;
        found = player;
        // With matches A and B, offset 0 stops at A, offset 1 at B, and offset 5 runs off the end
        // and still returns B. Null comes back only when nothing matches.
        if (seen++ >= offset) break;
    }
    return found;
}

bool IsMatchSceneLoaded() {
    return engine::Scenes::Get().ActiveName() == kMatchScene;
}

}  // namespace

Room* Room::Get() {
    StateHost* host = StateHost::Get();
    return host != nullptr ? host->room() : nullptr;
}

// The id and mode are read from the member troom because the parameter has been moved from by
// then, so troom must stay declared before them. A room that is already under way can request the
// match scene from inside this constructor.
Room::Room(TRoom room, TRoomConfig config, TPlayer me)
    : serial(++lastSerial),
      troom(std::move(room)),
      troomConfig(std::move(config)),
      id(troom.id),
      mode(troom.mode),
      myTRoomPlayer_(std::make_shared<TPlayer>(std::move(me))) {
    TakePlayers();
    ChatManager::Get().OpenFakeRoomChat(id);
    HandleStateChanged(troom.state);
    StateHost::Dispatch(GameEventType::MY_ROOM_UPDATED);
}

// Moves the records out of troom, leaving its own list empty: `players` is the one to read. Anyone
// still holding a pointer from the old list keeps that record alive.
void Room::TakePlayers() {
    players.clear();
    for (TPlayer& player : troom.players) players.push_back(std::make_shared<TPlayer>(std::move(player)));
    troom.players.clear();
}

void Room::SetMyTRoomPlayer(PlayerPtr player) {
    const PlayerPtr previous = std::exchange(myTRoomPlayer_, std::move(player));
    if (previous && myTRoomPlayer_ && previous != myTRoomPlayer_) {
        KeepPart(previous->public_, myTRoomPlayer_->public_);
        KeepPart(previous->private_, myTRoomPlayer_->private_);
        KeepPart(previous->game, myTRoomPlayer_->game);
        KeepPart(previous->clan, myTRoomPlayer_->clan);
        // Comes after the game part was settled: a part copied whole already has its statistics,
        // so this acts only when the new record brought a game part without them.
        CarryStats(*previous, *myTRoomPlayer_);
    }
    StateHost::Dispatch(GameEventType::ROOM_PLAYER_UPDATED);
}

bool Room::IsMine(std::int64_t playerID) const {
    return myTRoomPlayer_ && myTRoomPlayer_->id == playerID;
}

Room::PlayerPtr Room::otherTRoomPlayer() const {
    return GetOtherTRoomPlayer(0);
}

Room::PlayerPtr Room::GetOtherTRoomPlayer(int offset) const {
    const std::uint32_t myDeck = myTRoomPlayer_ ? DeckOf(*myTRoomPlayer_) : 0;
    return NthOrLast(players, offset, [&](const TPlayer& player) { return DeckOf(player) != myDeck; });
}

Room::PlayerPtr Room::GetMyOtherTRoomPlayer(int offset) const {
    // Zero or less means the player's own record. The search below leaves that record out, so with
    // a single team mate any positive offset returns that mate, and with none it returns null.
    if (offset <= 0 || !myTRoomPlayer_) return myTRoomPlayer_;
    const std::uint32_t myDeck = DeckOf(*myTRoomPlayer_);
    return NthOrLast(players, offset,
                     [&](const TPlayer& player) { return DeckOf(player) == myDeck && !IsMine(player.id); });
}

Room::PlayerPtr Room::GetTPlayerByID(std::int64_t playerID) const {
    for (const PlayerPtr& player : players) {
        if (player->id == playerID) return player;
    }
    return nullptr;
}

// The own record starts as an object separate from the list entry with the same id, so changes
// meant for the player must go to myTRoomPlayer_ and not to the entry.
Room::PlayerPtr Room::Target(std::int64_t playerID) const {
    return IsMine(playerID) ? myTRoomPlayer_ : GetTPlayerByID(playerID);
}

void Room::HandleStateChanged(int newState) {
    // Stored before any return, so a state that is skipped below still counts as seen, and
    // receiving it again does nothing.
    const int old = std::exchange(state, newState);
    if (newState == old) return;
    // The ending states belong to a running match; without its scene they
    // are kept and nothing is shown.
    if (newState > RoomState::PLAYING && !IsMatchSceneLoaded()) return;
    if (newState >= RoomState::FINAL_READY) {
        // States above PLAYING have already returned unless the scene is active, so the scene is
        // requested only from FINAL_READY up to PLAYING. These tests depend on the numeric order
        // of the RoomState values.
        if (!IsMatchSceneLoaded()) EnterMatch();
        if (newState == RoomState::PLAYING) {
            if (StateHost* host = StateHost::Get()) {
                host->PlayMusic(LocalizerUtility::L(Utility::SFormat("bgm_mode_{0}", mode)));
            }
            if (PopupHost* popups = PopupHost::Get()) {
                popups->PlayFX(LocalizerUtility::L(Utility::SFormat("fx_mode_{0}", mode)));
            }
        }
        if (newState == RoomState::ENDED) ShowResult();
    } else if (newState == RoomState::IDLE) {
        addedFriends.clear();
        reportedInRound = false;
    }
}

void Room::EnterMatch() {
    if (StateHost* host = StateHost::Get()) host->LoadScene(kMatchScene);
    // Taken on entering the match and handed to the result popup at the end, so it is the count
    // from before any change the match brings to the bag.
    if (RoomMode::isCooperative(troom.mode)) avatarCount = AvatarCount();
}

int Room::AvatarCount() const {
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr || !myTRoomPlayer_ || !myTRoomPlayer_->public_ || !myTRoomPlayer_->public_->avatar) return 0;
    const TItem* item = player->GetItemByItemID(myTRoomPlayer_->public_->avatar->dataID);
    return item != nullptr ? item->count : 0;
}

void Room::ShowResult() {
    StateHost* host = StateHost::Get();
    if (host != nullptr && (host->GetPopup("Popup_GameResult") || host->GetPopup("Popup_GameResult_SinglePlay"))) {
        return;
    }
    if (PopupHost* popups = PopupHost::Get()) {
        const bool single = RoomMode::isSingle(mode);
        UIPopup* popup = popups->ShowPopup(single ? "Popup_GameResult_SinglePlay" : "Popup_GameResult");
        if (auto* result = dynamic_cast<RoomResultPopup*>(popup)) result->Initialize(*this, avatarCount);
    }
    if (host != nullptr) host->PlayMusic("");
    engine::Preferences& preferences = engine::Preferences::Get();
    // The early return above keeps a result that is already open from being counted twice. A
    // missing key reads as 0, so the first finished match stores 1.
    preferences.SetInt(Constants::Key::PLAY_COUNTER, preferences.GetInt(Constants::Key::PLAY_COUNTER, 0) + 1);
    preferences.Save();
}

void Room::LeaveRoom() {
    // Only tells the server; nothing in the room changes here. The leading :: picks the message
    // type, since the plain name means this method inside the class.
    EdgeClient::Get().SendPacket(Packet::Type::LeaveRoom, ::LeaveRoom{});
}

void Room::ObserveNextPlayer(int) {
    if (myTRoomPlayer_) StateHost::Dispatch(GameEventType::MY_ROOM_UPDATED);
}

void Room::HandleEvent(GameEvent& e) {
    if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    if (packet == nullptr || *packet == nullptr) return;
    // A malformed push is logged and leaves the room as it was; the scene
    // still gets the event after the room.
    engine::Guarded("Room packet", [&] {
        // Handlers decode the packet before they change a member, so a body that fails to decode
        // leaves the room untouched. Types not listed are ignored.
        switch ((*packet)->type) {
            case Packet::Type::PlayerJoined: OnPlayerJoined(**packet); break;
            case Packet::Type::PlayerLeft: OnPlayerLeft(**packet); break;
            case Packet::Type::RoomPlayerUpdated: OnRoomPlayerUpdated(**packet); break;
            case Packet::Type::TimerUpdated: OnTimerUpdated(**packet); break;
            case Packet::Type::RoomUpdated: OnRoomUpdated(**packet); break;
            case Packet::Type::RoomPlayerCardPointUpdated: OnRoomPlayerCardPointUpdated(**packet); break;
            case Packet::Type::RoomPlayerDeckUpdated: OnRoomPlayerDeckUpdated(**packet); break;
            default: break;
        }
    });
}

void Room::OnPlayerJoined(const Packet& packet) {
    std::optional<PlayerJoined> joined = Utility::Get<PlayerJoined>(packet);
    if (!joined || !joined->player) return;
    if (!GetTPlayerByID(joined->player->id)) players.push_back(std::make_shared<TPlayer>(std::move(*joined->player)));
    StateHost::Dispatch(GameEventType::ROOM_PLAYER_UPDATED);
}

void Room::OnPlayerLeft(const Packet& packet) {
    const std::optional<PlayerLeft> left = Utility::Get<PlayerLeft>(packet);
    if (!left) return;
    std::erase_if(players, [&](const PlayerPtr& player) { return player->id == left->playerID; });
    StateHost::Dispatch(GameEventType::MY_ROOM_UPDATED);
}

void Room::OnRoomPlayerUpdated(const Packet& packet) {
    std::optional<RoomPlayerUpdated> updated = Utility::Get<RoomPlayerUpdated>(packet);
    if (!updated || !updated->player) return;
    const PlayerPtr player = std::make_shared<TPlayer>(std::move(*updated->player));
    for (PlayerPtr& entry : players) {
        if (entry->id != player->id) continue;
        // Must come before the entry is replaced and before the HasStats tests below: statistics
        // carried over here also make the new record eligible for freezing.
        CarryStats(*entry, *player);
        entry = player;
        break;
    }
    if (IsMine(player->id)) {
        myTRoomPlayer_ = player;
        // The frozen record is the live object itself, not a copy, so card points written in place
        // show in it until a later push replaces the live one. A record without statistics leaves
        // the last frozen one standing.
        if (HasStats(*player)) myTroomPlayerFreezed = player;
    } else if (HasStats(*player)) {
        otherTroomPlayerFreezed = player;
    }
    StateHost::Dispatch(GameEventType::ROOM_PLAYER_UPDATED);
}

void Room::OnTimerUpdated(const Packet& packet) {
    const std::optional<TimerUpdated> timer = Utility::Get<TimerUpdated>(packet);
    if (!timer) return;
    troom.timer = timer->timer;
    troom.timerUntilAt = timer->timerUntilAt;
    StateHost::Dispatch(GameEventType::MY_ROOM_UPDATED);
}

void Room::OnRoomUpdated(const Packet& packet) {
    std::optional<RoomUpdated> updated = Utility::Get<RoomUpdated>(packet);
    if (!updated || !updated->room) return;
    troom = std::move(*updated->room);
    TakePlayers();
    const std::int64_t myID = myTRoomPlayer_ ? myTRoomPlayer_->id : 0;
    // The own record becomes the list entry itself, keeping the parts the new one lacks. Done
    // before the state change, because entering the match reads the own record for the hero count.
    if (PlayerPtr mine = GetTPlayerByID(myID)) {
        SetMyTRoomPlayer(std::move(mine));
    } else {
        // Not expected from the server: the player keeps the record it had.
        engine::Log::Warning("RoomUpdated without the player " + std::to_string(myID));
    }
    HandleStateChanged(troom.state);
    StateHost::Dispatch(GameEventType::MY_ROOM_UPDATED);
}

void Room::OnRoomPlayerCardPointUpdated(const Packet& packet) {
    const std::optional<RoomPlayerCardPointUpdated> points = Utility::Get<RoomPlayerCardPointUpdated>(packet);
    if (!points) return;
    const PlayerPtr target = Target(points->playerID);
    if (!target) return;
    // A player without a game part gets one, so the amounts are not lost. They replace the old
    // values and are not added to them.
    if (!target->game) target->game = std::make_unique<TPlayerGame>();
    target->game->spMoney = points->spMoney;
    target->game->heroMoney = points->heroMoney;
    target->game->enemyMoney = points->enemyMoney;
    StateHost::Dispatch(GameEventType::ROOM_PLAYER_UPDATED);
}

void Room::OnRoomPlayerDeckUpdated(const Packet& packet) {
    std::optional<RoomPlayerDeckUpdated> deck = Utility::Get<RoomPlayerDeckUpdated>(packet);
    if (!deck) return;
    const PlayerPtr target = Target(deck->playerID);
    if (target && target->gameDeck) {
        std::vector<TItem>& items = target->gameDeck->items;
        const auto inDeck = [&](int index) { return index >= 0 && static_cast<std::size_t>(index) < items.size(); };
        // The source is emptied before the target is written, so a card whose source and target
        // are the same slot survives. With source 2 and target 4, slot 2 becomes a blank item and
        // slot 4 takes the card, or a blank when none was sent. An index outside the deck skips
        // its half.
        if (inDeck(deck->sourceIndex)) items[static_cast<std::size_t>(deck->sourceIndex)] = TItem{};
        if (inDeck(deck->targetIndex)) {
            items[static_cast<std::size_t>(deck->targetIndex)] = deck->card ? std::move(*deck->card) : TItem{};
        }
    }
    StateHost::Dispatch(GameEventType::ROOM_PLAYER_UPDATED);
}
