/*
 * Drives the hub's sign-in, sign-out and room handling, and checks the packets that reach a
 * loopback server over a real socket. Login results are built by hand and passed straight to
 * GameManager, so no login packet has to be answered. The hub and both clients are reached through
 * global accessors, so the fixture clears the player, the push token and the connections around
 * each test.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "app/core/EventListener.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "state/RoomState.h"
#include "ui/Popup_Loading.h"

namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;

LoginResult LoginOf(std::int64_t playerID) {
    LoginResult login;
    login.player = std::make_unique<TPlayer>();
    login.player->id = playerID;
    return login;
}

class HubSignInTest : public scene_test::SceneTest {
protected:
    HubSignInTest() {
        GameManager::Get().DestroyMyPlayer();
        Enter("Scene_Lobby");
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        // Waiting until the server has accepted the client keeps a test from sending a token
        // before there is a connection.
        EXPECT_TRUE(world_.WaitForClients(1, 2s));
    }
    ~HubSignInTest() override {
        GameManager::Get().DestroyMyPlayer();
        GameManager::Get().HandlePushToken("");
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
    }

    // The server keeps what it has received, so count is the total since the test began and the
    // result holds the earlier tokens too: TokensSent(2) returns "early" and "renewed".
    std::vector<std::string> TokensSent(std::size_t count) {
        std::vector<std::string> tokens;
        for (const auto& packet : world_.WaitForPackets(Packet::Type::UpdatePushToken, count, 2s)) {
            const auto update = Utility::Get<UpdatePushToken>(*packet);
            EXPECT_EQ(update->deviceOS, "android");
            tokens.push_back(update->pushToken);
        }
        return tokens;
    }

    LoopbackServer world_;
};

TEST_F(HubSignInTest, APushTokenIsSentOnceAPlayerIsSignedInAndAgainWithEveryLogin) {
    GameManager& hub = GameManager::Get();
    hub.HandlePushToken("early");
    hub.HandleLoginResult(LoginOf(1));
    EXPECT_EQ(TokensSent(1), (std::vector<std::string>{"early"}));

    hub.HandlePushToken("renewed");
    EXPECT_EQ(TokensSent(2), (std::vector<std::string>{"early", "renewed"}));

    // A new login sends the latest token again, not the first one, so "renewed" appears twice.
    hub.HandleLoginResult(LoginOf(2));
    EXPECT_EQ(TokensSent(3), (std::vector<std::string>{"early", "renewed", "renewed"}));
}

TEST_F(HubSignInTest, ALoginReplacesThePlayerAndForgetsTheRoomWithoutAnEvent) {
    GameManager& hub = GameManager::Get();
    hub.HandleLoginResult(LoginOf(1));
    JoinRoom::Result joined;
    joined.room = std::make_unique<TRoom>();
    joined.room->state = RoomState::IDLE_LOBBY;
    hub.HandleJoinedRoom(std::move(joined));
    ASSERT_NE(hub.room(), nullptr);

    struct Counter : EventListener {
        void HandleEvent(GameEvent&) override { ++events; }
        int events = 0;
    } counter;
    // Added only after the first login and the join, so the count covers the second login alone.
    hub.AddListener(counter);
    hub.HandleLoginResult(LoginOf(2));
    hub.RemoveListener(counter);
    EXPECT_EQ(hub.room(), nullptr);
    EXPECT_EQ(counter.events, 0);
    ASSERT_NE(hub.myPlayer(), nullptr);
    EXPECT_EQ(hub.myPlayer()->id(), 2);
    EXPECT_EQ(hub.loginResult->player->id, 2);

    hub.DestroyMyPlayer();
    EXPECT_EQ(hub.myPlayer(), nullptr);
    // Signed out: a new token waits for the next login.
    hub.HandlePushToken("later");
    // Nothing should arrive, so the wait is kept short.
    EXPECT_TRUE(world_.WaitForPackets(Packet::Type::UpdatePushToken, 1, 200ms).empty());
}

TEST_F(HubSignInTest, LeavingTheRoomAsksTheEdgeServerBehindTheLoadingOverlay) {
    // Only this test needs an edge server, so it is not part of the fixture.
    LoopbackServer edge({.role = LoopbackServer::Role::Edge});
    EdgeClient::Get().Connect("127.0.0.1", edge.port());
    ASSERT_TRUE(edge.WaitForClients(1, 2s));
    GameManager::Get().LeaveRoom();
    EXPECT_EQ(edge.WaitForPackets(Packet::Type::LeaveRoom, 1, 2s).size(), 1u);
    Popup_Loading* overlay = GameManager::Get().GetPopup<Popup_Loading>();
    EXPECT_TRUE(overlay != nullptr && !overlay->IsHidden());
}

}  // namespace
