/*
 * Drives WebRequest against an HTTP server running on the loopback address, and checks both what
 * the server recorded and what the caller gets back. A test sets an answer for a path, starts a
 * request and steps the engine through Finish until IsDone, then compares error, text and the
 * recorded requests. Engine and server belong to the fixture, so each test starts with an empty
 * record. The time-outs are set through static calls on WebRequest, so the test that changes them
 * saves the old values first and puts them back at its end.
 */
#include "platform/WebRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/FramesUntil.h"
#include "engine/Engine.h"
#include "http_server/LoopbackHttpServer.h"

namespace {

using loopback::HttpServer;

class WebRequestTest : public ::testing::Test {
protected:
    // Steps frames as the game would until the request is done.
    bool Finish(WebRequest& request) {
        // The tests assert this result, so a transfer that does not finish stops the test before
        // its fields are read.
        return test_support::FramesUntil(engine_, [&] { return request.IsDone(); });
    }

    // Members are destroyed in reverse order, so the server goes first and the engine after it;
    // requests held in a test's body are gone before both.
    engine::Engine engine_;
    HttpServer server_;
};

TEST_F(WebRequestTest, AGetSendsItsHeadersAndReadsTheAnswer) {
    // The answer is registered for the bare path. The request adds "?season=3", still gets this
    // answer, and the server records the query without its question mark.
    server_.SetAnswer("/rank", {.body = R"({"status":0})"});
    auto request = WebRequest::Get(server_.Url("/rank?season=3"), {{"X-OS", "android"}, {"X-Version", "2601"}});
    ASSERT_TRUE(Finish(*request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), R"({"status":0})");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "season=3");
    EXPECT_EQ(requests[0].Header("X-OS"), "android");
    EXPECT_EQ(requests[0].Header("X-Version"), "2601");
}

TEST_F(WebRequestTest, APostSendsTheFieldsUrlEncodedAndAnUploadAsMultipart) {
    server_.SetAnswer("/post", {.body = "{}"});
    WebForm form;
    // The value holds the characters that structure a form body. Sent as it is, "name=a b&c=d"
    // would read as a field name of "a b" and a field c of "d"; encoded, it travels as
    // a%20b%26c%3Dd and comes back whole.
    form.AddField("name", "a b&c=d");
    form.AddField("x", "y");
    auto post = WebRequest::Post(server_.Url("/post"), form.Encoded(), {{"Authorization", "Token t"}});
    ASSERT_TRUE(Finish(*post));

    // The form still holds name and x from above, so the upload carries text fields and a file
    // together. The content ends in a zero byte, which would be lost if it were handled as a C
    // string.
    form.AddBinaryData("image", {0x89, 'P', 'N', 'G', 0x00}, "face.png", "image/png");
    // Post takes its headers as an argument, while Upload reads them from the form.
    form.headers = {{"Authorization", "Token t"}};
    auto upload = WebRequest::Upload(server_.Url("/post"), form);
    ASSERT_TRUE(Finish(*upload));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "name=a%20b%26c%3Dd&x=y");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Field("name"), "a b&c=d");
    EXPECT_EQ(requests[0].Header("Authorization"), "Token t");

    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the header goes on with the boundary that separates the parts.
    EXPECT_EQ(requests[1].Header("Content-Type").rfind("multipart/form-data", 0), 0u);
    EXPECT_EQ(requests[1].Header("Authorization"), "Token t");
    EXPECT_EQ(requests[1].Field("name"), "a b&c=d");
    ASSERT_EQ(requests[1].files.count("image"), 1u);
    const HttpServer::Request::File& file = requests[1].files.find("image")->second;
    EXPECT_EQ(file.fileName, "face.png");
    EXPECT_EQ(file.contentType, "image/png");
    // The length 5 is given because the literal holds a zero byte: 0x89, P, N, G, 0. Without it
    // the string would end after four bytes.
    EXPECT_EQ(file.content, std::string("\x89PNG\0", 5));
}

TEST_F(WebRequestTest, HttpErrorsRefusedConnectionsAndOtherSchemesReportAnError) {
    // No answer is set for this path, so the server replies 404, and the request turns that status
    // into an error.
    auto missing = WebRequest::Get(server_.Url("/nowhere"), {});
    ASSERT_TRUE(Finish(*missing));
    EXPECT_EQ(missing->error(), "HTTP error 404");

    int closedPort = 0;
    {
        // This server exists only to obtain a port. It is destroyed at the end of the block, so
        // nothing listens there when the next request tries to connect.
        HttpServer gone;
        closedPort = gone.port();
    }
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/", {});
    ASSERT_TRUE(Finish(*refused));
    EXPECT_NE(refused->error(), "");

    // This file exists on many Linux systems, so the empty text below shows that it was not read,
    // besides the error being set.
    auto file = WebRequest::Get("file:///etc/hostname", {});
    ASSERT_TRUE(Finish(*file));
    EXPECT_NE(file->error(), "");
    EXPECT_EQ(file->text(), "");
}

TEST_F(WebRequestTest, AGetToAFileStreamsTheBodyThereAndStopsPastItsCap) {
    const std::string body(100000, 'p');
    server_.SetAnswer("/pack", {.body = body, .contentType = "application/octet-stream"});
    // The process id in the name keeps test processes running at the same time from writing to the
    // same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("web_request_" + std::to_string(::getpid()) + ".bin");

    // The cap is inclusive: a body of 100000 bytes with a cap of 100000 passes, and the same body
    // with a cap of 99999 fails further down.
    auto whole = WebRequest::GetToFile(server_.Url("/pack"), file, body.size());
    ASSERT_TRUE(Finish(*whole));
    EXPECT_EQ(whole->error(), "");
    // The body goes to the file, so text stays empty and downloadedBytes is what tells the length.
    EXPECT_EQ(whole->text(), "");
    EXPECT_EQ(whole->downloadedBytes(), body.size());
    EXPECT_EQ(whole->downloadProgress(), 1.0f);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), body);

    auto capped = WebRequest::GetToFile(server_.Url("/pack"), file, body.size() - 1);
    ASSERT_TRUE(Finish(*capped));
    // The message names the cap that was passed, not the length of the body.
    EXPECT_EQ(capped->error(), "the answer is longer than 99999 bytes");
    auto cappedText = WebRequest::Get(server_.Url("/pack"), {}, 1000);
    ASSERT_TRUE(Finish(*cappedText));
    EXPECT_EQ(cappedText->error(), "the answer is longer than 1000 bytes");

    // The target's parent would have to be a directory below what is at most a plain file, so it
    // cannot be opened. The request is then done at once, with no engine step in between.
    auto unwritable = WebRequest::GetToFile(server_.Url("/pack"), file / "no" / "such", body.size());
    EXPECT_TRUE(unwritable->IsDone());
    EXPECT_NE(unwritable->error(), "");
    std::filesystem::remove(file);
}

TEST_F(WebRequestTest, AnAnswerLongerThanTheCapFailsAndKeepsNothing) {
    server_.SetAnswer("/ten", {.body = std::string(10, 'a')});
    auto fits = WebRequest::Get(server_.Url("/ten"), {}, 10);
    ASSERT_TRUE(Finish(*fits));
    EXPECT_EQ(fits->error(), "");
    EXPECT_EQ(fits->text(), std::string(10, 'a'));

    // Announced by its length, or found while it streams in.
    server_.SetAnswer("/chunked", {.body = std::string(10, 'a'), .chunked = true});
    // With a cap of 9, the tenth byte is one too many on both routes. The text must be empty in
    // both cases too, so bytes received before the cap was passed are not left for the caller.
    for (const char* path : {"/ten", "/chunked"}) {
        auto tooLong = WebRequest::Get(server_.Url(path), {}, 9);
        ASSERT_TRUE(Finish(*tooLong));
        EXPECT_EQ(tooLong->error(), "the answer is longer than 9 bytes") << path;
        EXPECT_EQ(tooLong->text(), "") << path;
    }
    // A chunked answer of exactly 10 bytes passes a cap of 10, so counting while streaming keeps
    // the same limit as an announced length.
    auto chunkedFits = WebRequest::Get(server_.Url("/chunked"), {}, 10);
    ASSERT_TRUE(Finish(*chunkedFits));
    EXPECT_EQ(chunkedFits->text(), std::string(10, 'a'));
}

TEST_F(WebRequestTest, ARequestReleasedWhileTheServerHoldsItEndsItsTransfer) {
    HttpServer::Answer never;
    never.hang = true;
    server_.SetAnswer("/hang", never);
    auto request = WebRequest::Get(server_.Url("/hang"), {});
    // Waits until the server has the request, for at most 20 frames. Step advances only the
    // engine's time, so the sleep gives the server and the socket real time, 100 ms in all at
    // most.
    for (int frame = 0; frame < 20 && server_.Requests().empty(); ++frame) {
        engine_.Step(1.0f / 60);
        EXPECT_FALSE(request->IsDone());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_FALSE(request->IsDone());
    // Drops the request in mid-transfer. The one started next must still finish, even though its
    // answer is only a 404.
    request.reset();
    auto next = WebRequest::Get(server_.Url("/nowhere"), {});
    EXPECT_TRUE(Finish(*next));
}

// A listener whose accept queue is full: the system drops further
// connection attempts unanswered, as a server that never answers does.
class FullListener {
public:
    FullListener() {
        // The port in the address stays 0, so the system picks a free one; getsockname then reads
        // it back into the same structure, which the connects below also use.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // Accepted by the system but never by us: the queue is then full.
        for (int& waiting : waiting_) {
            // The sockets do not block, since a connect to a full queue would otherwise hold up
            // the constructor.
            waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(waiting, reinterpret_cast<sockaddr*>(&address), size);
        }
    }
    ~FullListener() {
        for (const int waiting : waiting_) ::close(waiting);
        ::close(listener_);
    }
    // Already in host byte order, so it can be written into a URL as it is.
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    int waiting_[2] = {-1, -1};
};

TEST_F(WebRequestTest, AServerThatStallsOrNeverAcceptsFailsTheTransferAfterItsTimeOut) {
    const WebRequest::Timeouts usual = WebRequest::CurrentTimeouts();
    HttpServer::Answer never;
    never.hang = true;
    server_.SetAnswer("/hang", never);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("web_request_stall_" + std::to_string(::getpid()) + ".bin");

    // The stall limit is 100 ms and the connect limit 5 s, so it is the stall that ends these two
    // transfers. They run side by side, one into memory and one into a file, and must report the
    // same message.
    WebRequest::SetTimeouts({.connect = std::chrono::seconds(5), .stall = std::chrono::milliseconds(100)});
    auto held = WebRequest::Get(server_.Url("/hang"), {});
    auto heldToFile = WebRequest::GetToFile(server_.Url("/hang"), file, 1000);
    ASSERT_TRUE(Finish(*held));
    ASSERT_TRUE(Finish(*heldToFile));
    EXPECT_EQ(held->error(), "the transfer timed out: no byte for 100 ms");
    EXPECT_EQ(heldToFile->error(), "the transfer timed out: no byte for 100 ms");
    std::filesystem::remove(file);

    const FullListener full;
    // The limits are swapped: now only connecting can run out of time. The listener must stay
    // alive until the request has ended.
    WebRequest::SetTimeouts({.connect = std::chrono::milliseconds(100), .stall = std::chrono::seconds(5)});
    auto unanswered = WebRequest::Get("http://127.0.0.1:" + std::to_string(full.port()) + "/", {});
    ASSERT_TRUE(Finish(*unanswered));
    // The transfer names how long it waited, which is the connect time-out
    // or a little more; the stall time-out of 5 s never came into it.
    EXPECT_THAT(unanswered->error(), ::testing::ContainsRegex("after [0-9]+ ms"));
    EXPECT_EQ(unanswered->error().find("no byte for"), std::string::npos) << unanswered->error();
    WebRequest::SetTimeouts(usual);
}

}  // namespace
