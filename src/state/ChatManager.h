#pragma once

#include <functional>

#include "net/Client.h"

// The player's chats, kept between screens. Main thread only.
class ChatManager {
public:
    class Chat;
    using ChatCallback = std::function<void(Chat* chat)>;

    static ChatManager& Get();

    // The reply of JoinChat. A refusal shows the server's message: as a
    // yes/no question to add the other player as a friend when the server
    // says the invited player is offline, else as an OK alert; the caller's
    // callback then gets null. No reply: nothing happens.
    void HandleJoinChatResult(const Client::PacketPtr& packet, const ChatCallback& callback);
};
