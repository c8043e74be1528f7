#pragma once

#include <chrono>
#include <cstddef>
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

    // The answer body is kept in memory: one longer than `maxBody` bytes
    // stops the transfer and fails it with an error, keeping nothing.
    static constexpr std::size_t kDefaultMaxBody = std::size_t{16} << 20;

    // How long a transfer may take to connect, and how long it may go
    // without a byte either way, before it fails as a broken transfer
    // does: a server that accepts and never answers must not hold a screen
    // for good. Settings for every request started afterwards; tests
    // shorten them.
    struct Timeouts {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds stall{30000};
    };
    static void SetTimeouts(const Timeouts& timeouts);
    static Timeouts CurrentTimeouts();

    static std::unique_ptr<WebRequest> Get(const std::string& url, const Headers& headers,
                                           std::uint64_t maxBody = kDefaultMaxBody);
    // The body goes as application/x-www-form-urlencoded.
    static std::unique_ptr<WebRequest> Post(const std::string& url, const std::string& body, const Headers& headers,
                                            std::size_t maxBody = kDefaultMaxBody);
    // The form as multipart/form-data, with the form's own headers.
    static std::unique_ptr<WebRequest> Upload(const std::string& url, const WebForm& form,
                                              std::size_t maxBody = kDefaultMaxBody);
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

    WebRequest(const std::string& url, const Headers& headers, std::size_t maxBody);
    void Start();
    void Finish(int result);
    static std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* request);
    static std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* request);
    bool Fits(std::size_t bytes);
    static std::size_t CountHeader(char* data, std::size_t size, std::size_t count, void* request);
    // Fails the transfer when no byte has moved for the stall time-out.
    void WatchForStall();

    std::unique_ptr<Transfer> transfer_;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
    std::uint64_t downloaded_ = 0;
    // The cap on the body, in memory or in its file, and whether it was hit.
    std::uint64_t maxBytes_;
    bool tooLong_ = false;
    // Streaming to a file: the open file and why writing to it stopped.
    std::FILE* file_ = nullptr;
    std::string writeError_;
    // Bytes moved either way, headers included, and when that last changed.
    std::uint64_t headerBytes_ = 0;
    std::uint64_t lastMoved_ = 0;
    std::chrono::steady_clock::time_point lastMovedAt_;
    std::chrono::milliseconds stall_;
};
