/*
 * Holds the player's chats and keeps them in step with the servers. Requests go out through
 * WorldClient, and their replies create or refresh shared Chat objects; pushed lines come in
 * through HandleEvent and are added to the chat they name. The edge server chat and the room chat
 * each have a slot of their own, other chats sit in the chats list, and Say lines from the edge
 * server go to a separate local room chat. Changes are announced as StateHost events, and the
 * new-message badge is worked out again from read and newest ids.
 */
#include "state/ChatManager.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/core/GameEvent.h"
#include "data/BadWordFilter.h"
#include "data/LocalizerUtility.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

namespace {

// 0 while no player is signed in; GetTargetID and GetTargetName then take any chat with a nonzero
// sender as started by the other side.
std::int64_t MyID() {
    const MyPlayer* player = MyPlayer::Get();
    return player != nullptr ? player->id() : 0;
}

// Only these chats drop their oldest lines.
bool IsCapped(TChat::Type type) {
    // Chats of other types keep growing until UpdateMessages replaces their lines.
    return type == TChat::Type::Clan || type == TChat::Type::Edge || type == TChat::Type::Room;
}

}  // namespace

// --- ChatMessage --------------------------------------------------------------

ChatManager::ChatMessage ChatManager::ChatMessage::From(const TChatMessage& m) {
    ChatMessage message;
    message.id = m.id;
    message.type = m.type;
    message.senderID = m.senderID;
    message.senderName = m.senderName.value_or("");
    message.senderEmblemID = m.senderEmblemID;
    message.text = m.text.value_or("");
    message.createdAt = m.createdAt;
    message.param1 = m.param1;
    message.param2 = m.param2;
    return message;
}

ChatManager::ChatMessage ChatManager::ChatMessage::Line(std::int64_t id, std::int64_t senderID, std::string senderName,
                                                        std::string text, std::uint32_t createdAt) {
    // For lines made on the client: the fields not set here, such as type and the two params, keep
    // their defaults.
    ChatMessage message;
    message.id = id;
    message.senderID = senderID;
    message.senderName = std::move(senderName);
    message.senderEmblemID = Chat::kDefaultEmblem;
    message.text = std::move(text);
    message.createdAt = createdAt;
    return message;
}

// --- Chat ------------------------------------------------------------------------

ChatManager::Chat::Chat(TChat record) : id(record.id), type(record.type) { Refresh(std::move(record)); }

// Updates the chat in place, so everyone holding the pointer sees the new record. The id and type
// stay as they were at construction, and the type decides where the name comes from: the other
// player, a localized title or the record itself.
void ChatManager::Chat::Refresh(TChat record, bool) {
    data = std::move(record);
    switch (type) {
        case TChat::Type::Direct: name = GetTargetName(); break;
        case TChat::Type::Clan: name = LocalizerUtility::L("Popup_GlobalChats_Clan"); break;
        case TChat::Type::Edge: name = LocalizerUtility::L("Popup_GlobalChats_Edge"); break;
        case TChat::Type::Room: name = LocalizerUtility::L("Popup_GlobalChats_Room"); break;
        default: name = data.name; break;
    }
    lastMessage = data.lastMessage.value_or("");
    updatedAt = data.updatedAt;
    // Ids only move forward, and 0 leaves them alone: with 40 held, a record saying 35 or 0 keeps
    // 40, and one saying 43 raises it to 43. A late record thus cannot make read lines count as
    // new.
    if (data.lastMessageID != 0) lastMessageID = std::max(lastMessageID, data.lastMessageID);
    if (data.readID != 0) readID = std::max(readID, data.readID);
}

ChatManager::ChatMessage ChatManager::Chat::AddMessage(const ChatMessage& m) {
    // Lines are keyed by id, so a line that arrives twice replaces itself and does not appear
    // double.
    messages[m.id] = m;
    lastMessage = m.text;
    lastMessageID = std::max(lastMessageID, m.id);
    updatedAt = m.createdAt;
    // The lowest ids go first. A line older than all those held in a full chat is dropped right
    // away, which is why the caller gets m back and not a reference into the map.
    if (IsCapped(type)) {
        while (messages.size() > kMaxMessages) messages.erase(messages.begin());
    }
    return m;
}

void ChatManager::Chat::UpdateMessages(const std::vector<TChatMessage>& list) {
    // The list replaces all held lines and is not merged with them. lastMessageID and readID are
    // left alone.
    messages.clear();
    if (type == TChat::Type::Edge) {
        // Id 0 sorts ahead of lines with positive ids, so the tip stands at the top, and it is the
        // first to go once the cap is passed.
        messages[0] = ChatMessage::Line(0, 0, "GM", LocalizerUtility::L("GameTip"), 0);
    }
    for (const TChatMessage& m : list) messages[m.id] = ChatMessage::From(m);
}

std::int64_t ChatManager::Chat::GetTargetID() const {
    // The side that is not the player. For player 7, a chat from 7 to 9 and one from 9 to 7 both
    // give 9.
    return data.senderID != MyID() ? data.senderID : data.targetID;
}

std::string ChatManager::Chat::GetTargetName() const {
    return data.senderID != MyID() ? data.senderName : data.targetName;
}

bool ChatManager::Chat::is_new() const {
    const std::int64_t newest = messages.empty() ? lastMessageID : messages.rbegin()->first;
    return readID != newest;
}

// --- The manager --------------------------------------------------------------------

ChatManager& ChatManager::Get() {
    // Created on the first call, which is also when it starts listening to the clients.
    static ChatManager manager;
    return manager;
}

ChatManager::ChatManager() {
    AddListener(*this);
    // The host's events are heard only if the host exists by the first Get(), as no later step
    // subscribes to them.
    if (StateHost* host = StateHost::Get()) host->Events().AddListener(*this);
    WorldClient::Get().AddListener(*this);
    EdgeClient::Get().AddListener(*this);
}

// Wraps a reply handler so that it runs only while the manager lives. The callback holds a weak
// pointer to self_, and once that is gone the reply is dropped without calling the handler.
template <class Handler>
Client::PacketCallback ChatManager::Reply(Handler handler) {
    return [self = std::weak_ptr<ChatManager*>(self_), handler = std::move(handler)](const Client::PacketPtr& reply) {
        if (const std::shared_ptr<ChatManager*> alive = self.lock()) handler(**alive, reply);
    };
}

void ChatManager::RequestChatList(Callback onSuccess) {
    WorldClient::Get().SendPacket(Packet::Type::ListChat, ListChat{},
                                  Reply([onSuccess = std::move(onSuccess)](ChatManager& manager,
                                                                           const Client::PacketPtr& reply) {
                                      manager.HandleChatList(reply, onSuccess);
                                  }));
}

// The join requests meet here: each caller fills in the one id that names its chat, and the reply
// is handled the same way for all.
void ChatManager::Join(JoinChat request, ChatCallback callback) {
    WorldClient::Get().SendPacket(
        Packet::Type::JoinChat, request,
        Reply([callback = std::move(callback)](ChatManager& manager, const Client::PacketPtr& reply) {
            manager.HandleJoinChatResult(reply, callback);
        }));
}

void ChatManager::RequestJoinChat(std::int64_t chatID, ChatCallback callback) {
    JoinChat request;
    request.chatID = chatID;
    Join(std::move(request), std::move(callback));
}

void ChatManager::RequestJoinTargetChat(std::int64_t targetID, ChatCallback callback) {
    JoinChat request;
    request.targetID = targetID;
    Join(std::move(request), std::move(callback));
}

void ChatManager::RequestJoinClanChat(std::int64_t clanID, ChatCallback callback) {
    // 0 means no clan. Nothing is sent and the callback is not called.
    if (clanID == 0) return;
    JoinChat request;
    request.clanID = clanID;
    Join(std::move(request), std::move(callback));
}

void ChatManager::RequestJoinEdgeServerChat(std::int64_t edgeServerID, ChatCallback callback) {
    JoinChat request;
    request.edgeServerID = edgeServerID;
    Join(std::move(request), std::move(callback));
}

void ChatManager::RequestJoinRoomChat(std::int64_t roomID, ChatCallback callback) {
    JoinChat request;
    request.roomID = roomID;
    Join(std::move(request), std::move(callback));
}

void ChatManager::RequestLeaveChats() {
    LeaveChat request;
    request.leaveChats = true;
    WorldClient::Get().SendPacket(Packet::Type::LeaveChat, request);
}

void ChatManager::RequestLeaveEdgeServerChat() {
    // Nothing is sent without a held chat. The slot itself is not cleared here.
    if (!edgeServerChat) return;
    LeaveChat request;
    request.leaveEdgeServerChat = true;
    WorldClient::Get().SendPacket(Packet::Type::LeaveChat, request);
}

void ChatManager::RequestLeaveRoomChat() {
    if (!roomChat) return;
    LeaveChat request;
    request.leaveRoomChat = true;
    WorldClient::Get().SendPacket(Packet::Type::LeaveChat, request);
}

// The line is not added to the chat here; it enters through OnWriteChat when the server pushes it.
void ChatManager::SendMessage(std::int64_t chatID, const std::string& text) {
    WriteChat request;
    request.chatID = chatID;
    request.text = text;
    WorldClient::Get().SendPacket(Packet::Type::WriteChat, request);
}

void ChatManager::SendFakeRoomMessage(const std::string& text) {
    // OpenFakeRoomChat must have run first, or the text is dropped.
    if (!fakeRoomChat) return;
    Say request;
    request.text = BadWordFilter::FilterString(text);
    EdgeClient::Get().SendPacket(Packet::Type::Say, request);
}

void ChatManager::OpenFakeRoomChat(std::int64_t roomID) {
    // Opening the same room again keeps its lines; another room starts with an empty chat.
    if (fakeRoomChat && fakeRoomChat->data.roomID == roomID) return;
    TChat record;
    record.type = TChat::Type::Room;
    record.roomID = roomID;
    fakeRoomChat = std::make_shared<Chat>(std::move(record));
}

void ChatManager::CloseChat(std::int64_t id, std::function<void(bool)> callback) {
    ::CloseChat request;
    request.chatID = id;
    WorldClient::Get().SendPacket(
        Packet::Type::CloseChat, request,
        Reply([id, callback = std::move(callback)](ChatManager& manager, const Client::PacketPtr& reply) {
            manager.HandleCloseChat(id, reply, callback);
        }),
        true);
}

// --- Replies --------------------------------------------------------------------------

void ChatManager::HandleChatList(const Client::PacketPtr& packet, const Callback& onSuccess) {
    // A null packet, an unreadable body or a failing status leaves the held chats as they are, and
    // onSuccess is not called.
    if (!packet) return;
    std::optional<ListChat::Result> result = Utility::Get<ListChat::Result>(*packet);
    if (!result || !StatusCode::IsSuccess(result->status)) return;
    // The fresh list takes over from the count of lines whose chats were not known.
    newUnknownMessages = 0;
    // Starts as all held chats; each record in the reply strikes out its own, and what remains was
    // not reported and is removed below. With 1, 2 and 3 held and 2, 3 and 4 in the reply, old
    // ends as 1 and chats as 2, 3 and 4.
    std::vector<ChatPtr> old = chats;
    // Rebuilt from every list reply; a join does not add to it.
    chatsByTargetID.clear();
    for (TChat& record : result->chats) {
        // Read before the record is moved into GetOrUpdateChat.
        const std::int64_t recordID = record.id;
        std::erase_if(old, [recordID](const ChatPtr& chat) { return chat->id == recordID; });
        ChatPtr chat = GetOrUpdateChat(std::move(record));
        chatsByTargetID[chat->GetTargetID()] = chat;
    }
    std::erase_if(chats, [&old](const ChatPtr& chat) { return std::find(old.begin(), old.end(), chat) != old.end(); });
    StateHost::Dispatch(GameEventType::CHAT_LIST_UPDATED);
    RefreshBadgeNewMessages();
    if (onSuccess) onSuccess();
}

void ChatManager::HandleJoinChatResult(const Client::PacketPtr& packet, const ChatCallback& callback) {
    // Neither a null packet nor a missing body reaches the callback, so a caller cannot count on
    // being called back.
    if (!packet) return;
    std::optional<JoinChat::Result> result = Utility::Get<JoinChat::Result>(*packet);
    if (!result) {
        engine::Log::Warning("JoinChatResult without a body");
        return;
    }
    if (StatusCode::IsSuccess(result->status) && !result->chat) {
        // Nothing to store: a chat made up here would enter the list under id 0.
        engine::Log::Warning("JoinChatResult without a chat");
        if (callback) callback(nullptr);
        return;
    }
    if (StatusCode::IsSuccess(result->status)) {
        ChatPtr chat = GetOrUpdateChat(std::move(*result->chat));
        // The lines go in before the callback and the event, so both find the chat filled.
        chat->UpdateMessages(result->messages);
        if (callback) callback(chat);
        StateHost::Dispatch(GameEventType::CHAT_UPDATED, chat);
        return;
    }
    PopupHost* popups = PopupHost::Get();
    if (!result->message.empty() && popups != nullptr) {
        // An offline invitee brings a yes/no question, and any answer but 0 sends a friend
        // request. Other refusals only show the server's message.
        if (result->targetStatus == StatusCode::SUCCESS_INVITED_OFFLINE) {
            const std::int64_t targetID = result->targetID;
            popups->ShowAlert(
                Popup_Alert::Type::YES_NO, result->message,
                [targetID](int answer) {
                    if (answer != 0) FriendManager::Get().AddFriend(targetID, nullptr, nullptr, false);
                },
                -1, -1);
        } else {
            popups->ShowAlert(Popup_Alert::Type::OK, result->message, nullptr, -1, -1);
        }
    }
    if (callback) callback(nullptr);
}

void ChatManager::HandleCloseChat(std::int64_t id, const Client::PacketPtr& packet,
                                  const std::function<void(bool)>& callback) {
    // A null packet calls nothing, while a refusal calls back with false and keeps the chat.
    if (!packet) return;
    const std::optional<::CloseChat::Result> result = Utility::Get<::CloseChat::Result>(*packet);
    if (!result || !StatusCode::IsSuccess(result->status)) {
        if (callback) callback(false);
        return;
    }
    // The id may belong to the list or to either slot, so all three are checked. They are updated
    // before the callback and the event, which then no longer find the chat there.
    std::erase_if(chats, [id](const ChatPtr& chat) { return chat->id == id; });
    if (edgeServerChat && edgeServerChat->id == id) edgeServerChat = nullptr;
    if (roomChat && roomChat->id == id) roomChat = nullptr;
    if (callback) callback(true);
    StateHost::Dispatch(GameEventType::CHAT_LIST_UPDATED);
}

// --- Lookups ------------------------------------------------------------------------------

ChatManager::ChatPtr ChatManager::GetChat(std::int64_t id) const {
    // The slots are checked first because their chats are not kept in the list. The local chat of
    // Say lines is not found here.
    if (edgeServerChat && edgeServerChat->id == id) return edgeServerChat;
    if (roomChat && roomChat->id == id) return roomChat;
    const auto found = std::find_if(chats.begin(), chats.end(), [id](const ChatPtr& chat) { return chat->id == id; });
    return found == chats.end() ? nullptr : *found;
}

ChatManager::ChatPtr ChatManager::GetChatByTargetID(std::int64_t id) const {
    const auto found = chatsByTargetID.find(id);
    return found == chatsByTargetID.end() ? nullptr : found->second;
}

ChatManager::ChatPtr ChatManager::GetChatByClanID(std::int64_t clanID) const {
    // Without this, 0 would match the first chat that belongs to no clan.
    if (clanID == 0) return nullptr;
    const auto found = std::find_if(chats.begin(), chats.end(),
                                    [clanID](const ChatPtr& chat) { return chat->data.clanID == clanID; });
    return found == chats.end() ? nullptr : *found;
}

ChatManager::ChatPtr ChatManager::GetClanChat() const {
    const MyPlayer* player = MyPlayer::Get();
    // The public profile can be absent. A player without a clan has id 0 and gets null from the
    // lookup.
    if (player == nullptr || !player->tplayer().public_) return nullptr;
    return GetChatByClanID(player->tplayer().public_->clanID);
}

ChatManager::ChatPtr ChatManager::GetOrUpdateChat(TChat data) {
    // A record with an edge server id goes to that slot, even if it also has a room id; one with
    // only a room id goes to the room slot. Each slot holds one chat, refreshed in place once it
    // exists.
    ChatPtr* slot = data.edgeServerID != 0 ? &edgeServerChat : data.roomID != 0 ? &roomChat : nullptr;
    if (slot != nullptr) {
        if (*slot) {
            (*slot)->Refresh(std::move(data));
        } else {
            *slot = std::make_shared<Chat>(std::move(data));
        }
        return *slot;
    }
    if (ChatPtr held = [&] {
            const std::int64_t id = data.id;
            const auto found =
                std::find_if(chats.begin(), chats.end(), [id](const ChatPtr& chat) { return chat->id == id; });
            return found == chats.end() ? nullptr : *found;
        }()) {
        // Refreshing the held object keeps pointers in other hands valid and current.
        held->Refresh(std::move(data));
        return held;
    }
    chats.push_back(std::make_shared<Chat>(std::move(data)));
    return chats.back();
}

std::int32_t ChatManager::newCount() const {
    // Until a list has arrived, only lines for unknown chats can be counted.
    if (chats.empty()) return newUnknownMessages;
    const FriendManager& friends = FriendManager::Get();
    std::int32_t count = 0;
    for (const ChatPtr& chat : chats) {
        if (chat->type == TChat::Type::Edge || chat->type == TChat::Type::Room || !chat->is_new()) continue;
        const std::int64_t target = chat->GetTargetID();
        // Counts chats, not lines. A direct chat counts only if its target is a friend, unless the
        // friend list is not loaded yet; a chat without a target always counts. Three new chats,
        // one of them with a stranger, plus 2 unknown lines give 4.
        if (target == 0 || !friends.initialized || friends.IsFriend(target)) ++count;
    }
    return count + newUnknownMessages;
}

void ChatManager::RefreshBadgeNewMessages() {
    const bool badge = newCount() > 0;
    // The event goes out only when the badge turns on or off: a count going from 2 to 5 raises
    // none, from 1 to 0 raises one.
    if (badge == badgeNewMessages) return;
    badgeNewMessages = badge;
    StateHost::Dispatch(GameEventType::MY_BADGES_UPDATED);
}

// --- Pushes ---------------------------------------------------------------------------------

void ChatManager::HandleEvent(GameEvent& e) {
    if (e.type == GameEventType::EDGE_SOCKET_DISCONNECTED) {
        // The request goes to the world server, so it can still be sent after the edge connection
        // has dropped.
        if (edgeServerChat) RequestLeaveEdgeServerChat();
        return;
    }
    if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    if (packet == nullptr || !*packet) return;
    // An own copy of the pointer keeps the packet alive while listeners run.
    const Client::PacketPtr held = *packet;
    engine::Guarded("ChatManager packet", [&] {
        if (held->type == Packet::Type::WriteChat) OnWriteChat(*held);
        if (held->type == Packet::Type::Say) OnSay(*held);
    });
}

void ChatManager::OnWriteChat(const Packet& packet) {
    const std::optional<WriteChat> push = Utility::Get<WriteChat>(packet);
    if (!push || !push->message) {
        engine::Log::Warning("WriteChat push without a message");
        return;
    }
    const std::int64_t chatID = push->chatID;
    // Held here: the chat stays alive while listeners run, whatever they do.
    if (const ChatPtr chat = GetChat(chatID)) {
        const ChatMessage added = chat->AddMessage(*push->message);
        if (selectedChatID == chatID) chat->readID = std::max(chat->readID, push->message->id);
        StateHost::Dispatch(GameEventType::CHAT_MESSAGES_UPDATED, added);
    } else {
        // The line itself is not kept; it only counts towards the badge until the next chat list
        // resets the count.
        ++newUnknownMessages;
    }
    if (selectedChatID != chatID) RefreshBadgeNewMessages();
    // Sent for unknown chats too and carries no line, unlike the event above, which passes the
    // added one.
    StateHost::Dispatch(GameEventType::CHAT_MESSAGES_UPDATED);
}

void ChatManager::OnSay(const Packet& packet) {
    const Room* room = Room::Get();
    if (room == nullptr) return;
    const std::optional<Say> say = Utility::Get<Say>(packet);
    // Say packets marked notInChat, like those arriving outside a room, leave no line.
    if (!say || say->notInChat) return;
    // Makes sure the local chat belongs to the current room before the line is added; after a room
    // change this starts a fresh one.
    OpenFakeRoomChat(room->id);
    const ChatPtr chat = fakeRoomChat;
    // Say lines carry no id of their own; they number on from the newest.
    const auto createdAt = static_cast<std::uint32_t>(EdgeClient::Get().serverTime());
    const ChatMessage added =
        chat->AddMessage(ChatMessage::Line(chat->lastMessageID + 1, say->playerID, say->name, say->text, createdAt));
    StateHost::Dispatch(GameEventType::CHAT_MESSAGES_UPDATED, added);
    StateHost::Dispatch(GameEventType::CHAT_MESSAGES_UPDATED);
}
