/*
 * Checks how the player object merges updates and registers for events, and how the chat store
 * deals with a join that brings no chat. The tests use no fixture: each builds its own fake hub
 * first, because the player attaches itself to it and to the process-wide WorldClient on
 * construction. A player therefore has to be destroyed explicitly before it goes out of scope.
 * Join replies are handed directly to their handler, so the loopback server sees only what the
 * handler's alerts cause to be sent.
 */
#include <gtest/gtest.h>

#include "FakeHub.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/ChatManager.h"
#include "state/MyPlayer.h"

namespace {

using namespace std::chrono_literals;

TEST(MyPlayerTest, AnUpdateKeepsThePartsItLacksAndRaisesThePlayerEvent) {
    state_test::FakeHub hub;
    LoginResult login;
    login.castle = std::make_unique<TCastle>();
    login.castle->posX = 4;
    TAchievement achievement;
    achievement.id = 12;
    login.achievements.push_back(std::move(achievement));
    TPlayer first;
    first.id = 5;
    first.public_ = std::make_unique<TPlayerPublic>();
    first.public_->name = "old";
    first.privateBag = std::make_unique<TPlayerPrivateBag>();
    first.privateBag->items.resize(2);
    first.gameDeck = std::make_unique<TPlayerDeck>();
    MyPlayer player(login, std::move(first));
    // MyPlayer::Get() finds the player through the hub, so this has to be set before the check
    // below.
    hub.player = &player;
    EXPECT_EQ(MyPlayer::Get(), &player);
    EXPECT_EQ(player.tcastle()->posX, 4);
    ASSERT_EQ(player.achievements.size(), 1u);
    EXPECT_EQ(player.achievements[0].id, 12);
    // Kept as a raw address, so the later comparison proves that the very same bag was carried
    // over and not a copy.
    const TPlayerPrivateBag* bag = player.tplayer().privateBag.get();

    TPlayer update;
    update.id = 5;
    update.public_ = std::make_unique<TPlayerPublic>();
    update.public_->name = "new";
    player.SetTPlayer(std::move(update));
    EXPECT_EQ(player.tplayer().public_->name, "new");
    EXPECT_EQ(player.tplayer().privateBag.get(), bag);  // the same bag
    EXPECT_EQ(player.tplayer().gameDeck, nullptr);      // the deck is not kept
    EXPECT_EQ(hub.raised, std::vector<GameEventType>{GameEventType::MY_PLAYER_UPDATED});

    TPlayer emptied;
    // An empty bag is not a missing one: as the part is present, it replaces the two items kept so
    // far.
    emptied.privateBag = std::make_unique<TPlayerPrivateBag>();
    player.SetTPlayer(std::move(emptied));
    EXPECT_TRUE(player.tplayer().privateBag->items.empty());
    player.Destroy();
}

TEST(MyPlayerTest, ItListensToTheHubAndTheWorldConnectionUntilDestroyed) {
    state_test::FakeHub hub;
    MyPlayer player(LoginResult{}, TPlayer{});
    // RemoveListener tells whether the player was registered, but it also takes it out. It is
    // added again so that Destroy has a registration to remove.
    EXPECT_TRUE(hub.events.RemoveListener(player));
    hub.events.AddListener(player);
    EXPECT_TRUE(WorldClient::Get().RemoveListener(player));
    WorldClient::Get().AddListener(player);
    player.Destroy();
    EXPECT_FALSE(hub.events.RemoveListener(player));
    EXPECT_FALSE(WorldClient::Get().RemoveListener(player));
}

Client::PacketPtr JoinChatReply(int status, std::string message, int targetStatus) {
    JoinChat::Result result;
    result.status = status;
    result.message = std::move(message);
    result.targetID = 77;
    result.targetStatus = targetStatus;
    auto packet = std::make_shared<Packet>();
    packet->type = Packet::Type::JoinChatResult;
    Utility::AppendValue(*packet, result);
    return packet;
}

TEST(ChatManagerTest, ARefusedJoinShowsTheMessageAndOffersAFriendForAnOfflineInvitee) {
    state_test::FakeHub hub;
    loopback::LoopbackServer world;
    WorldClient::Get().Connect("127.0.0.1", world.port());
    int calls = 0;
    const ChatManager::ChatCallback callback = [&](const ChatManager::ChatPtr& chat) {
        EXPECT_EQ(chat, nullptr);
        ++calls;
    };

    // A refusal without text raises no alert, yet its status is the same -1 as in the offline case
    // below. What selects the friend offer there is the target status.
    ChatManager::Get().HandleJoinChatResult(JoinChatReply(-1, "", 0), callback);
    EXPECT_TRUE(hub.alerts.empty());
    ChatManager::Get().HandleJoinChatResult(JoinChatReply(-8, "not found", 0), callback);
    ChatManager::Get().HandleJoinChatResult(
        JoinChatReply(-1, "offline", StatusCode::SUCCESS_INVITED_OFFLINE), callback);
    ChatManager::Get().HandleJoinChatResult(nullptr, callback);
    ChatManager::Get().HandleJoinChatResult(JoinChatReply(0, "", 0), callback);  // a success without its chat
    // Five results are handed over and four callbacks come back, so one of the paths ends without
    // calling back. The total alone does not tell which.
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(hub.raised.empty());
    ASSERT_EQ(hub.alerts.size(), 2u);
    EXPECT_EQ(hub.alerts[0].type, Popup_Alert::Type::OK);
    EXPECT_EQ(hub.alerts[0].text, "not found");
    EXPECT_EQ(hub.alerts[1].type, Popup_Alert::Type::YES_NO);
    EXPECT_EQ(hub.alerts[1].text, "offline");

    // Button 0 is no and 1 is yes. The player to add, 77, is the target id taken from the reply.
    hub.alerts[1].callback(0);
    hub.alerts[1].callback(1);
    const auto sent = world.WaitForPackets(Packet::Type::AddFriend, 1, 5s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Utility::Get<AddFriend>(*sent[0])->playerID, 77);
    WorldClient::Get().CloseSilently();
    EXPECT_EQ(world.ReceivedPackets().size(), 1u);  // "no" sent nothing
}

}  // namespace
