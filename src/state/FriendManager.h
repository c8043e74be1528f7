#pragma once

#include <cstdint>

// The player's friends, kept between screens. Main thread only.
class FriendManager {
public:
    static FriendManager& Get();

    // Asks the world server to add that player as a friend.
    void AddFriend(std::int64_t playerID, bool withLoading);
};
