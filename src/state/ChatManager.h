#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/EventListener.h"
#include "app/core/EventPublisher.h"
#include "net/Client.h"
#include "net/schema/WireMessages.h"

// The kinds of chat message; the clan chat shows ITEM_REQUEST and
// ITEM_REQUEST_REPLY as card-request entries, and a PARTY_PROMOTION carries
// the advertised room's id in param1.
struct ChatMessageType {
    static constexpr std::int32_t NORMAL = 0;
    static constexpr std::int32_t NOTICE = 1;
    static constexpr std::int32_t PARTY_PROMOTION = 2;
    static constexpr std::int32_t ITEM_REQUEST = 3;
    static constexpr std::int32_t ITEM_REQUEST_REPLY = 4;
};

// Whom a Say line is for, its chatTarget; the client never reads or sets it
// (every line it says goes to its room), so it stays out of the wire schema.
enum class ChatTarget : std::int32_t {
    NEARBY = 0,
    MEGAPHONE = 1,
    WHISPER = 2,
    WHISPER_TO = 3,
    CLAN = 4,
    CLAN_TO = 5,
    PARTY = 6,
};

// The player's chats, kept between screens and sign-ins: the world server's
// list (direct, clan and group chats), the chat of the edge server the
// player is on, the room's chat, and the local room chat that the edge
// server's Say lines fill while the player is in a room. It joins, leaves and
// closes chats, sends lines, applies the WriteChat pushes and keeps the
// unread badge. Its events go through the hub: CHAT_UPDATED with the chat,
// CHAT_MESSAGES_UPDATED first with the new message (a ChatMessage) and then
// without, CHAT_LIST_UPDATED and MY_BADGES_UPDATED.
//
// Chats are shared: a screen may keep one (or get it from an event) after
// the manager has dropped it. The manager never walks its own lists while a
// listener or callback runs, so one that closes or reloads chats from there
// leaves nothing dangling. Main thread only.
class ChatManager : public EventPublisher, public EventListener {
public:
    struct ChatMessage {
        std::int64_t id = 0;
        std::int32_t type = ChatMessageType::NORMAL;
        std::int64_t senderID = 0;
        std::string senderName;
        std::int32_t senderEmblemID = 0;
        std::string text;
        std::uint32_t createdAt = 0;
        std::int64_t param1 = 0;
        std::int64_t param2 = 0;

        // Every field of the record.
        static ChatMessage From(const TChatMessage& m);
        // A plain line with the default emblem.
        static ChatMessage Line(std::int64_t id, std::int64_t senderID, std::string senderName, std::string text,
                                std::uint32_t createdAt);
    };

    class Chat {
    public:
        // The emblem of lines that carry none of their own.
        static constexpr std::int32_t kDefaultEmblem = 11000;
        // Clan, edge and room chats keep this many of their newest lines.
        static constexpr std::size_t kMaxMessages = 100;

        explicit Chat(TChat data);

        // Takes the record; the id and the type stay those of the first.
        // Ids of the last and the read message never go back.
        void Refresh(TChat record, bool forced = false);
        // Stores a pushed line and makes it the last one; returns the line
        // (a copy: the cap may drop it at once when it is the oldest).
        ChatMessage AddMessage(const ChatMessage& m);
        ChatMessage AddMessage(const TChatMessage& m) { return AddMessage(ChatMessage::From(m)); }
        // The lines of a join, in place of those held; an edge chat starts
        // with the "GM" greeting under id 0.
        void UpdateMessages(const std::vector<TChatMessage>& list);

        // The other party: the sender unless that is the player.
        std::int64_t GetTargetID() const;
        std::string GetTargetName() const;
        // Something the player has not read.
        bool is_new() const;

        const std::int64_t id;
        const TChat::Type type;
        TChat data;
        std::string name;
        std::string lastMessage;
        std::int64_t lastMessageID = 0;
        std::int64_t updatedAt = 0;
        std::int64_t readID = 0;
        std::map<std::int64_t, ChatMessage> messages;
    };

    using ChatPtr = std::shared_ptr<Chat>;
    // Gets the chat, or null when the join failed.
    using ChatCallback = std::function<void(const ChatPtr& chat)>;
    using Callback = std::function<void()>;

    static ChatManager& Get();

    // Tests make their own; the game uses Get. Registers with itself, the
    // hub, WorldClient and EdgeClient.
    ChatManager();
    ChatManager(const ChatManager&) = delete;
    ChatManager& operator=(const ChatManager&) = delete;

    // --- Requests to the world server ------------------------------------------
    void RequestChatList(Callback onSuccess);
    void RequestJoinChat(std::int64_t chatID, ChatCallback callback);
    void RequestJoinTargetChat(std::int64_t targetID, ChatCallback callback);
    // Clan id 0 sends nothing and never calls back.
    void RequestJoinClanChat(std::int64_t clanID, ChatCallback callback);
    void RequestJoinEdgeServerChat(std::int64_t edgeServerID, ChatCallback callback);
    void RequestJoinRoomChat(std::int64_t roomID, ChatCallback callback);
    void RequestLeaveChats();
    // Only while the slot holds a chat, which stays there.
    void RequestLeaveEdgeServerChat();
    void RequestLeaveRoomChat();
    // The line comes back as a WriteChat push.
    void SendMessage(std::int64_t chatID, const std::string& text);
    // Says the filtered line in the room (edge server), while there is a room chat.
    void SendFakeRoomMessage(const std::string& text);
    void ClearFakeRoomChat() { fakeRoomChat = nullptr; }
    // A room was joined: a new local room chat, unless the one held is that room's.
    void OpenFakeRoomChat(std::int64_t roomID);
    // With the loading indicator; the callback tells whether the chat closed.
    void CloseChat(std::int64_t id, std::function<void(bool closed)> callback);

    // The reply of JoinChat. A refusal shows the server's message: as a
    // yes/no question to add the other player as a friend when the server
    // says the invited player is offline, else as an OK alert; the caller's
    // callback then gets null at once. No reply: nothing happens.
    void HandleJoinChatResult(const Client::PacketPtr& packet, const ChatCallback& callback);

    // --- Lookups -------------------------------------------------------------------
    ChatPtr GetChat(std::int64_t id) const;
    ChatPtr GetChatByTargetID(std::int64_t id) const;
    ChatPtr GetChatByClanID(std::int64_t clanID) const;
    ChatPtr GetClanChat() const;
    // The chat the record belongs to, refreshed, or a new one stored where
    // the record says (edge slot, room slot or the list).
    ChatPtr GetOrUpdateChat(TChat data);

    // Unread chats that count for the badge, plus lines of chats not held.
    std::int32_t newCount() const;
    void RefreshBadgeNewMessages();

    void HandleEvent(GameEvent& e) override;

    std::int64_t selectedChatID = 0;
    std::int32_t newUnknownMessages = 0;
    std::vector<ChatPtr> chats;
    std::map<std::int64_t, ChatPtr> chatsByTargetID;
    ChatPtr edgeServerChat;
    ChatPtr roomChat;
    ChatPtr fakeRoomChat;
    bool badgeNewMessages = false;

private:
    void Join(JoinChat request, ChatCallback callback);
    void HandleChatList(const Client::PacketPtr& packet, const Callback& onSuccess);
    void HandleCloseChat(std::int64_t id, const Client::PacketPtr& packet, const std::function<void(bool)>& callback);
    void OnWriteChat(const Packet& packet);
    void OnSay(const Packet& packet);
    // A reply callback that does nothing once this manager is gone.
    template <class Handler>
    Client::PacketCallback Reply(Handler handler);

    std::shared_ptr<ChatManager*> self_ = std::make_shared<ChatManager*>(this);
};
