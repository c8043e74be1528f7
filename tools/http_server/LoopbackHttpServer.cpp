/*
 * Runs an httplib server on a thread of its own and answers requests from a table of paths. A
 * request is copied into the class's own Request, recorded under mutex_ and then looked up by its
 * path, while other threads set answers and read or await the recorded requests through the same
 * lock and condition variable. The constructor returns only once the accept loop runs. The
 * destructor first releases held requests, then stops the server and joins its thread.
 */
#include "http_server/LoopbackHttpServer.h"

#include <httplib.h>

#include <stdexcept>

namespace loopback {

namespace {

HttpServer::Request Record(const httplib::Request& in) {
    HttpServer::Request out;
    out.method = in.method;
    out.path = in.path;
    // The query is cut from the raw target, so it stays percent-encoded: "/a?x=1&y=2" gives
    // "x=1&y=2". Only the first "?" splits; later ones stay in the query.
    if (const std::size_t mark = in.target.find('?'); mark != std::string::npos) out.query = in.target.substr(mark + 1);
    for (const auto& [name, value] : in.headers) out.headers.emplace(name, value);
    out.body = in.body;
    for (const auto& [name, value] : in.params) out.fields.emplace(name, value);
    for (const auto& [name, file] : in.files) {
        // A multipart part without a file name is an ordinary form field, so it joins the URL
        // parameters in fields.
        if (file.filename.empty()) {
            out.fields.emplace(name, file.content);
        } else {
            out.files.emplace(name, HttpServer::Request::File{file.filename, file.content_type, file.content});
        }
    }
    return out;
}

// A missing key and a key with an empty value both give an empty string.
template <class Map>
std::string First(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

}  // namespace

// The copied headers compare by exact case, so a name must be spelled as the client sent it.
std::string HttpServer::Request::Header(const std::string& name) const {
    return First(headers, name);
}

std::string HttpServer::Request::Field(const std::string& name) const {
    return First(fields, name);
}

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& in, httplib::Response& out) {
        // Handle leaves these values alone for a path without an answer and for a held request, so
        // both end as an empty 404.
        int status = 404;
        std::string body;
        std::string contentType = "text/plain";
        bool chunked = false;
        Handle(Record(in), status, body, contentType, chunked);
        out.status = status;
        if (!chunked) {
            out.set_content(body, contentType.c_str());
            return;
        }
        // The provider runs after this handler has returned, so it keeps its own copy of the body.
        out.set_chunked_content_provider(contentType, [body](std::size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
    };
    // One request per connection, so that stopping never waits for an idle keep-alive.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    // Binding comes before the thread starts, so port_ is settled before anyone can ask for a URL.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback HTTP server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that comes before the accept loop runs would be lost.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServer::~HttpServer() {
    {
        // The flag changes under the lock so that a held request cannot test it and then miss the
        // notification. Held requests must be let go before the join, which would otherwise wait
        // for them forever.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    thread_.join();
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::SetAnswer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

std::vector<HttpServer::Request> HttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The count covers all requests since construction, so earlier ones can satisfy the wait at once.
bool HttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void HttpServer::Handle(const Request& request, int& status, std::string& body, std::string& contentType,
                        bool& chunked) {
    std::unique_lock lock(mutex_);
    // Recorded before the lookup, so requests that end in a 404 are counted too.
    requests_.push_back(request);
    changed_.notify_all();
    const auto found = answers_.find(request.path);
    if (found == answers_.end()) return;
    const Answer answer = found->second;
    if (answer.hang) {
        // Waiting gives up mutex_, so other requests are still recorded and answered meanwhile.
        changed_.wait(lock, [&] { return stopping_; });
        return;
    }
    status = answer.status;
    body = answer.body;
    contentType = answer.contentType;
    chunked = answer.chunked;
}

}  // namespace loopback
