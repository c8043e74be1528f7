#pragma once

#include <cstddef>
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

    // The answer body is kept in memory: one longer than `maxBody` bytes
    // stops the transfer and fails it with an error.
    static constexpr std::size_t kDefaultMaxBody = std::size_t{16} << 20;

    static std::unique_ptr<WebRequest> Get(const std::string& url, const Headers& headers,
                                           std::size_t maxBody = kDefaultMaxBody);
    // The body goes as application/x-www-form-urlencoded.
    static std::unique_ptr<WebRequest> Post(const std::string& url, const std::string& body, const Headers& headers,
                                            std::size_t maxBody = kDefaultMaxBody);
    // The form as multipart/form-data, with the form's own headers.
    static std::unique_ptr<WebRequest> Upload(const std::string& url, const WebForm& form,
                                              std::size_t maxBody = kDefaultMaxBody);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool IsDone();
    // Why the transfer failed, an HTTP error status included; empty while
    // running and after a success.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    const std::string& text() const { return body_; }

private:
    struct Transfer;
    friend class WebTransfers;

    WebRequest(const std::string& url, const Headers& headers, std::size_t maxBody);
    void Start();
    void Finish(int result);
    static std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* request);

    std::unique_ptr<Transfer> transfer_;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
    std::size_t maxBody_;
    bool tooLong_ = false;
};
