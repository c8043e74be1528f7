/*
 * Checks the client's connection against an in-process loopback server: framing, keep-alives,
 * request callbacks, the watchdog, reconnecting and bad input. The client's read thread takes
 * bytes off the socket, echoes keep-alives and queues the other packets; Pump, called by the test,
 * hands these out as events, runs callbacks and checks the deadlines. So a test waits until the
 * server has seen something, or pumps until an event arrives, before it judges the result. Request
 * and watchdog limits are reached by advancing ManualClocks, not by waiting.
 */
#include "ClientTestSupport.h"

#include "app/core/UtilityTime.h"
#include "engine/Log.h"
#include "net/EdgeClient.h"
#include "net/Frame.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/Listener.h"
#include "server/LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;
using net_test::EventRecorder;
using net_test::PumpUntil;

constexpr const char* kHost = "127.0.0.1";

// An id of 0 marks a packet that answers no request; a test that plays a reply itself gives the
// request's id.
Packet MakePacket(Packet::Type type, const WireObject& body, std::uint64_t id = 0) {
    Packet packet;
    packet.id = id;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

class ClientTest : public ::testing::Test {
protected:
    ClientTest() {
        client.AddListener(events);
        Client::SetLoadingIndicator(&indicator);
    }
    // The indicator is set through a static call and points at a member of this fixture, so it has
    // to be cleared before that member goes.
    ~ClientTest() override { Client::SetLoadingIndicator(nullptr); }

    // clientsBefore is the number of connections the server has already had, so the wait is for
    // the new one. The connect event is cleared at the end: tests that use this see only what
    // follows. It returns void because the ASSERT macros need that.
    void ConnectTo(LoopbackServer& to, std::size_t clientsBefore = 0) {
        client.Connect(kHost, to.port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(to.WaitForClients(clientsBefore + 1, 5s));
        events.seen.clear();
    }

    std::size_t CountOf(GameEventType type) const {
        std::size_t count = 0;
        for (const EventRecorder::Seen& seen : events.seen) count += seen.type == type ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order: the server goes first, then the client, while the
    // recorder, the indicator and the clocks still exist.
    net_test::ManualClocks clocks;
    net_test::CountingIndicator indicator;
    EventRecorder events;
    WorldClient client;
    LoopbackServer server;
};

TEST_F(ClientTest, PacketsSplitAtEveryByteOffsetAndManyInOneReadAreHandedOutInOrder) {
    ConnectTo(server);
    UnitMove move;
    const std::vector<std::uint8_t> frame =
        net::Frame::Encode(Utility::SerializePacket(MakePacket(Packet::Type::UnitMove, move)), Client::Key());
    loopback::Script script;
    std::size_t sent = 0;
    // A frame of n bytes has n - 1 inner cuts: one of 20 bytes would be sent 19 times in two
    // parts, and the 50 joined frames below would raise sent to 69. The pause gives the first part
    // time to arrive alone.
    for (std::size_t cut = 1; cut < frame.size(); ++cut, ++sent) {
        script.SendBytes({frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut)})
            .Pause(1ms)
            .SendBytes({frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end()});
    }
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 50; ++i, ++sent) many.insert(many.end(), frame.begin(), frame.end());
    script.SendBytes(many);
    server.Play(script);

    ASSERT_TRUE(PumpUntil(client, [&] { return events.seen.size() >= sent; }));
    // The pump stops at sent or more, so the exact comparison also catches a packet handed out
    // twice.
    EXPECT_EQ(events.seen.size(), sent);
    for (const EventRecorder::Seen& seen : events.seen) {
        ASSERT_EQ(seen.type, GameEventType::SOCKET_GOT_PACKET);
        EXPECT_EQ(seen.packet->type, Packet::Type::UnitMove);
    }
}

TEST_F(ClientTest, KeepAlivesAreEchoedOnTheReadThreadAndSteerTheServerClock) {
    ConnectTo(server);
    EXPECT_DOUBLE_EQ(client.serverTime(), clocks.wall());  // before any keep-alive

    const double start = clocks.wall();
    Ping near;
    near.time = start + 3.0;
    near.latency = 42;
    Packet ping = MakePacket(Packet::Type::Ping, near, 9);
    // A field of a newer server rides along: the echo carries it back as it came.
    const std::vector<std::uint8_t> unknown{0xC8, 0x01, 0x2A};
    std::vector<std::uint8_t>& kept = ping.GetExtensionObject(true)->bytes;
    kept.insert(kept.end(), unknown.begin(), unknown.end());
    ASSERT_TRUE(server.SendPacket(ping));
    const auto echoes = server.WaitForPackets(Packet::Type::Ping, 1, 5s);
    ASSERT_EQ(echoes.size(), 1u);  // echoed without any pump
    EXPECT_EQ(echoes[0]->id, 9u);
    // Comparing the serialized bytes covers the unknown field too, which the typed checks below
    // would not show.
    EXPECT_EQ(Utility::SerializePacket(*echoes[0]), Utility::SerializePacket(ping));
    ASSERT_TRUE(Utility::Get<Ping>(*echoes[0]).has_value());
    EXPECT_DOUBLE_EQ(Utility::Get<Ping>(*echoes[0])->time, start + 3.0);
    EXPECT_EQ(client.latency(), 42u);
    // The client's clock read start and the ping start + 3, whose mean is start + 1.5. The next
    // ping is set 6 s ahead of that, at start + 7.5, and its time is taken over whole.
    EXPECT_DOUBLE_EQ(client.serverTime(), start + 1.5);  // averaged: 3 s off

    ASSERT_TRUE(server.SendPing(start + 1.5 + 6.0, 7));
    ASSERT_EQ(server.WaitForPackets(Packet::Type::Ping, 2, 5s).size(), 2u);
    EXPECT_DOUBLE_EQ(client.serverTime(), start + 7.5);  // 6 s off: jumps
    clocks.Advance(2.0);
    EXPECT_DOUBLE_EQ(client.serverTime(), start + 9.5);
    const std::chrono::duration<double> sinceEpoch = client.serverDateTime().time_since_epoch();
    EXPECT_NEAR(sinceEpoch.count(), start + 9.5, 1e-6);

    // Only the read thread has worked so far; this pump shows that it queued nothing for the
    // listeners.
    client.Pump();
    EXPECT_TRUE(events.seen.empty());  // keep-alives raise no event
}

TEST_F(ClientTest, AServerClockPastTheCalendarGivesItsLastSecond) {
    ConnectTo(server);
    ASSERT_TRUE(server.SendPing(1e300, 0));
    ASSERT_EQ(server.WaitForPackets(Packet::Type::Ping, 1, 5s).size(), 1u);
    EXPECT_EQ(client.serverDateTime(), Utility::FromSeconds(1e300));
}

TEST_F(ClientTest, AReplyRunsItsCallbackThenTheEventAndHidesTheLoadingFirst) {
    LoginResult answer;
    answer.status = -20;
    server.SetLoginResult(std::move(answer));
    ConnectTo(server);

    std::vector<std::string> order;
    Client::PacketPtr reply;
    indicator.calls.clear();
    client.SendPacket(Packet::Type::Login, Login{}, [&](const Client::PacketPtr& packet) {
        // The callback notes how many indicator calls came before it: 2 means that show and hide
        // had both run.
        order.push_back("callback after " + std::to_string(indicator.calls.size()) + " indicator calls");
        reply = packet;
    }, true);
    events.onEvent = [&](const EventRecorder::Seen&) { order.push_back("event"); };
    EXPECT_EQ(indicator.calls, std::vector<std::string>{"show"});

    ASSERT_TRUE(PumpUntil(client, [&] { return reply != nullptr; }));
    EXPECT_EQ(order, (std::vector<std::string>{"callback after 2 indicator calls", "event"}));
    EXPECT_EQ(indicator.calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(reply->id, 1u);
    EXPECT_EQ(reply->type, Packet::Type::LoginResult);
    EXPECT_EQ(Utility::Get<LoginResult>(*reply)->status, -20);
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].packet, reply);

    // Without callback and loading a request carries no id and waits for nothing.
    client.SendPacket(Packet::Type::Login, Login{});
    ASSERT_TRUE(PumpUntil(client, [&] { return events.seen.size() == 2; }));
    EXPECT_EQ(events.seen[1].packet->id, 0u);
    const auto requests = server.WaitForPackets(Packet::Type::Login, 2, 5s);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->id, 1u);
    EXPECT_EQ(requests[1]->id, 0u);
}

TEST_F(ClientTest, RequestsExpireOnTheMonotonicClockAndLateRepliesOnlyReachListeners) {
    LoopbackServer silent({.role = LoopbackServer::Role::Edge});  // does not answer Login
    ConnectTo(silent);
    int timedOut = 0;
    int answered = 0;
    client.SendPacket(Packet::Type::Login, Login{}, [&](const Client::PacketPtr& reply) {
        (reply ? answered : timedOut)++;
    });
    ASSERT_EQ(silent.WaitForPackets(Packet::Type::Login, 1, 5s).size(), 1u);

    clocks.SetWall(clocks.wall() + 3600.0);  // the device clock moved: nothing expires
    client.Pump();
    clocks.Advance(Client::kRequestTimeout);  // exactly at the deadline: not yet due
    client.Pump();
    // Two moves have passed and neither may expire the request: an hour on the wall clock alone,
    // then the monotonic clock exactly at the limit. The next 0.001 s is what tips it over.
    EXPECT_EQ(timedOut, 0);
    clocks.Advance(0.001);
    client.Pump();
    EXPECT_EQ(timedOut, 1);

    LoginResult late;
    // Id 1 is the expired request's. The listeners still get the packet, but the callback has gone
    // with the request, so neither counter moves.
    ASSERT_TRUE(silent.SendPacket(MakePacket(Packet::Type::LoginResult, late, 1)));
    ASSERT_TRUE(PumpUntil(client, [&] { return CountOf(GameEventType::SOCKET_GOT_PACKET) == 1; }));
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(timedOut, 1);
}

TEST_F(ClientTest, SendingWhileDisconnectedCallsBackAtOnceAndOnlyUnitMoveIsSilent) {
    engine::LogCapture log;
    int nulls = 0;
    // The last argument asks for the loading, yet the indicator stays untouched: the request has
    // already failed and there is no reply to wait for.
    client.SendPacket(Packet::Type::Login, Login{}, [&](const Client::PacketPtr& reply) { nulls += !reply; }, true);
    EXPECT_EQ(nulls, 1);
    EXPECT_TRUE(indicator.calls.empty());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Socket not connected."));

    log.Clear();
    client.SendPacket(Packet::Type::UnitMove, UnitMove{});
    EXPECT_TRUE(log.Lines().empty());

    // The id was used although nothing went out: the next request takes id 2.
    ConnectTo(server);
    client.SendPacket(Packet::Type::Login, Login{}, [](const Client::PacketPtr&) {});
    const auto requests = server.WaitForPackets(Packet::Type::Login, 1, 5s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->id, 2u);
}

// A body is written straight into its frame, so one refused on the way (an
// enumeration value outside its list is only found while writing) must leave
// no partial frame behind: the request calls back at once and the connection
// goes on.
TEST_F(ClientTest, ARequestWhoseBodyDoesNotEncodeSendsNothingAndCallsBackAtOnce) {
    ConnectTo(server);
    engine::LogCapture log;
    MatchingUpdated refused;
    refused.state = static_cast<MatchingState>(0);
    int nulls = 0;
    const auto countNull = [&](const Client::PacketPtr& reply) { nulls += !reply; };
    // The first request has a body that cannot be written, the second a type of 0 with a valid
    // body. Both are refused at once and each names its type number in the log, 308 and 0. Only
    // the first asks for the loading, which must not show.
    client.SendPacket(Packet::Type::MatchingUpdated, refused, countNull, true);
    client.SendPacket(static_cast<Packet::Type>(0), Login{}, countNull);
    EXPECT_EQ(nulls, 2);
    EXPECT_TRUE(indicator.calls.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Cannot encode the body of packet 308"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Cannot encode the body of packet 0"));

    client.SendPacket(Packet::Type::Login, Login{});
    ASSERT_EQ(server.WaitForPackets(Packet::Type::Login, 1, 5s).size(), 1u);
    // One body in all: had either refused request left bytes behind, they would show up here or
    // spoil the Login's frame.
    EXPECT_EQ(server.ReceivedBodies().size(), 1u);
    EXPECT_TRUE(client.connected());
}

// A flood fills the bounded queue: the read thread stops reading until the
// pump takes the queue, then echoes the keep-alive that waited behind the
// flood. The time it was held back does not count against the watchdog, even
// when the main thread stalled for longer than the limit; nothing is dropped.
TEST_F(ClientTest, AFullQueuePausesTheReaderWithoutLosingPacketsTheEchoOrTheConnection) {
    net::ConnectionSettings settings;
    // Twelve moves meet room for four, so the reader has to pause well before the ping at the end
    // of the flood.
    settings.maxQueuedPackets = 4;
    client.SetSettings(settings);
    ConnectTo(server);
    constexpr std::uint64_t kMoves = 12;
    std::vector<std::uint8_t> flood;
    const auto append = [&](const Packet& packet) {
        const std::vector<std::uint8_t> frame = net::Frame::Encode(Utility::SerializePacket(packet), Client::Key());
        flood.insert(flood.end(), frame.begin(), frame.end());
    };
    for (std::uint64_t id = 1; id <= kMoves; ++id) append(MakePacket(Packet::Type::UnitMove, UnitMove{}, id));
    Ping ping;
    ping.time = clocks.wall();
    append(MakePacket(Packet::Type::Ping, ping));
    ASSERT_TRUE(server.SendBytes(flood));

    // The pause happens on the read thread, so the test watches for it without pumping; a pump
    // would take the queue and let the reader go on.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!client.readerPaused() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(client.readerPaused());
    EXPECT_LE(client.queuedPackets(), settings.maxQueuedPackets);
    EXPECT_TRUE(server.ReceivedPackets().empty());  // the keep-alive is still behind the flood

    // The stall is 60 s longer than the watchdog allows, and the reader is held back for all of
    // it, so no keep-alive could be read meanwhile.
    clocks.Advance(Client::kKeepAliveLimit + 60.0);
    ASSERT_TRUE(PumpUntil(client, [&] { return events.seen.size() >= kMoves || !client.connected(); }));
    EXPECT_TRUE(client.connected());
    ASSERT_EQ(server.WaitForPackets(Packet::Type::Ping, 1, 5s).size(), 1u);
    ASSERT_EQ(events.seen.size(), kMoves);
    for (std::uint64_t id = 1; id <= kMoves; ++id) EXPECT_EQ(events.seen[id - 1].packet->id, id);
    // A further pump runs the watchdog check once more, now that the reader is no longer held
    // back.
    client.Pump();
    EXPECT_TRUE(client.connected());
}

TEST_F(ClientTest, TheWatchdogClosesAfter120SecondsWithoutKeepAlive) {
    engine::LogCapture log;
    ConnectTo(server);
    clocks.Advance(100.0);
    ASSERT_TRUE(server.SendPing(clocks.wall(), 0));
    ASSERT_EQ(server.WaitForPackets(Packet::Type::Ping, 1, 5s).size(), 1u);
    // The limit counts from the last keep-alive, not from the connect: 119.5 s after the ping is
    // within 120, although 219.5 s have passed since connecting. One more second makes 120.5 and
    // the pump closes the connection.
    clocks.Advance(119.5);
    client.Pump();
    EXPECT_TRUE(client.connected());
    clocks.Advance(1.0);
    client.Pump();
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(events.types(), std::vector<GameEventType>{GameEventType::SOCKET_DISCONNECTED});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "WorldClient: no keep-alive for 120 s; closing the connection."));
}

TEST_F(ClientTest, AFailedConnectLogsAndRaisesConnectFailed) {
    int port = 0;
    {
        // Port 0 lets the system pick a free port. The listener is closed again at the end of the
        // block, so the port is known but nothing listens there and the connect is refused.
        loopback::Listener closed(0);
        port = closed.port();
    }
    engine::LogCapture log;
    client.Connect(kHost, port);
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Cannot connect to server. (host=127.0.0.1, port=" + std::to_string(port) + ")"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused"));
    EXPECT_EQ(events.types(), std::vector<GameEventType>{GameEventType::SOCKET_CONNECT_FAILED});
}

TEST_F(ClientTest, TheServerClosingRaisesDisconnectedFromThePumpWithConnectedAlreadyFalse) {
    engine::LogCapture log;
    ConnectTo(server);
    events.seen.clear();
    bool connectedDuringEvent = true;
    events.onEvent = [&](const EventRecorder::Seen&) { connectedDuringEvent = client.connected(); };
    server.DisconnectClients();
    // Up to 2500 waits of 2 ms, 5 s in all. connected() turns false here without a pump, while the
    // event is held until Pump is called.
    for (int i = 0; i < 2500 && client.connected(); ++i) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(events.seen.empty());  // nothing from the read thread
    client.Pump();
    EXPECT_EQ(events.types(), std::vector<GameEventType>{GameEventType::SOCKET_DISCONNECTED});
    EXPECT_FALSE(connectedDuringEvent);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "The peer closed the connection."));
}

TEST_F(ClientTest, ReconnectingRaisesDisconnectedThenConnectedAndForgetsPendingRequests) {
    // An edge server does not answer Login, so the request is still pending when the second
    // Connect replaces the connection.
    LoopbackServer edgeServer({.role = LoopbackServer::Role::Edge});
    EdgeClient edge;
    EventRecorder edgeEvents;
    edge.AddListener(edgeEvents);
    edge.Connect(kHost, edgeServer.port());
    int calls = 0;
    edge.SendPacket(Packet::Type::Login, Login{}, [&](const Client::PacketPtr&) { ++calls; });
    edge.Connect(kHost, edgeServer.port());
    clocks.Advance(60.0);
    edge.Pump();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(edgeEvents.types(), (std::vector<GameEventType>{GameEventType::EDGE_SOCKET_CONNECTED,
                                                              GameEventType::EDGE_SOCKET_DISCONNECTED,
                                                              GameEventType::EDGE_SOCKET_CONNECTED}));
    edgeEvents.seen.clear();
    // CloseSilently raises no event, so this reconnect shows a lone connected where the one above
    // showed a disconnected first.
    edge.CloseSilently();
    edge.Connect(kHost, edgeServer.port());
    EXPECT_EQ(edgeEvents.types(), std::vector<GameEventType>{GameEventType::EDGE_SOCKET_CONNECTED});
    EXPECT_TRUE(events.seen.empty());  // the world client heard nothing of it
}

TEST_F(ClientTest, HandlersMaySendCloseAndReconnectAndOldPacketsAreNotHandedOut) {
    ConnectTo(server);
    events.seen.clear();
    events.onEvent = [&](const EventRecorder::Seen& seen) {
        // Connect raises its own events from inside this handler and so enters it again; those
        // carry no packet and return here.
        if (seen.packet == nullptr || seen.packet->type != Packet::Type::UnitMove) return;
        client.SendPacket(Packet::Type::Login, Login{});
        client.Connect(kHost, server.port());
    };
    loopback::Script script;
    for (int i = 0; i < 3; ++i) script.Send(MakePacket(Packet::Type::UnitMove, UnitMove{}));
    server.Play(script);
    ASSERT_TRUE(PumpUntil(client, [&] { return CountOf(GameEventType::SOCKET_GOT_PACKET) >= 1; }));
    // Two moves of the old connection may still be queued; these pumps would hand them out if the
    // reconnect had not dropped them.
    for (int i = 0; i < 20; ++i) client.Pump();
    EXPECT_EQ(CountOf(GameEventType::SOCKET_GOT_PACKET), 1u);
    EXPECT_EQ(events.types(), (std::vector<GameEventType>{GameEventType::SOCKET_GOT_PACKET,
                                                          GameEventType::SOCKET_DISCONNECTED,
                                                          GameEventType::SOCKET_CONNECTED}));
    EXPECT_EQ(server.WaitForPackets(Packet::Type::Login, 1, 5s).size(), 1u);

    events.onEvent = [&](const EventRecorder::Seen& seen) {
        if (seen.packet != nullptr) client.Close();
    };
    ASSERT_TRUE(server.WaitForClients(2, 5s));
    ASSERT_TRUE(server.SendPacket(MakePacket(Packet::Type::UnitMove, UnitMove{})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !client.connected(); }));
}

TEST_F(ClientTest, HostileLengthsEndTheConnectionAndAnEndlessBodyMeetsTheWatchdog) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        double advance;
    };
    // The cap set below is 4096, or 0x1000. The second length, 0x1001, is one over it and is
    // refused; the third is exactly at it and is accepted, so the reader waits for a body of which
    // three bytes come. advance is above 0 only where the watchdog has to end the connection.
    const Case cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xF0}, 0.0},
        {"above the cap", {0x00, 0x00, 0x10, 0x01}, 0.0},
        {"a body that never completes", {0x00, 0x00, 0x10, 0x00, 1, 2, 3}, Client::kKeepAliveLimit + 1},
    };
    client.SetSettings({.maxFrameLength = 4096});
    for (const Case& c : cases) {
        events.seen.clear();
        engine::LogCapture log;
        const std::size_t before = server.ReceivedBodies().size();
        client.Connect(kHost, server.port());
        ASSERT_TRUE(client.connected()) << c.name;
        events.seen.clear();
        ASSERT_TRUE(server.WaitForClients(&c - cases + 1, 5s));
        ASSERT_TRUE(server.SendBytes(c.bytes));
        if (c.advance > 0) {
            ASSERT_TRUE(server.SendPing(clocks.wall(), 0));  // swallowed by the open body
            // Gives the reader time to take the bytes; there is no reply to wait for, as an echo
            // must not come.
            std::this_thread::sleep_for(20ms);
            client.Pump();
            EXPECT_TRUE(client.connected()) << c.name;
            EXPECT_EQ(server.ReceivedBodies().size(), before) << c.name;  // no echo
            clocks.Advance(c.advance);
        }
        ASSERT_TRUE(PumpUntil(client, [&] { return !events.seen.empty(); })) << c.name;
        EXPECT_FALSE(client.connected()) << c.name;
        EXPECT_EQ(events.types(), std::vector<GameEventType>{GameEventType::SOCKET_DISCONNECTED}) << c.name;
        // The first two cases are refused for their length and log it; the third is closed by the
        // watchdog, so the message must be absent.
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "out of bounds"), c.advance == 0) << c.name;
    }
}

TEST_F(ClientTest, AFrameThatDoesNotDecodeIsDroppedAndTheNextOneIsHandled) {
    ConnectTo(server);
    engine::LogCapture log;
    const std::vector<std::uint8_t> garbage{0x10, 0x67};  // message id 103 is no member
    // The frame itself is intact and only its content is not, so the reader keeps its place in the
    // stream and finds the next frame.
    ASSERT_TRUE(server.SendBytes(net::Frame::Encode(garbage, Client::Key())));
    ASSERT_TRUE(server.SendPacket(MakePacket(Packet::Type::UnitMove, UnitMove{})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !events.seen.empty(); }));
    EXPECT_EQ(events.seen[0].packet->type, Packet::Type::UnitMove);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to deserialize packet."));
    EXPECT_TRUE(client.connected());
}

}  // namespace
