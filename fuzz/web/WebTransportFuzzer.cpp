// The input is what a server on 127.0.0.1 sends back, byte for byte, before
// it closes: status line, headers and body, however malformed. The first
// byte picks the request: a GET kept in memory or one streamed to a file,
// each with a small cap. Every request ends (the stall time-out ends one the
// answer leaves waiting), no more than the cap is taken or kept, and a file
// streamed without an error holds the whole body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "platform/WebRequest.h"

namespace {

constexpr std::uint64_t kCap = 2048;

// Answers every connection with the current answer, then closes it.
class RawServer {
public:
    RawServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        fuzz_support::Check(::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0, "no loopback port");
        ::listen(listener_, 16);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
        thread_.detach();
    }

    int port() const { return port_; }
    void SetAnswer(std::string answer) {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void Serve() {
        while (true) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            ReadHead(connection);
            std::string answer;
            {
                const std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t wrote = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0) break;
                sent += static_cast<std::size_t>(wrote);
            }
            ::shutdown(connection, SHUT_WR);
            ::close(connection);
        }
    }

    // The request's head, up to its blank line or a pause.
    static void ReadHead(int connection) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd wait{connection, POLLIN, 0};
            if (::poll(&wait, 1, 1000) <= 0) return;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            head.append(buffer, static_cast<std::size_t>(got));
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    static engine::Engine engine;
    static RawServer& server = *new RawServer();
    static const bool timed = (WebRequest::SetTimeouts({.connect = std::chrono::seconds(2),
                                                        .stall = std::chrono::milliseconds(200)}),
                               true);
    (void)timed;
    if (size == 0) return 0;
    const bool toFile = (data[0] & 1) != 0;
    server.SetAnswer(std::string(fuzz_support::Text(data + 1, size - 1)));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/answer";
    const std::filesystem::path file = fuzz_support::Scratch() / "answer.bin";
    std::unique_ptr<WebRequest> request =
        toFile ? WebRequest::GetToFile(url, file, kCap) : WebRequest::Get(url, {}, kCap);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->IsDone()) {
        fuzz_support::Check(std::chrono::steady_clock::now() < deadline, "a request never ended");
        engine.Step(1.0f / 60);
    }
    fuzz_support::Check(request->downloadedBytes() <= kCap, "more than the cap was taken");
    fuzz_support::Check(request->text().size() <= kCap, "more than the cap was kept");
    if (toFile && request->error().empty()) {
        fuzz_support::Check(std::filesystem::file_size(file) == request->downloadedBytes(), "the file is not the body");
    }
    return 0;
}
