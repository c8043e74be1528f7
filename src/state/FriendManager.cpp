#include "state/FriendManager.h"

#include "net/WorldClient.h"
#include "net/schema/WireMessages.h"

FriendManager& FriendManager::Get() {
    static FriendManager manager;
    return manager;
}

void FriendManager::AddFriend(std::int64_t playerID, bool withLoading) {
    ::AddFriend request;
    request.playerID = playerID;
    WorldClient::Get().SendPacket(Packet::Type::AddFriend, request, {}, withLoading);
}
