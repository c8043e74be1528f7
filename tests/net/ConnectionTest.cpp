/*
 * Exercises Connection over real loopback sockets, from raw bytes on the wire to bodies handed to
 * the body handler, and back the other way. ConnectedPeer is the client side: its handler stores
 * each body under a mutex, and the test thread waits on a condition variable until enough have
 * arrived. LoopbackServer plays the far end, sending raw bytes and recording the bodies it gets.
 * The remaining tests cover how a connection ends, and how Socket::Connect reports a refusal or a
 * time-out.
 */
#include "engine/Log.h"
#include "net/Connection.h"
#include "net/ConnectionSettings.h"
#include "net/Frame.h"
#include "server/Listener.h"
#include "server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace net {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes BodyOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A connection whose bodies are collected for the test thread to wait on.
class ConnectedPeer {
public:
    // The handler captures this, so a ConnectedPeer must stay where it was built for as long as
    // its connection lives.
    explicit ConnectedPeer(int port, std::int32_t maxFrameLength = ConnectionSettings{}.maxFrameLength)
        : connection_(Socket::Connect("127.0.0.1", port, 2s), kDefaultScrambleKey, maxFrameLength,
                      [this](Connection&, std::span<std::uint8_t> body) {
                          std::lock_guard lock(mutex_);
                          // The body is copied out of the span, so the test can still compare it
                          // after the handler has returned.
                          bodies_.emplace_back(body.begin(), body.end());
                          arrived_.notify_all();
                      }) {}

    Connection& connection() { return connection_; }

    // Returns a copy of whatever has arrived when the count is reached or 5 s have passed. A short
    // result is no error here, so callers must check the size themselves.
    std::vector<Bytes> WaitForBodies(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, 5s, [&] { return bodies_.size() >= count; });
        return bodies_;
    }

    bool WaitUntilEnded() {
        // Polls for at most 2500 x 2 ms, about 5 s, because nothing signals the condition variable
        // when the connection ends.
        for (int i = 0; i < 2500 && connection_.open(); ++i) std::this_thread::sleep_for(2ms);
        return !connection_.open();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Bytes> bodies_;
    // Must stay the last member: members are built in order and destroyed in reverse, so the
    // mutex, the condition variable and the list exist before the handler can run and outlive the
    // connection that calls it.
    Connection connection_;
};

TEST(ConnectionTest, FramesSplitAtEveryByteOffsetAndManyInOneWriteArriveWhole) {
    loopback::LoopbackServer server;
    ConnectedPeer peer(server.port());
    ASSERT_TRUE(server.WaitForClients(1, 5s));

    const Bytes first = Frame::Encode(BodyOf("a frame cut in two"), kDefaultScrambleKey);
    const Bytes second = Frame::Encode(BodyOf("and its neighbour"), kDefaultScrambleKey);
    Bytes stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    const std::span<const std::uint8_t> all(stream);
    std::size_t expected = 0;
    // The cuts run from 1 to size - 1, so neither part is empty. The frames take 4 + 18 and 4 + 17
    // bytes, 43 together, which gives 42 cuts and 84 bodies.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        ASSERT_TRUE(server.SendBytes(all.first(cut)));
        std::this_thread::sleep_for(1ms);  // gives the client a chance to read the first part alone
        ASSERT_TRUE(server.SendBytes(all.subspan(cut)));
        expected += 2;
    }
    // One write holding 100 whole frames covers the opposite case, where a single read can return
    // many frames at once.
    Bytes many;
    for (int i = 0; i < 100; ++i) many.insert(many.end(), first.begin(), first.end());
    ASSERT_TRUE(server.SendBytes(many));
    expected += 100;

    const std::vector<Bytes> bodies = peer.WaitForBodies(expected);
    ASSERT_EQ(bodies.size(), expected);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // The cut rounds alternate first and second, so even indexes hold the first text. The last
        // 100 of the 184 bodies, from index 84 on, are all the first text.
        const bool isFirst = i >= expected - 100 || i % 2 == 0;
        EXPECT_EQ(bodies[i], BodyOf(isFirst ? "a frame cut in two" : "and its neighbour")) << i;
    }
}

TEST(ConnectionTest, SentBodiesReachTheServerUnscrambled) {
    loopback::LoopbackServer server;
    ConnectedPeer peer(server.port());
    const auto writing = [](const std::string& text) {
        // The text is captured by value because the string it was made from may be a temporary
        // that is gone before the writer runs.
        return [text](std::span<std::uint8_t> room) {
            ASSERT_EQ(room.size(), text.size());
            std::copy(text.begin(), text.end(), room.begin());
        };
    };
    ASSERT_TRUE(peer.connection().Send(BodyOf("hello")));
    ASSERT_TRUE(peer.connection().Send(Bytes{}));
    // Written into the frame in place; a writer that throws sends nothing.
    ASSERT_TRUE(peer.connection().Send(6, writing("in its")));
    // Only the exception may come out of this call. Had a partial frame been written, the bodies
    // after it would no longer match the list below.
    EXPECT_THROW(peer.connection().Send(4, [](std::span<std::uint8_t>) { throw std::runtime_error("no body"); }),
                 std::runtime_error);
    ASSERT_TRUE(peer.connection().Send(0, writing("")));
    ASSERT_TRUE(peer.connection().Send(BodyOf("frame")));
    // Five sends succeeded, two of them with empty bodies, so an empty body still counts as a
    // frame of its own.
    ASSERT_TRUE(server.WaitForBodies(5, 5s));
    EXPECT_EQ(server.ReceivedBodies(),
              (std::vector<Bytes>{BodyOf("hello"), Bytes{}, BodyOf("in its"), Bytes{}, BodyOf("frame")}));
}

TEST(ConnectionTest, TheServerClosingEndsTheConnectionAndLaterWritesFail) {
    loopback::LoopbackServer server;
    ConnectedPeer peer(server.port());
    ASSERT_TRUE(server.WaitForClients(1, 5s));
    server.DisconnectClients();
    // The wait has to come before the send, since a write to a socket whose peer has just closed
    // can still succeed.
    ASSERT_TRUE(peer.WaitUntilEnded());
    EXPECT_FALSE(peer.connection().Send(BodyOf("too late")));
}

TEST(ConnectionTest, AHostileLengthEndsTheConnectionWithAWarning) {
    // As big-endian signed numbers these are -1 and 4097, one below the lowest allowed length and
    // one above the 4096 cap passed to the peer.
    for (const Bytes& header : {Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x00, 0x00, 0x10, 0x01}}) {
        // A fresh capture for each header keeps the first warning from satisfying the second
        // check. It is declared before the server and the peer, so it outlasts both.
        engine::LogCapture log;
        loopback::LoopbackServer server;
        ConnectedPeer peer(server.port(), 4096);
        ASSERT_TRUE(server.WaitForClients(1, 5s));
        ASSERT_TRUE(server.SendBytes(header));
        ASSERT_TRUE(peer.WaitUntilEnded());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is out of bounds"));
        EXPECT_FALSE(peer.connection().Send(BodyOf("after")));
    }
}

TEST(ConnectionTest, AFailedWriteEndsTheConnectionWhileItsReadThreadStillWaits) {
    int ends[2];
    // A socket pair lets the test shut down one direction alone, which closing the far end would
    // not do.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Socket peer(ends[1]);
    Connection connection(Socket(ends[0]), kDefaultScrambleKey, 1024, [](Connection&, std::span<std::uint8_t>) {});
    ASSERT_TRUE(connection.Send(BodyOf("heard")));
    // On a Unix socket pair this makes our next write fail, yet our own reads see no end of
    // stream, so the failed Send itself has to mark the connection as ended.
    shutdown(peer.descriptor(), SHUT_RD);  // the peer reads no more; our reading goes on
    EXPECT_FALSE(connection.Send(BodyOf("refused")));
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.WriteBytes(BodyOf("nor a second frame after it")));
}

TEST(SocketTest, ARefusedConnectThrowsWithTheReason) {
    int port = 0;
    {
        // Port 0 lets the system pick a free port. Leaving the block closes the listener, so the
        // port is known but nobody listens on it.
        loopback::Listener closed(0);
        port = closed.port();
    }
    try {
        Socket::Connect("127.0.0.1", port, 2s);
        FAIL() << "connected to a closed port";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("refused"), std::string::npos) << error.what();
    }
}

TEST(SocketTest, AConnectThatGetsNoAnswerFailsAtItsTimeOut) {
    // A listener that never accepts, with its backlog full, drops further
    // connection requests, so the next connect gets no answer at all.
    Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener.descriptor(), 0), 0);
    socklen_t size = sizeof(address);
    // The address was bound with port 0, so the port the system chose has to be read back before
    // anyone can connect.
    ASSERT_EQ(getsockname(listener.descriptor(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    std::vector<Socket> queued;
    const auto started = std::chrono::steady_clock::now();
    try {
        // How many connects the system queues before it drops one is left open, so up to 8 are
        // tried. At 300 ms each they take at most about 2.4 s, well inside the 5 s limit checked
        // below.
        for (int i = 0; i < 8; ++i) queued.push_back(Socket::Connect("127.0.0.1", port, 300ms));
        FAIL() << "every connect was answered";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("timed out"), std::string::npos) << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace net
