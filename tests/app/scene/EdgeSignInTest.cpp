/*
 * Drives the sign-in to an edge server against loopback servers: a login result announces the
 * hosts, ConnectEdgeServer picks one by id and connects, and the reply to LoginEdge sets
 * GameManager's edgeServerID and runs the callbacks. The other tests cover unusable hosts, a
 * missing reply, a failed connection and a lost one, most of which end in the login scene. The
 * clients and GameManager are shared by the whole process, so the fixture sets them up and closes
 * them for each test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "SceneTestSupport.h"
#include "app/core/Config.h"
#include "data/LocalizerUtility.h"
#include "engine/Time.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "server/LoopbackServer.h"

namespace {

using scene_test::Journal;

using namespace std::chrono_literals;
using loopback::LoopbackServer;

// Builds a login result that carries nothing but the announced servers, as pairs of id and
// "address:port". The list is taken by value so that the host strings can be moved out.
LoginResult Announcing(std::vector<std::pair<int, std::string>> servers) {
    LoginResult login;
    for (auto& [id, host] : servers) {
        TEdgeServer server;
        server.id = id;
        server.host = std::move(host);
        login.edgeServers.push_back(std::move(server));
    }
    return login;
}

class EdgeSignInTest : public scene_test::SceneTest {
protected:
    // The edge server answers as server 4 while edgeServerID starts at 0, so a test can tell a
    // finished sign-in by the id alone. The port is chosen at run time and has to be announced
    // before a test can connect.
    EdgeSignInTest() : edge_({.role = LoopbackServer::Role::Edge}) {
        LoginEdge::Result answer;
        answer.serverID = 4;
        edge_.SetLoginEdgeResult(std::move(answer));
        GameManager::Get().edgeServerID = 0;
        GameManager::Get().HandleLoginResult(Announcing({{4, "127.0.0.1:" + std::to_string(edge_.port())}}));
        Enter("Scene_Lobby");
    }
    // This body runs before edge_ is destroyed, so the clients are already closed when the server
    // goes away and no lost connection spills into the next test.
    ~EdgeSignInTest() override {
        EdgeClient::Get().CloseSilently();
        WorldClient::Get().CloseSilently();
        Config::fixHost.reset();
    }

    LoopbackServer edge_;
};

TEST_F(EdgeSignInTest, AnAnnouncedServerIsJoinedAndItsSignInToldToBothCallbacksOnce) {
    std::vector<bool> first;
    ASSERT_TRUE(Current()->ConnectEdgeServer(4, [&](bool ok) { first.push_back(ok); }));
    ASSERT_TRUE(FramesUntil([&] { return !first.empty(); }));
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(GameManager::Get().edgeServerID, 4);

    const auto logins = edge_.WaitForPackets(Packet::Type::LoginEdge, 1, 2s);
    ASSERT_EQ(logins.size(), 1u);
    const LoginEdge sent = *Utility::Get<LoginEdge>(*logins[0]);
    EXPECT_EQ(sent.snsID, GameManager::Get().GetSNSID());
    EXPECT_EQ(sent.snsName, sent.snsID);
    EXPECT_EQ(sent.deviceOS, "android");
    EXPECT_EQ(sent.clientVersion, 2601);
    EXPECT_EQ(sent.deviceID, PlatformManager::GetDeviceID());
    EXPECT_EQ(sent.language, PlatformManager::GetLanguage());

    // A later sign-in tells its own callback; the earlier action stays done.
    std::vector<bool> second;
    Current()->LoginEdgeServer([&](bool ok) { second.push_back(ok); }, false);
    ASSERT_TRUE(FramesUntil([&] { return !second.empty(); }));
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(EdgeSignInTest, HostsWithoutAnAddressOrPortAreReadAsTheyShouldBe) {
    const std::string port = std::to_string(edge_.port());
    GameManager::Get().HandleLoginResult(
        Announcing({{1, ""}, {2, "127.0.0.1"}, {3, "127.0.0.1:http"}, {4, "127.0.0.1:99999"}, {5, ":" + port}}));
    // Id 0 was never announced, 1 has an empty host, 2 lacks a port, 3 has a port that is no
    // number, and 4 has one above 65535, the highest there is.
    for (int id : {0, 1, 2, 3, 4}) EXPECT_FALSE(Current()->ConnectEdgeServer(id, nullptr)) << id;
    EXPECT_FALSE(EdgeClient::Get().connected());

    ASSERT_TRUE(Current()->ConnectEdgeServer(5, nullptr));  // the loopback address
    EXPECT_TRUE(EdgeClient::Get().connected());
    ASSERT_EQ(edge_.WaitForPackets(Packet::Type::LoginEdge, 1, 2s).size(), 1u);
    // The id comes from the server's reply, which says 4, and not from the id 5 that was asked
    // for.
    ASSERT_TRUE(FramesUntil([&] { return GameManager::Get().edgeServerID == 4; }));

    // A refused connect leaves no action waiting for the next sign-in.
    bool called = false;
    // If the refused call kept its action, the sign-in below, over the connection that is still
    // open, would run it.
    EXPECT_FALSE(Current()->ConnectEdgeServer(3, [&](bool) { called = true; }));
    bool signedIn = false;
    Current()->LoginEdgeServer([&](bool ok) { signedIn = ok; }, false);
    ASSERT_TRUE(FramesUntil([&] { return signedIn; }));
    EXPECT_FALSE(called);

    Config::fixHost = "127.0.0.1:24001";  // the development host's address
    ASSERT_TRUE(Current()->ConnectEdgeServer(5, nullptr));
    // The second client arriving at edge_ shows that only the address is taken from fixHost; the
    // port is still the announced one and not 24001.
    EXPECT_TRUE(edge_.WaitForClients(2, 2s));
}

TEST_F(EdgeSignInTest, SigningInWithoutAConnectionGoesBackToTheLoginScene) {
    bool called = false;
    Current()->LoginEdgeServer([&](bool) { called = true; }, true);
    Frame();
    Frame();
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_Login");
    EXPECT_FALSE(called);
}

TEST_F(EdgeSignInTest, AnUnansweredSignInFailsBothCallbacksAndDropsTheConnection) {
    std::atomic<double> now{1000};
    engine::Time::SetMonotonicClock([&] { return now.load(); });
    LoopbackServer silent;  // a world server never answers LoginEdge
    GameManager::Get().HandleLoginResult(Announcing({{7, "127.0.0.1:" + std::to_string(silent.port())}}));
    std::vector<bool> results;
    ASSERT_TRUE(Current()->ConnectEdgeServer(7, [&](bool ok) { results.push_back(ok); }));
    Frame();
    EXPECT_TRUE(results.empty());
    // The clock jumps from 1000 to 1016 s, past the time allowed for a reply, so the test need not
    // really wait. The next frame notices it.
    now = now + 16;
    Frame();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(GameManager::Get().edgeServerID, 0);
    EXPECT_FALSE(EdgeClient::Get().connected());
    Frame();
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_Login");
    engine::Time::SetMonotonicClock(nullptr);
}

TEST_F(EdgeSignInTest, AFailedEdgeConnectionAlertsAndReloadsTheLoginScene) {
    int closedPort = 0;
    {
        // Lives only for this block, which leaves a port number that nobody listens on any more.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    GameManager::Get().HandleLoginResult(Announcing({{8, "127.0.0.1:" + std::to_string(closedPort)}}));
    // True says only that the host could be read and tried. The failure itself reaches the player
    // as an alert, here without a frame in between.
    ASSERT_TRUE(Current()->ConnectEdgeServer(8, nullptr));
    EXPECT_EQ(AlertText(), LocalizerUtility::L("AlertServerDisconnected"));
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    Frame();
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_Login");
    Frame();
    // Again from the login scene: reloaded all the same.
    Journal().clear();
    // The journal has just been emptied, so a refresh found below can come only from this second
    // failure.
    ASSERT_TRUE(Current()->ConnectEdgeServer(8, nullptr));
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    Frame();
    Frame();
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Scene_Login:refresh"), Journal().end());
}

TEST_F(EdgeSignInTest, ALostConnectionReturnsToTheLoginSceneButNotFromIt) {
    LoopbackServer world;
    WorldClient::Get().Connect("127.0.0.1", world.port());
    ASSERT_TRUE(world.WaitForClients(1, 2s));
    world.DisconnectClients();
    ASSERT_TRUE(FramesUntil([] { return engine::Scenes::Get().ActiveName() == "Scene_Login"; }));
    Frame();

    // The login scene is active by now, which makes this the second half of the test: losing a
    // connection here must not reload it.
    ASSERT_TRUE(Current()->ConnectEdgeServer(4, nullptr));
    ASSERT_TRUE(edge_.WaitForClients(1, 2s));
    Journal().clear();
    edge_.DisconnectClients();
    ASSERT_TRUE(FramesUntil([] { return !EdgeClient::Get().connected(); }));
    // Two frames give an unwanted reload the time to show up in the journal.
    Frame();
    Frame();
    EXPECT_EQ(std::find(Journal().begin(), Journal().end(), "Scene_Login:refresh"), Journal().end());
}

}  // namespace
