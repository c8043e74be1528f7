#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/WebForm.h"

// One HTTP transfer over libcurl's multi interface. Every running transfer is
// advanced by the first IsDone of a frame, so however many requests wait,
// the transfers move once per frame and never block the frame. Only http and
// https URLs are fetched. Destroying a request stops its transfer.
// Main thread only.
class WebRequest {
public:
    using Headers = WebForm::Headers;
    static constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};

    // A body longer than `maxBytes` stops the transfer with an error.
    static std::unique_ptr<WebRequest> Get(const std::string& url, const Headers& headers,
                                           std::uint64_t maxBytes = kUnlimited);
    // The body goes as application/x-www-form-urlencoded.
    static std::unique_ptr<WebRequest> Post(const std::string& url, const std::string& body, const Headers& headers);
    // The form as multipart/form-data, with the form's own headers.
    static std::unique_ptr<WebRequest> Upload(const std::string& url, const WebForm& form);
    // A GET whose body is written to `file` as it arrives (replacing it),
    // never held whole in memory. A body longer than `maxBytes` stops the
    // transfer with an error; so does a file that cannot be written. The
    // file is complete and closed once IsDone is true.
    static std::unique_ptr<WebRequest> GetToFile(const std::string& url, const std::filesystem::path& file,
                                                 std::uint64_t maxBytes, const Headers& headers = {});

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool IsDone();
    // Why the transfer failed, an HTTP error status included; empty while
    // running and after a success.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    const std::string& text() const { return body_; }
    // Body bytes received so far.
    std::uint64_t downloadedBytes() const { return downloaded_; }
    // The share of the body received, 0..1, when the server announced its
    // length; 0 when it did not.
    float downloadProgress() const;

private:
    struct Transfer;
    friend class WebTransfers;

    WebRequest(const std::string& url, const Headers& headers);
    void Start();
    void Finish(int result);
    static std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* request);
    static std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* request);

    std::unique_ptr<Transfer> transfer_;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
    std::uint64_t downloaded_ = 0;
    // Streaming to a file: the open file, the cap and why writing stopped.
    std::FILE* file_ = nullptr;
    std::uint64_t maxBytes_ = kUnlimited;
    std::string writeError_;
};
