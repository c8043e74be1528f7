/*
 * Drives the friend list and the guide quest selection against a loopback server and a fake hub
 * that records what they raise, report and ask. A request leaves through the process-wide
 * WorldClient, the test answers the n-th packet of a type from the server side, and the reply
 * takes effect while the client is pumped. Assertions about a reply therefore follow a pump that
 * waits for a visible effect, such as a raised event or a reported status. The quest test at the
 * end needs no connection: it signs a player in with chosen achievement states and reads the
 * selections back.
 */
#include "state/FriendManager.h"

#include <gtest/gtest.h>

#include "StateFixture.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "net/LoadingIndicator.h"
#include "net/WorldClient.h"
#include "state/ChatManager.h"
#include "state/GuideQuest.h"

namespace {

using namespace state_test;
using Events = std::vector<GameEventType>;

TPlayer Player(std::int64_t id, bool online = false, std::string name = "") {
    TPlayer player;
    player.id = id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->online = online;
    player.public_->name = std::move(name);
    return player;
}

std::vector<std::int64_t> Ids(const std::vector<TPlayer>& players) {
    std::vector<std::int64_t> ids;
    for (const TPlayer& player : players) ids.push_back(player.id);
    return ids;
}

// Friends sort by the direct chats of the process's chat store; each test
// leaves that index as it found it.
class FriendsTest : public StateTest {
protected:
    // The server is a member, so it is already built when this body asks for its port. The
    // destructor body runs before the members go, so the connection is closed while the server
    // still exists.
    FriendsTest() { WorldClient::Get().Connect("127.0.0.1", world_.port()); }
    ~FriendsTest() override {
        WorldClient::Get().CloseSilently();
        ChatManager::Get().chatsByTargetID.clear();
    }
    // A direct chat with that friend, unread or not, last active at `at`.
    static void ChatWith(std::int64_t id, bool unread, std::int64_t at) {
        // Unread and read chats differ only in lastMessageID, 2 against 0. Friend 3 gets chat id
        // 103, so a mix-up of chat id and friend id shows; the index key is the friend's id.
        TChat record;
        record.id = 100 + id;
        record.updatedAt = at;
        record.lastMessageID = unread ? 2 : 0;
        ChatManager::Get().chatsByTargetID[id] = std::make_shared<ChatManager::Chat>(std::move(record));
    }
    template <class... Players>
    static std::vector<TPlayer> List(Players... players) {
        // TPlayer owns its public part through a unique_ptr, and a braced list would have to copy
        // it. The comma fold moves the players in from left to right, so the argument order is
        // kept.
        std::vector<TPlayer> list;
        (list.push_back(std::move(players)), ...);
        return list;
    }
    // Answers the n-th GetFriends and pumps until the list is applied.
    void AnswerFriends(std::size_t nth, GetFriends::Result reply) {
        // Counted before the answer, so events left from earlier steps do not end the wait. A
        // failed ASSERT here leaves only this helper; the calling test runs on.
        const std::size_t before = hub_.raised.size();
        ASSERT_TRUE(Answer(world_, Packet::Type::GetFriends, nth, Packet::Type::GetFriendsResult, reply));
        ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.raised.size() > before; }));
    }
    loopback::LoopbackServer world_;
    FriendManager friends_;
};

TEST_F(FriendsTest, UnreadChatsComeFirstThenOnlineFriendsEachByTheLatestActivity) {
    ChatWith(1, true, 10);    // unread, old
    ChatWith(2, true, 50);    // unread, newer
    ChatWith(3, false, 90);   // read, online
    ChatWith(4, false, 95);   // read, offline
    // 5: online without a chat; 6: offline without a chat.
    friends_.friends = List(Player(6), Player(5, true), Player(4), Player(3, true), Player(1), Player(2, true));
    friends_.SortFriends();
    // Friend 1 is offline with the oldest activity, 10, yet its unread chat puts it ahead of the
    // online 3. Friend 4 has the latest activity, 95, but being offline it falls behind 5, who is
    // online without a chat. Within the online and offline groups, a friend without a chat comes
    // last.
    EXPECT_EQ(Ids(friends_.friends), (std::vector<std::int64_t>{2, 1, 3, 5, 4, 6}));
}

TEST_F(FriendsTest, AListReplyReplacesTheListsAndFillsBothIdSets) {
    int calls = 0;
    friends_.unreadIDs = {3};
    friends_.badgeNewFriends = true;
    friends_.GetFriends([&] { ++calls; }, false);
    GetFriends::Result reply;
    reply.message = "welcome";
    reply.friends = List(Player(1), Player(2, true));
    reply.followers = List(Player(3));
    reply.followings = List(Player(4));
    reply.recommends = List(Player(5));
    AnswerFriends(1, std::move(reply));

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(friends_.initialized);
    EXPECT_EQ(Ids(friends_.friends), (std::vector<std::int64_t>{2, 1})) << "sorted";
    // Each set joins the friends with one other list: {1, 2} with follower 3, and {1, 2} with
    // following 4. The recommended player 5 enters neither.
    EXPECT_EQ(friends_.followerIDs, (std::set<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(friends_.followingIDs, (std::set<std::int64_t>{1, 2, 4}));
    EXPECT_TRUE(friends_.IsFollower(3));
    EXPECT_TRUE(friends_.IsFollowing(4));
    EXPECT_FALSE(friends_.IsFollowing(1)) << "friends are not in the followings list";
    EXPECT_EQ(friends_.unreadIDs, std::set<std::int64_t>{3}) << "kept without refresh";
    EXPECT_EQ(hub_.raised, (Events{GameEventType::MY_BADGES_UPDATED, GameEventType::FRIEND_LIST_CHANGED}));
    ASSERT_EQ(hub_.statuses.size(), 1u);
    EXPECT_EQ(hub_.statuses[0].message, "welcome");

    friends_.GetFriends([&] { ++calls; }, true);
    GetFriends::Result refused;
    refused.status = -1;
    // AnswerFriends is not used here because it waits for a raised event. What can be awaited
    // after a refusal is the second reported status, the first being "welcome".
    ASSERT_TRUE(Answer(world_, Packet::Type::GetFriends, 2, Packet::Type::GetFriendsResult, refused));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.statuses.size() == 2; }));
    EXPECT_EQ(calls, 1) << "a failure calls nothing back";
    EXPECT_EQ(friends_.friends.size(), 2u);
}

TEST_F(FriendsTest, AnAddReloadsTheListBeforeCallingBackAndAFailureStops) {
    std::vector<std::string> order;
    hub_.onEvent = [&](GameEvent& e) {
        if (e.type == GameEventType::FRIEND_LIST_CHANGED) order.push_back("list");
    };
    friends_.AddFriend(7, [&] { order.push_back("callback"); }, nullptr, false);
    ASSERT_TRUE(Answer(world_, Packet::Type::AddFriend, 1, Packet::Type::AddFriendResult, AddFriend::Result{}));
    // The reload is sent only while the client handles the add's reply, so the condition is polled
    // between pumps. A zero timeout keeps the poll from blocking the pumping it depends on.
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] {
        return !world_.WaitForPackets(Packet::Type::GetFriends, 1, std::chrono::milliseconds(0)).empty();
    }));
    GetFriends::Result reply;
    reply.friends = List(Player(7));
    AnswerFriends(1, std::move(reply));
    EXPECT_EQ(order, (std::vector<std::string>{"list", "callback"}));
    EXPECT_TRUE(friends_.IsFriend(7));

    AddFriend::Result refused;
    refused.status = -5;
    refused.message = "full";
    friends_.AddFriend(8, [&] { order.push_back("callback"); }, nullptr, false);
    ASSERT_TRUE(Answer(world_, Packet::Type::AddFriend, 2, Packet::Type::AddFriendResult, refused));
    // The third status is the refusal: the accepted add and the list reload reported one each
    // before it.
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.statuses.size() == 3; }));
    EXPECT_EQ(hub_.statuses.back().message, "full");
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(world_.WaitForPackets(Packet::Type::GetFriends, 1, std::chrono::seconds(5)).size(), 1u)
        << "no reload after a failure";
}

TEST_F(FriendsTest, OnlyAFriendIsAskedBeforeRemovalAndAnAddAlwaysAsks) {
    friends_.friends = List(Player(1, false, "Ann"));
    // This alert is left unanswered, so no removal of 1 may be sent. That is why the single packet
    // below has to carry 4, who is not in the friends list.
    friends_.RemoveFriend(Player(1, false, "Ann"), nullptr);
    ASSERT_EQ(hub_.alerts.size(), 1u);
    EXPECT_EQ(hub_.alerts[0].text, "Remove Ann?");
    friends_.RemoveFriend(Player(4, false, "Bob"), nullptr);  // only a following: at once
    const auto removed = world_.WaitForPackets(Packet::Type::RemoveFriend, 1, std::chrono::seconds(5));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(Utility::Get<RemoveFriend>(*removed[0])->playerID, 4);

    // The overload taking a player asks first, while the one taking an id, used in the tests
    // above, sends at once.
    friends_.AddFriend(Player(9, false, "<color=red>Cid"), nullptr);
    ASSERT_EQ(hub_.alerts.size(), 2u);
    EXPECT_EQ(hub_.alerts[1].text.find("<color"), std::string::npos) << "a name's tags stay text";
    // The rest of the tag is still in the text, so the markup is disarmed at its opening bracket
    // instead of being cut out of the name.
    EXPECT_NE(hub_.alerts[1].text.find("color=red>Cid?"), std::string::npos);
    hub_.alerts[1].callback(0);
    hub_.alerts[1].callback(1);
    const auto added = world_.WaitForPackets(Packet::Type::AddFriend, 1, std::chrono::seconds(5));
    ASSERT_EQ(added.size(), 1u) << "no sends nothing, yes sends once";
    EXPECT_EQ(Utility::Get<AddFriend>(*added[0])->playerID, 9);
}

TEST_F(FriendsTest, ASearchLeavesOutEveryoneAlreadyLinked) {
    friends_.followerIDs = {1, 2};
    friends_.followingIDs = {1, 3};
    std::vector<std::int64_t> found;
    friends_.SearchPlayers("a", [&](std::vector<TPlayer> players) { found = Ids(players); });
    SearchPlayer::Result reply;
    reply.players = List(Player(3), Player(4), Player(1), Player(2), Player(5));
    ASSERT_TRUE(Answer(world_, Packet::Type::SearchPlayer, 1, Packet::Type::SearchPlayerResult, reply));
    // The wait relies on at least one player passing the filter. Here 3 is dropped as a following,
    // 2 as a follower and 1 as both, which leaves 4 and 5 in reply order.
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return !found.empty(); }));
    EXPECT_EQ(found, (std::vector<std::int64_t>{4, 5}));
}

// Registers itself as the client's indicator for its own lifetime; unregistering in the destructor
// keeps the static pointer from outliving this local object. Only shows are counted.
class CountingIndicator : public LoadingIndicator {
public:
    CountingIndicator() { Client::SetLoadingIndicator(this); }
    ~CountingIndicator() override { Client::SetLoadingIndicator(nullptr); }
    void ShowLoading() override { ++shown; }
    void HideLoading() override {}
    int shown = 0;
};

TEST_F(FriendsTest, ALoadingObjectShowsTheIndicatorEvenWithoutWithLoading) {
    engine::Engine engine;
    CountingIndicator indicator;
    friends_.AddFriend(1, nullptr, nullptr, false);
    EXPECT_EQ(indicator.shown, 0);
    friends_.AddFriend(2, nullptr, &engine::SceneObject::Create("Loading"), false);
    EXPECT_EQ(indicator.shown, 1);
    friends_.AddFriend(3, nullptr, nullptr, true);
    EXPECT_EQ(indicator.shown, 2);
}

using GuideQuestTest = StateTest;

TEST_F(GuideQuestTest, QuestsArePickedByTagGroupAndState) {
    // 60, 61 main guide quests; 62 a side guide quest; 63 a normal achievement tagged MAIN.
    SignIn(Bag(), Achievements(Achievement(63, 0), Achievement(60, 100), Achievement(62, 101), Achievement(61, 0),
                               Achievement(99, 0)));
    const auto ids = [](const GuideQuest::Quests& quests) {
        std::vector<std::int32_t> list;
        for (const TAchievement* quest : quests) list.push_back(quest->id);
        return list;
    };
    const GuideQuest::Quests guide = GuideQuest::GetGuideQuest();
    EXPECT_EQ(ids(guide), (std::vector<std::int32_t>{60, 62, 61}));
    // Asking for state 0 does not filter: 60 is returned although its state is 100. Asking for 100
    // below does filter and leaves 60 alone.
    EXPECT_EQ(ids(GuideQuest::GetMainQuest(1, nullptr, 0)), (std::vector<std::int32_t>{60, 61}));
    EXPECT_EQ(ids(GuideQuest::GetMainQuest(1, nullptr, 100)), std::vector<std::int32_t>{60});
    EXPECT_EQ(ids(GuideQuest::GetMainQuest(2, nullptr, 0)), std::vector<std::int32_t>{});
    EXPECT_EQ(ids(GuideQuest::GetSubQuest(1, nullptr, 0)), std::vector<std::int32_t>{62});
    EXPECT_EQ(ids(GuideQuest::GetSubQuest(1, &guide, 0)), std::vector<std::int32_t>{62});
    EXPECT_EQ(GuideQuest::GetNowQuest(*MyPlayer::Get())->id, 61) << "60 is completed, reward or not";

    // With 60 completed and 61 already rewarded, no main quest is left to be the current one.
    SignIn(Bag(), Achievements(Achievement(60, 100), Achievement(61, 101), Achievement(62, -1)));
    EXPECT_EQ(GuideQuest::GetNowQuest(*MyPlayer::Get()), nullptr);
    EXPECT_TRUE(GuideQuest::GetSubQuest(1, nullptr, 0).empty()) << "a disabled quest is left out";
}

}  // namespace
