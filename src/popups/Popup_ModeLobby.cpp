/*
 * Runs the lobby of one joined room: it draws both seats, passes the player's wishes to the
 * servers and shows chat as bubbles. OnCreate remembers the room's serial, and room() compares it
 * with the room joined now, so Refresh and the invitation never act on a different room. Room
 * events lead to Refresh, Say packets to ShowSay. Starting, leaving and chatting go to the edge
 * server, while invitations go to the world server.
 */
#include "popups/Popup_ModeLobby.h"

#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityText.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/Guard.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/widgets/Selection.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "popups/Panel_Deck.h"
#include "popups/PlayerPicker.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/Popup_Select.h"
#include "ui/UITabBar.h"
#include "ui/RichText.h"

namespace {

constexpr int kPartyPromotionTab = 3;
constexpr const char* kFriendPicker = "Popup_SelectPlayer";

}  // namespace

void Popup_ModeLobby::OnCreate() {
    UIPopup::OnCreate();
    // The bubbles start invisible; SayCharacter raises their alpha when a line arrives.
    for (engine::CanvasGroup* bubble : {myGroupSay.Get(), opponentGroupSay.Get()}) {
        if (bubble) bubble->SetAlpha(0);
    }
    const Room* joined = GameManager::Get().room();
    // The serial is taken once, here. Taking it again later would tie an old lobby to a newly
    // joined room.
    if (joined) roomSerial_ = joined->serial;
    if (engine::Label* mode = txtMode.Get()) {
        mode->text = LocalizerUtility::L("Mode_" + std::to_string(joined ? joined->mode : 0));
    }
    if (engine::InputField* input = inputChat.Get()) {
        // The chat field sits 1000 units below its parent's origin and stays inactive until OnChat
        // wakes it.
        input->Owner().Transform().SetLocalPosition({0, -1000, 0});
        input->Owner().SetActive(false);
        // The lobby's handle goes along with the listener because the lambda itself holds a bare
        // `this`.
        input->onEndEdit.Connect([this](const std::string&) { OnSubmitChat(); }, engine::Handle<engine::Object>(this));
    }
}

// Callers must test for null on every use and not keep the pointer, since the joined room can
// change between two calls.
Room* Popup_ModeLobby::room() const {
    Room* joined = GameManager::Get().room();
    return joined != nullptr && joined->serial == roomSerial_ ? joined : nullptr;
}

void Popup_ModeLobby::Refresh() {
    UIPopup::Refresh();
    const Room* joined = room();
    const MyPlayer* me = MyPlayer::Get();
    // Without a room or a local player nobody is master and no seat is free, so both buttons are
    // hidden and the decks are refreshed with null.
    const bool master = joined && me && joined->troom.masterPlayerID == me->id();
    // With maxPlayers 2 and one player in the room, 1 < 2 leaves the invitation visible; the
    // second player hides it.
    const bool seatFree = joined && static_cast<int>(joined->players.size()) < joined->troom.maxPlayers;
    if (btStartGame) btStartGame->SetActive(master);
    if (btInvite) btInvite->SetActive(seatFree);
    if (Panel_Deck* deck = myDeck.Get()) deck->Refresh(joined ? joined->myTRoomPlayer().get() : nullptr, false, false);
    if (Panel_Deck* deck = opponentDeck.Get()) deck->Refresh(joined ? joined->otherTRoomPlayer().get() : nullptr, false, false);
}

void Popup_ModeLobby::HandleEvent(GameEvent& e) {
    if (e.type == GameEventType::MY_ROOM_UPDATED || e.type == GameEventType::ROOM_PLAYER_UPDATED) {
        Refresh();
        return;
    }
    if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
    // Packets of other types pass through here too, so the type is checked before the body is
    // decoded; a body that does not decode is dropped.
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    if (packet == nullptr || !*packet || (*packet)->type != Packet::Type::Say) return;
    if (const std::optional<Say> say = Utility::Get<Say>(**packet)) ShowSay(say->playerID, say->text);
}

void Popup_ModeLobby::ShowSay(std::int64_t playerID, const std::string& text) {
    // A deck with nobody on it matches nobody, even a sender without an id.
    const std::pair<Panel_Deck*, engine::CanvasGroup*> sides[] = {{myDeck.Get(), myGroupSay.Get()},
                                                                   {opponentDeck.Get(), opponentGroupSay.Get()}};
    // The first deck whose player sent the line gets the bubble. A line from anybody else is not
    // shown.
    for (const auto& [deck, bubble] : sides) {
        if (deck == nullptr || deck->tplayer() == nullptr || deck->playerID() != playerID) continue;
        if (bubble) SayCharacter(*bubble, text);
        return;
    }
}

void Popup_ModeLobby::SayCharacter(engine::CanvasGroup& groupSay, const std::string& text) {
    engine::Tweens& tweens = engine::Tweens::Get();
    engine::SceneObject& bubble = groupSay.Owner();
    // A new line restarts the bubble: the scale pops again, the old fade goes.
    tweens.Kill(bubble);
    tweens.Kill(groupSay);
    // The scale starts at 0 so that the tween has something to grow from, even when the previous
    // bubble was at full size.
    bubble.Transform().SetLocalScale({0, 0, 0});
    tweens.Scale(bubble, {1, 1, 1}, kBubblePopSeconds);
    groupSay.SetAlpha(1);
    // The delay runs beside the pop: the bubble is full size at 0.3 s, begins to fade at 3 s and
    // is gone at 4 s.
    tweens.Fade(groupSay, 0.0f, kBubbleFadeSeconds).SetDelay(kBubbleHoldSeconds);
    // Chat is typed by players, so it is escaped to show markup as plain characters.
    Utility::SetChildText(bubble, "Text", RichText::Escape(text));
}

void Popup_ModeLobby::OnOK() {
    PlayClick();
    EdgeClient::Get().SendPacket(Packet::Type::StartGame, StartGame{});
}

void Popup_ModeLobby::OnCancel() {
    UIPopup::OnCancel();
    EdgeClient::Get().SendPacket(Packet::Type::LeaveRoom, LeaveRoom{});
    GameManager::Get().HideAllPopups("Popup_Rooms");
}

// The seats are counted again here, because the room may have filled since the last Refresh.
void Popup_ModeLobby::OnInvite() {
    PlayClick();
    const Room* joined = room();
    if (joined == nullptr || static_cast<int>(joined->players.size()) >= joined->troom.maxPlayers) return;
    // The choice may be made after the lobby has closed, hence the handle. InviteFriend then looks
    // the room up once more.
    auto invite = [lobby = engine::Handle<Popup_ModeLobby>(this)](std::int64_t playerID) {
        if (lobby) lobby->InviteFriend(playerID);
    };
    // The picker's prefab is looked for first; when it is not there the plain list takes over.
    if (!engine::Resources::Find(std::string("Popups/") + kFriendPicker)) {
        PickFromFriendList(std::move(invite));
        return;
    }
    if (auto* picker = dynamic_cast<PlayerPicker*>(GameManager::Get().ShowPopup(kFriendPicker))) {
        picker->SetCallback(std::move(invite));
    }
}

// Until the friend screens bring their picker, the friends are offered as a
// plain choice list, fetched fresh.
void Popup_ModeLobby::PickFromFriendList(PlayerPicker::Callback invite) {
    FriendManager::Get().GetFriends(
        [invite = std::move(invite)] {
            // The two lists run in parallel: the row at index 2 of the names belongs to ids[2].
            // They must be filled in step.
            std::vector<std::int64_t> ids;
            std::vector<std::string> names;
            for (const TPlayer& friendPlayer : FriendManager::Get().friends) {
                ids.push_back(friendPlayer.id);
                // A friend without public data is listed by id, which keeps the row and its index.
                names.push_back(friendPlayer.public_ ? RichText::Escape(friendPlayer.public_->name) : std::to_string(friendPlayer.id));
            }
            auto* choice = GameManager::Get().ShowPopup<Popup_Select>();
            if (choice == nullptr) return;
            // The ids are copied into the callback, since the local lists are gone by the time a
            // row is chosen. An index outside the list invites nobody.
            choice->Initialize(LocalizerUtility::L("Popup_ModeLobby_Invite"), "", names, [ids, invite](int index) {
                if (index >= 0 && index < static_cast<int>(ids.size())) invite(ids[index]);
            });
        },
        false);
}

void Popup_ModeLobby::InviteFriend(std::int64_t playerID) {
    const Room* joined = room();
    if (joined == nullptr) return;
    ::InviteFriend invite;
    // The leading `::` above names the packet, because inside the class the plain name is this
    // method.
    invite.playerID = playerID;
    invite.roomID = joined->troom.id;
    // The secret travels with the room id, so the invitation carries what identifies the room as
    // well as where it is.
    invite.roomSecret = joined->troom.secret;
    // Without the server an invitee on another edge server would be sent to
    // server 0 and miss the room.
    invite.serverID = GameManager::Get().edgeServerID;
    WorldClient::Get().SendPacket(
        Packet::Type::InviteFriend, invite,
        [](const Client::PacketPtr& reply) {
            if (!reply) return;  // timed out: the loading overlay has gone, nothing to report
            const std::optional<InviteFriend::Result> result = Utility::Get<InviteFriend::Result>(*reply);
            if (!result) return;
            GameManager::Get().HandleCommonStatus(result->status, result->message, {.showCenterLabel = true});
        },
        true);
}

void Popup_ModeLobby::OnChat() {
    PlayClick();
    engine::InputField* input = inputChat.Get();
    if (input == nullptr) return;
    input->Owner().SetActive(true);
    engine::Selection::Select(&input->Owner());
}

// Runs whenever editing ends, not just on a send key, so leaving the field with text in it sends
// that text.
void Popup_ModeLobby::OnSubmitChat() {
    engine::InputField* input = inputChat.Get();
    if (input == nullptr) return;
    const std::string text(Utility::Trim(input->Text()));
    // The text is read first, then cleared, then the field is hidden. Should hiding end the edit
    // again, the second call finds an empty line and sends nothing.
    input->SetText("");
    input->Owner().SetActive(false);
    if (text.empty()) return;
    Say say;
    say.text = text;
    EdgeClient::Get().SendPacket(Packet::Type::Say, say);
}

void Popup_ModeLobby::OnPromote() {
    PlayClick();
    UIPopup* community = GameManager::Get().ShowPopup("Popup_Community");
    if (community == nullptr) return;
    // The tab bar is searched for among inactive children too; without one the popup stays on the
    // tab it opened with.
    if (auto* tabs = community->Owner().GetComponentInChildren<UITabBar>(true)) tabs->SetSelected(kPartyPromotionTab);
}

void Popup_ModeLobby::SetButtonPanel(bool isActive) {
    if (buttonPanel) buttonPanel->SetActive(isActive);
}

// Returns true for an action handled here and leaves the other names to the base class.
bool Popup_ModeLobby::InvokeAction(std::string_view action) {
    if (action == "OnInvite") {
        OnInvite();
    } else if (action == "OnChat") {
        OnChat();
    } else if (action == "OnPromote") {
        OnPromote();
    } else if (action == "ShowButtonPanel" || action == "HideButtonPanel") {
        SetButtonPanel(action == "ShowButtonPanel");
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_ModeLobby::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("myDeck", myDeck);
    fields.Field("opponentDeck", opponentDeck);
    fields.Field("txtMode", txtMode);
    fields.Field("btInvite", btInvite);
    fields.Field("btStartGame", btStartGame);
    fields.Field("myGroupSay", myGroupSay);
    fields.Field("opponentGroupSay", opponentGroupSay);
    fields.Field("inputChat", inputChat);
    fields.Field("buttonPanel", buttonPanel);
}
