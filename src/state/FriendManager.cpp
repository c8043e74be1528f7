/*
 * Keeps a local copy of the friend lists and sends the requests that change them. A change is not
 * applied locally: its successful reply starts a fresh fetch, and HandleFriendList then swaps in
 * the lists, rebuilds the id sets, sorts, raises the events and calls the caller back last.
 * Questions and replies can outlive a manager, so their callbacks hold a weak pointer to self_ and
 * do nothing once it is gone. The order rests on ChatManager's direct chats at the time of
 * sorting; later chat activity shows only after another SortFriends.
 */
#include "state/FriendManager.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "data/LocalizerUtility.h"
#include "engine/Log.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/WireMessages.h"
#include "state/ChatManager.h"
#include "ui/RichText.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

namespace {

bool Holds(const std::vector<TPlayer>& players, std::int64_t id) {
    return std::any_of(players.begin(), players.end(), [id](const TPlayer& player) { return player.id == id; });
}

// As the alerts show it: a name is typed by its player, so tags in it stay text.
std::string NameOf(const TPlayer& player) { return player.public_ ? RichText::Escape(player.public_->name) : std::string(); }

// What orders a friend: the state of the direct chat with them, and whether
// they are online.
struct FriendKey {
    bool unread = false;
    std::int64_t updatedAt = 0;
    bool online = false;
};

// Without a direct chat the friend counts as read with time 0, and without a public part as
// offline.
FriendKey KeyOf(const TPlayer& player) {
    FriendKey key;
    if (const ChatManager::ChatPtr chat = ChatManager::Get().GetChatByTargetID(player.id)) {
        key.unread = chat->is_new();
        key.updatedAt = chat->updatedAt;
    }
    key.online = player.public_ && player.public_->online;
    return key;
}

// Online status matters only between two friends without unread lines; between two unread ones the
// later chat wins even if its friend is offline. Written as (unread, online, updatedAt), this is
// sorted: (yes, no, 50), (yes, yes, 40), (no, yes, 10), (no, no, 90). Equal keys must give false
// both ways, as std::sort demands, so the last comparison has to stay strict.
bool Before(const FriendKey& a, const FriendKey& b) {
    if (a.unread != b.unread) return a.unread;
    if (!a.unread && a.online != b.online) return a.online;
    return a.updatedAt > b.updatedAt;
}

// The reply body, or none (logged) when the reply carries none.
template <class Result>
std::optional<Result> Body(const Packet& packet, const char* what) {
    std::optional<Result> result = Utility::Get<Result>(packet);
    if (!result) engine::Log::Warning(std::string(what) + " without a body");
    return result;
}

}  // namespace

FriendManager& FriendManager::Get() {
    static FriendManager manager;
    return manager;
}

FriendManager::FriendManager() { WorldClient::Get().AddListener(*this); }

// Runs the handler only with a real reply and a living manager. The returned lambda is not
// mutable, so the handler is called as const and cannot be a mutable lambda itself.
template <class Handler>
Client::PacketCallback FriendManager::Reply(Handler handler) {
    return [self = std::weak_ptr<FriendManager*>(self_), handler = std::move(handler)](const Client::PacketPtr& reply) {
        if (!reply) return;
        if (const std::shared_ptr<FriendManager*> alive = self.lock()) handler(**alive, *reply);
    };
}

bool FriendManager::IsFriend(std::int64_t id) const { return Holds(friends, id); }
// Looks in the followings list alone. HandleFriendList enters friends into followingIDs as well,
// so the list and the set can answer differently for a friend.
bool FriendManager::IsFollowing(std::int64_t id) const { return Holds(followings, id); }
bool FriendManager::IsFollower(std::int64_t id) const { return Holds(followers, id); }

void FriendManager::GetFriends(Callback callback, bool refresh) {
    // The global ::GetFriends is the request record; the plain name would mean this method.
    WorldClient::Get().SendPacket(
        Packet::Type::GetFriends, ::GetFriends{},
        [self = std::weak_ptr<FriendManager*>(self_), callback = std::move(callback), refresh](
            const Client::PacketPtr& reply) {
            if (const std::shared_ptr<FriendManager*> alive = self.lock()) {
                (*alive)->HandleFriendList(reply, callback, refresh);
            }
        });
}

void FriendManager::HandleFriendList(const Client::PacketPtr& packet, const Callback& callback, bool refresh) {
    if (!packet) return;
    std::optional<::GetFriends::Result> result = Body<::GetFriends::Result>(*packet, "GetFriendsResult");
    // A refused request returns before anything is touched, so the lists of the last good reply
    // stay.
    if (!result || !StateHost::CommonStatus(result->status, result->message, true)) return;
    initialized = true;
    friends = std::move(result->friends);
    followers = std::move(result->followers);
    followings = std::move(result->followings);
    recommends = std::move(result->recommends);
    followerIDs.clear();
    followingIDs.clear();
    // Friends go into both sets, which lets SearchPlayers leave them out by testing the sets
    // alone. The loops read the members because the lists in result were moved from above.
    for (const TPlayer& player : friends) followerIDs.insert(player.id);
    for (const TPlayer& player : friends) followingIDs.insert(player.id);
    for (const TPlayer& player : followers) followerIDs.insert(player.id);
    for (const TPlayer& player : followings) followingIDs.insert(player.id);
    // Comes before the events and the callback, so that listeners already read finished lists and
    // sets.
    SortFriends();
    if (refresh) unreadIDs.clear();
    updateBadgeNewFriends(false);
    StateHost::Dispatch(GameEventType::FRIEND_LIST_CHANGED);
    if (callback) callback();
}

void FriendManager::SortFriends() {
    // Keys first: the chats are looked up once per friend, not per comparison.
    std::vector<std::pair<FriendKey, std::size_t>> keyed;
    keyed.reserve(friends.size());
    for (std::size_t i = 0; i < friends.size(); ++i) keyed.emplace_back(KeyOf(friends[i]), i);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
    std::vector<TPlayer> sorted;
    sorted.reserve(friends.size());
    // Each index occurs once in keyed, so no friend is moved from twice. Sorted indices 2, 0, 1
    // put the former third friend first.
    for (const auto& entry : keyed) sorted.push_back(std::move(friends[entry.second]));
    friends = std::move(sorted);
}

void FriendManager::SearchPlayers(const std::string& keyword, PlayersCallback callback) {
    SearchPlayer request;
    request.keyword = keyword;
    WorldClient::Get().SendPacket(
        Packet::Type::SearchPlayer, request,
        Reply([callback = std::move(callback)](FriendManager& manager, const Packet& reply) {
            std::optional<SearchPlayer::Result> result = Body<SearchPlayer::Result>(reply, "SearchPlayerResult");
            if (!result || !StateHost::CommonStatus(result->status, result->message, true)) return;
            std::vector<TPlayer> found;
            for (TPlayer& player : result->players) {
                if (manager.followingIDs.contains(player.id) || manager.followerIDs.contains(player.id)) continue;
                found.push_back(std::move(player));
            }
            if (callback) callback(std::move(found));
        }));
}

Client::PacketCallback FriendManager::ChangeReply(Callback callback) {
    return Reply([callback = std::move(callback)](FriendManager& manager, const Packet& reply) {
        // Add, allow and remove replies share their shape.
        std::optional<::AddFriend::Result> result = Body<::AddFriend::Result>(reply, "Friend reply");
        if (!result || !StateHost::CommonStatus(result->status, result->message, true)) return;
        // The caller's callback travels on to the reload and runs only when that succeeds too,
        // with the new lists in place.
        manager.GetFriends(callback, true);
    });
}

void FriendManager::SendAddFriend(std::int64_t playerID, Callback callback, bool withLoading) {
    ::AddFriend request;
    request.playerID = playerID;
    WorldClient::Get().SendPacket(Packet::Type::AddFriend, request, ChangeReply(std::move(callback)), withLoading);
}

void FriendManager::AddFriend(std::int64_t playerID, Callback callback, engine::SceneObject* loading,
                              bool withLoading) {
    SendAddFriend(playerID, std::move(callback), withLoading || loading != nullptr);
}

// Without a popup host nothing is asked and the action never runs. Any answer but 0 counts as a
// yes.
void FriendManager::AskThen(const std::string& question, std::function<void()> then) {
    PopupHost* popups = PopupHost::Get();
    if (popups == nullptr) return;
    popups->ShowAlert(
        Popup_Alert::Type::YES_NO, question,
        [then = std::move(then)](int answer) {
            if (answer != 0) then();
        },
        -1, -1);
}

void FriendManager::AddFriend(const TPlayer& tplayer, Callback callback) {
    // Copied because the answer may come after tplayer is gone; AllowFriend and RemoveFriend do
    // the same.
    const std::int64_t playerID = tplayer.id;
    AskThen(LocalizerUtility::L("AlertAddFriend", NameOf(tplayer)),
            [self = std::weak_ptr<FriendManager*>(self_), playerID, callback = std::move(callback)] {
                if (const auto alive = self.lock()) (*alive)->AddFriend(playerID, callback, nullptr, false);
            });
}

void FriendManager::AllowFriend(const TPlayer& tplayer, Callback callback) {
    const std::int64_t playerID = tplayer.id;
    AskThen(LocalizerUtility::L("AlertAddFriend", NameOf(tplayer)),
            [self = std::weak_ptr<FriendManager*>(self_), playerID, callback = std::move(callback)] {
                if (const auto alive = self.lock()) (*alive)->SendAddFriend(playerID, callback, false);
            });
}

void FriendManager::RemoveFriend(const TPlayer& tplayer, Callback callback) {
    const std::int64_t playerID = tplayer.id;
    // One closure serves both branches below: run at once, or handed to the question. It checks
    // for the manager when it runs, as the popup may stay open longer.
    auto send = [self = std::weak_ptr<FriendManager*>(self_), playerID, callback = std::move(callback)] {
        const auto alive = self.lock();
        if (!alive) return;
        ::RemoveFriend request;
        request.playerID = playerID;
        WorldClient::Get().SendPacket(Packet::Type::RemoveFriend, request, (*alive)->ChangeReply(callback));
    };
    if (IsFriend(playerID)) {
        AskThen(LocalizerUtility::L("AlertRemoveFriend", NameOf(tplayer)), std::move(send));
    } else {
        send();
    }
}

void FriendManager::updateBadgeNewFriends(bool value) {
    // Only a change raises the event, and the value is stored first so that a listener reads the
    // new one.
    if (badgeNewFriends == value) return;
    badgeNewFriends = value;
    StateHost::Dispatch(GameEventType::MY_BADGES_UPDATED);
}

void FriendManager::Clear() {
    friends.clear();
    followers.clear();
    followings.clear();
    invitedFriends.clear();
}
