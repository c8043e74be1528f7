/*
 * Checks the loopback server that the client tests rely on, using real WorldClient and EdgeClient
 * connections. A client sends a packet, the server records it and answers according to its role,
 * and the reply reaches its callback while the test pumps the client. The other tests cover
 * releasing the sockets of clients that hung up, and keep-alives, which are echoed with no pumping
 * at all.
 */
#include "ClientTestSupport.h"

#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;
using net_test::PumpUntil;

// Sends one sign-in request of each kind and returns the type of every reply.
std::vector<Packet::Type> SignInRepliesFrom(LoopbackServer& server, Client& client) {
    client.Connect("127.0.0.1", server.port());
    std::vector<Packet::Type> replies;
    const auto collect = [&](const Client::PacketPtr& reply) {
        // A callback may be given a null packet, which is not counted as a reply.
        if (reply) replies.push_back(reply->type);
    };
    client.SendPacket(Packet::Type::Login, Login{}, collect);
    client.SendPacket(Packet::Type::LoginEdge, LoginEdge{}, collect);
    // The unanswered one still waits; a reply to it would come in order.
    server.WaitForPackets(Packet::Type::LoginEdge, 1, 5s);
    PumpUntil(client, [&] { return !replies.empty(); });
    // The first reply ends the wait above. These extra pumps give a wrongly sent second reply the
    // chance to be collected, so that the caller's comparison fails.
    for (int i = 0; i < 10; ++i) client.Pump();
    return replies;
}

TEST(LoopbackServerTest, EachRoleAnswersItsOwnSignInWithTheConfiguredResult) {
    LoopbackServer world({.role = LoopbackServer::Role::World});
    LoginResult signedIn;
    signedIn.status = -35;
    signedIn.message = "expired";
    world.SetLoginResult(std::move(signedIn));
    WorldClient worldClient;
    EXPECT_EQ(SignInRepliesFrom(world, worldClient), std::vector<Packet::Type>{Packet::Type::LoginResult});

    LoopbackServer edge({.role = LoopbackServer::Role::Edge});
    LoginEdge::Result edgeResult;
    edgeResult.serverName = "channel 1";
    edge.SetLoginEdgeResult(std::move(edgeResult));
    EdgeClient edgeClient;
    EXPECT_EQ(SignInRepliesFrom(edge, edgeClient), std::vector<Packet::Type>{Packet::Type::LoginEdgeResult});

    std::string serverName;
    // The first exchange kept only the packet types, so a second request is sent to look inside
    // the reply.
    edgeClient.SendPacket(Packet::Type::LoginEdge, LoginEdge{}, [&](const Client::PacketPtr& packet) {
        serverName = Utility::Get<LoginEdge::Result>(*packet)->serverName;
    });
    ASSERT_TRUE(PumpUntil(edgeClient, [&] { return !serverName.empty(); }));
    EXPECT_EQ(serverName, "channel 1");
    const auto worldRequests = world.ReceivedPackets();
    // Both requests were recorded, including the LoginEdge that a World server leaves unanswered.
    ASSERT_EQ(worldRequests.size(), 2u);
    EXPECT_EQ(worldRequests[0]->type, Packet::Type::Login);
}

// Counts this process's entries in /proc/self/fd, so it works on Linux only. The directory being
// read is itself open and counted, but that adds the same to each result and cancels out when two
// are compared.
std::ptrdiff_t OpenDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

TEST(LoopbackServerTest, ClientsThatHungUpAreLetGoOfAtTheNextConnect) {
    LoopbackServer server;
    WorldClient client;
    client.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(server.WaitForClients(1, 5s));
    // Taken with one client connected, so both ends of a live connection are already part of the
    // baseline.
    const std::ptrdiff_t before = OpenDescriptors();
    for (std::size_t i = 0; i < 20; ++i) {
        client.Connect("127.0.0.1", server.port());  // hangs up first
        // The count includes clients that have since gone: one from before the loop plus i + 1
        // reconnects.
        ASSERT_TRUE(server.WaitForClients(i + 2, 5s));
    }
    // Keeping even one descriptor for each of the 20 reconnects would go far beyond the 3 allowed
    // here for sockets not yet released.
    EXPECT_LE(OpenDescriptors(), before + 3);
}

TEST(LoopbackServerTest, KeepAlivesGoOutOnTheirOwnAndComeBackEchoed) {
    LoopbackServer server({.keepAliveInterval = 5ms});
    WorldClient client;
    client.Connect("127.0.0.1", server.port());
    // Nothing calls Pump in this test, so the echoes must come from the client without the frame
    // loop. Waiting for three shows that the interval repeats.
    const auto echoes = server.WaitForPackets(Packet::Type::Ping, 3, 5s);
    ASSERT_GE(echoes.size(), 3u);
    EXPECT_NEAR(Utility::Get<Ping>(*echoes[2])->time, engine::Time::WallClock(), 5.0);
    EXPECT_NEAR(client.serverTime(), engine::Time::WallClock(), 5.0);
}

}  // namespace
