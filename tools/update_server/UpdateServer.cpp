#include "update_server/UpdateServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace loopback {

namespace {

constexpr std::string_view kPrefix = "/patch/";
constexpr std::size_t kChunk = 64 * 1024;
constexpr auto kThrottlePause = std::chrono::milliseconds(2);

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error; otherwise SIGPIPE would by default end the whole process.
bool SendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Codes without a text of their own still make a valid line: 503 becomes "503 Error".
std::string StatusLine(int status) {
    switch (status) {
        case 200: return "200 OK";
        case 404: return "404 Not Found";
        case 500: return "500 Internal Server Error";
        default: return std::to_string(status) + " Error";
    }
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Each byte depends only on its offset, so a slice made alone equals the same part of the whole
// file, and a large file needs no storage. Offset 0 gives 0x00 and offset 1 gives 0xEF; as only
// bits 11 to 18 of the product are kept, the pattern repeats every 2^19 bytes.
std::string GeneratedBytes(std::uint64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t at = offset + i;
        bytes[i] = static_cast<char>((at * 2654435761u) >> 11);
    }
    return bytes;
}

// Either holds real bytes or just the size of generated content. Keep bytes as the first field:
// Serve writes Body{"text"} to fill it, which also resets the generated flag when an error text
// replaces a generated file.
struct UpdateServer::Body {
    std::string bytes;
    std::uint64_t generatedSize = 0;
    bool generated = false;

    std::uint64_t Size() const { return generated ? generatedSize : bytes.size(); }
    // For stored bytes the offset must not lie past the end, or substr throws; SendBody keeps it
    // below the length it was given.
    std::string Slice(std::uint64_t offset, std::size_t count) const {
        if (generated) return GeneratedBytes(offset, count);
        return bytes.substr(static_cast<std::size_t>(offset), count);
    }
};

std::filesystem::path UpdateServer::BuiltContent() { return UPDATE_SERVER_CONTENT; }

UpdateServer::UpdateServer(std::filesystem::path root, int port) : root_(std::move(root)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("the update server has no socket");
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("the update server cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // With port 0 the system picks a free port, so the real one is read back for UrlPrefix.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Nobody reads from this pipe: the one byte the destructor writes stays there and so wakes
    // every thread that polls the read end, however many there are.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("the update server has no wake pipe");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Started last, because Accept uses the listener and the pipe at once.
    acceptor_ = std::thread([this] { Accept(); });
}

// The order matters. The flag is set under the lock so that a thread about to wait in Pause cannot
// miss it. The acceptor is joined before the connections are collected, as it could still add one.
// The descriptors are closed last, when no thread polls them any more.
UpdateServer::~UpdateServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    acceptor_.join();
    std::vector<Connection> connections;
    {
        std::lock_guard lock(mutex_);
        // The list is moved out so that the joins happen without the lock, which the connection
        // threads themselves need to finish.
        connections.swap(connections_);
    }
    for (Connection& connection : connections) connection.thread.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::string UpdateServer::UrlPrefix() const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(kPrefix);
}

void UpdateServer::SetFile(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    // A path lives in only one of the two maps. Find looks at files_ first, so a leftover there
    // would hide a later generated file; both setters therefore erase the other entry.
    generated_.erase(path);
    files_[path] = std::move(bytes);
}

// Returns the content's MD5 in lower-case hex, for use in a manifest. Hashing goes in pieces of 64
// KiB, so memory use does not grow with the size: 100000 bytes are hashed as 65536 and then 34464.
// The lock is taken only afterwards, so requests are not held up meanwhile.
std::string UpdateServer::SetGeneratedFile(const std::string& path, std::uint64_t size) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    for (std::uint64_t offset = 0; offset < size; offset += kChunk) {
        const std::string chunk = GeneratedBytes(offset, static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - offset)));
        EVP_DigestUpdate(context.get(), chunk.data(), chunk.size());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    std::lock_guard lock(mutex_);
    files_.erase(path);
    generated_[path] = size;
    return hex;
}

// The key is the last part of a path, so "a/x.json" and "b/x.json" share a fault; "*" stands for
// files without one of their own. A new fault replaces the old one whole.
void UpdateServer::SetFault(const std::string& fileName, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[fileName] = fault;
}

void UpdateServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<UpdateServer::Request> UpdateServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void UpdateServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Counts what has been recorded since the last ClearRequests. Serve records a request before
// answering it, so true does not mean that the answer has been sent.
bool UpdateServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void UpdateServer::Accept() {
    while (true) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents != 0) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::lock_guard lock(mutex_);
        // The stop may begin between poll and this lock. Checking again under the lock keeps a new
        // thread from starting then.
        if (stopping_) {
            ::close(connection);
            return;
        }
        // Ended threads are dropped whenever a new client comes, so the list does not grow for
        // good. A std::thread must be joined before it is destroyed, or the program terminates.
        // Joining under the lock cannot deadlock: finished is set after Serve has returned, when
        // the thread needs the lock no more.
        std::erase_if(connections_, [](Connection& old) {
            if (!old.finished->load()) return false;
            old.thread.join();
            return true;
        });
        // The flag is shared by the list entry and the thread, since entries move when the vector
        // grows or shrinks.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        connections_.push_back({std::thread([this, connection, finished] {
                                    Serve(connection);
                                    finished->store(true);
                                }),
                                finished});
    }
}

// Waits between throttled pieces; false once the server stops.
bool UpdateServer::Pause() {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, true on stopping, hence the negation. The
    // notification for a new request does not shorten the pause, as the predicate is still false.
    return !changed_.wait_for(lock, kThrottlePause, [this] { return stopping_.load(); });
}

// Until the peer closes its side or the server stops; what the peer sends is dropped.
void UpdateServer::HoldUntilClosed(int connection) const {
    char buffer[256];
    while (!stopping_) {
        pollfd waits[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
        if ((waits[1].revents & POLLIN) != 0) return;
        // Data must be read off, or poll would return at once again and again; recv gives 0 when
        // the peer has closed.
        if (waits[0].revents != 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0) return;
    }
}

void UpdateServer::SetRoute(const std::string& path, Route answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
}

// Hands out a copy, so that the route runs without the lock; an empty Route means there is none.
UpdateServer::Route UpdateServer::RouteOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(path);
    return found == routes_.end() ? Route{} : found->second;
}

UpdateServer::Fault UpdateServer::FaultOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // A file's own fault wins over "*" completely; the two are not merged.
    if (const auto own = faults_.find(FileName(path)); own != faults_.end()) return own->second;
    if (const auto all = faults_.find("*"); all != faults_.end()) return all->second;
    return {};
}

bool UpdateServer::Find(const std::string& path, Body& body) const {
    // Two dots in a row are refused anywhere in the path, so a name like "a..b" is not found
    // either.
    if (path.find("..") != std::string::npos) return false;
    {
        std::lock_guard lock(mutex_);
        if (const auto file = files_.find(path); file != files_.end()) {
            body.bytes = file->second;
            return true;
        }
        if (const auto generated = generated_.find(path); generated != generated_.end()) {
            body.generated = true;
            body.generatedSize = generated->second;
            return true;
        }
    }
    // Read from disk at each request, without the lock, so changed content is served without a
    // restart. The directory test is needed because opening a directory for reading can succeed on
    // Linux.
    std::ifstream file(root_ / path, std::ios::binary);
    if (!file || std::filesystem::is_directory(root_ / path)) return false;
    body.bytes.assign(std::istreambuf_iterator<char>(file), {});
    return true;
}

void UpdateServer::Serve(int connection) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the headers, the peer's close, or 16 KiB. A request
    // body is not looked at.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16 * 1024) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t lineEnd = head.find("\r\n");
    const std::size_t methodEnd = head.find(' ');
    const std::size_t targetEnd = methodEnd == std::string::npos ? std::string::npos : head.find(' ', methodEnd + 1);
    // Both spaces must lie within the first line. Otherwise the connection closes without an
    // answer, and the request is not recorded.
    if (lineEnd == std::string::npos || targetEnd == std::string::npos || targetEnd > lineEnd) {
        ::close(connection);
        return;
    }
    std::string target = head.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    Request request;
    if (const std::size_t mark = target.find('?'); mark != std::string::npos) {
        request.query = target.substr(mark + 1);
        target.resize(mark);
    }
    const bool underPrefix = target.compare(0, kPrefix.size(), kPrefix) == 0;
    // "/patch/a.json?v=2" becomes path "a.json" and query "v=2". A path outside the prefix keeps
    // its leading slash, which is the form SetRoute's keys need.
    request.path = underPrefix ? target.substr(kPrefix.size()) : target;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    changed_.notify_all();

    const Fault fault = FaultOf(request.path);
    Body body;
    int status = 200;
    const Route route = underPrefix ? Route{} : RouteOf(request.path);
    if (route && head.compare(0, 4, "GET ") == 0 && fault.status == 0) {
        body = Body{route(request.query)};
    } else if (route && head.compare(0, 4, "GET ") == 0) {
        status = fault.status;
        body = Body{"the server failed on purpose"};
    } else if (head.compare(0, 4, "GET ") != 0 || !underPrefix || !Find(request.path, body)) {
        // This case comes before the fault's status, so a missing file answers 404 even when a
        // fault asks for another code.
        status = 404;
        body = Body{"no such file"};
    } else if (fault.status != 0) {
        status = fault.status;
        body = Body{"the server failed on purpose"};
    } else if (EndsWith(request.path, ".json")) {
        // These faults touch only manifests that would otherwise be sent with 200. If several are
        // set, the first in this order applies.
        if (fault.notJson) {
            body = Body{"<html>Service Unavailable</html>"};
        } else if (fault.missingFields) {
            body = Body{"{}"};
        } else if (fault.wrongMD5) {
            nlohmann::json manifest = nlohmann::json::parse(body.bytes, nullptr, false);
            // Keeps the length of an MD5 in hex and leaves the other fields alone, so the manifest
            // still has its usual form.
            if (manifest.is_object()) manifest["md5"] = std::string(32, '0');
            body = Body{manifest.dump()};
        }
    }

    std::string headers = "HTTP/1.1 " + StatusLine(status) + "\r\nConnection: close\r\n";
    headers += EndsWith(request.path, ".json") || route ? "Content-Type: application/json\r\n"
                                                : "Content-Type: application/octet-stream\r\n";
    // Without this header the client learns where the body ends only from the connection closing.
    if (!fault.noContentLength) headers += "Content-Length: " + std::to_string(body.Size()) + "\r\n";
    headers += "\r\n";
    // A cut answer still announces the full size: for 1001 bytes the header says 1001, but 500 are
    // sent. Error answers are never cut.
    const bool cut = status == 200 && (fault.reset || fault.truncate || fault.stall);
    if (SendAll(connection, headers)) SendBody(connection, body, cut ? body.Size() / 2 : body.Size(), fault);
    if (cut && fault.stall) HoldUntilClosed(connection);
    // After a stall this runs once the hold has ended, so stall and reset can be combined.
    if (cut && fault.reset) {
        // Closing with a zero linger time sends a reset instead of the end.
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        ::shutdown(connection, SHUT_WR);
    }
    ::close(connection);
}

// Sends the first length bytes, stopping early when the client is gone or, if throttled, when the
// server stops. A throttle of 1000 bytes with the 2 ms pause allows at most about 500000 bytes a
// second.
void UpdateServer::SendBody(int connection, const Body& body, std::uint64_t length, const Fault& fault) {
    const std::size_t piece = fault.throttleBytes != 0 ? fault.throttleBytes : kChunk;
    for (std::uint64_t offset = 0; offset < length; offset += piece) {
        const std::string chunk = body.Slice(offset, static_cast<std::size_t>(std::min<std::uint64_t>(piece, length - offset)));
        if (!SendAll(connection, chunk)) return;
        if (fault.throttleBytes != 0 && !Pause()) return;
    }
}

}  // namespace loopback
