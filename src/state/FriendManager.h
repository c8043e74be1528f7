#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/EventListener.h"
#include "app/core/EventPublisher.h"
#include "net/Client.h"
#include "net/schema/WireMessages.h"

namespace engine {
class SceneObject;
}

// The player's social graph as the world server last reported it: friends
// (sorted), followers, followings and recommended players, with id sets for
// membership; and the friend requests: add (asking first or not), allow,
// remove and search. Every successful add, allow or remove reloads the
// lists. Server failures are shown by the hub and call nothing back;
// missing replies end silently. Its events (FRIEND_LIST_CHANGED,
// MY_BADGES_UPDATED) go through the hub. Kept between sign-ins.
// Main thread only.
class FriendManager : public EventPublisher, public EventListener {
public:
    using Callback = std::function<void()>;
    using PlayersCallback = std::function<void(std::vector<TPlayer> players)>;

    static FriendManager& Get();

    // Tests make their own; the game uses Get. Registers with WorldClient.
    FriendManager();
    FriendManager(const FriendManager&) = delete;
    FriendManager& operator=(const FriendManager&) = delete;

    bool IsFriend(std::int64_t id) const;
    bool IsFollowing(std::int64_t id) const;
    bool IsFollower(std::int64_t id) const;

    // Fetches the lists; `refresh` also clears the unread marks.
    void GetFriends(Callback callback, bool refresh);
    // Unread chats first (newest first), then online friends, each by the
    // latest chat activity. Not stable.
    void SortFriends();
    // The players found, leaving out friends, followers and followings.
    void SearchPlayers(const std::string& keyword, PlayersCallback callback);
    // Sends at once; with the loading indicator when `withLoading` or a
    // loading object is given.
    void AddFriend(std::int64_t playerID, Callback callback, engine::SceneObject* loading, bool withLoading);
    // Asks the player first ("AlertAddFriend").
    void AddFriend(const TPlayer& tplayer, Callback callback);
    void AllowFriend(const TPlayer& tplayer, Callback callback);
    // Asks first ("AlertRemoveFriend") only when the player is a friend.
    void RemoveFriend(const TPlayer& tplayer, Callback callback);
    void InviteFriend(const TPlayer&, Callback) {}
    void updateBadgeNewFriends(bool value);
    // Empties the friends, followers, followings and invitations.
    void Clear();

    // Its own events are not used.
    void HandleEvent(GameEvent&) override {}

    bool initialized = false;
    std::vector<TPlayer> friends;
    std::vector<TPlayer> followers;
    std::vector<TPlayer> followings;
    std::vector<TPlayer> recommends;
    std::set<std::int64_t> followerIDs;
    std::set<std::int64_t> followingIDs;
    std::set<std::int64_t> unreadIDs;
    std::map<std::int64_t, float> invitedFriends;
    bool badgeNewFriends = false;

private:
    void SendAddFriend(std::int64_t playerID, Callback callback, bool withLoading);
    void AskThen(const std::string& question, std::function<void()> then);
    // The reply of add, allow and remove: a success reloads the lists.
    Client::PacketCallback ChangeReply(Callback callback);
    void HandleFriendList(const Client::PacketPtr& packet, const Callback& callback, bool refresh);
    template <class Handler>
    Client::PacketCallback Reply(Handler handler);

    std::shared_ptr<FriendManager*> self_ = std::make_shared<FriendManager*>(this);
};
