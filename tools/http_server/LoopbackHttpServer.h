#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace loopback {

// A plain HTTP server on 127.0.0.1 for tests: it answers each path with a
// set answer, records every request it gets, and can hold a request
// unanswered until it stops, as a service that never replies.
class HttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        // The query text after "?", empty when there is none.
        std::string query;
        std::multimap<std::string, std::string> headers;
        std::string body;
        // URL-encoded and multipart fields by name; multipart files by name
        // with their file name and content type.
        std::multimap<std::string, std::string> fields;
        struct File {
            std::string fileName;
            std::string contentType;
            std::string content;
        };
        std::multimap<std::string, File> files;

        std::string Header(const std::string& name) const;
        std::string Field(const std::string& name) const;
    };

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // Holds the request without an answer until the server stops.
        bool hang = false;
        // Sends the body in chunks, with no length announced.
        bool chunked = false;
    };

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    // The answer to every method on that path; a path without one gets 404.
    void SetAnswer(const std::string& path, Answer answer);

    std::vector<Request> Requests() const;
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void Handle(const Request& request, int& status, std::string& body, std::string& contentType, bool& chunked);

    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Answer> answers_;
    std::vector<Request> requests_;
};

}  // namespace loopback
