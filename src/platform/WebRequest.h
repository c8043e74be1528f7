#pragma once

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

    static std::unique_ptr<WebRequest> Get(const std::string& url, const Headers& headers);
    // The body goes as application/x-www-form-urlencoded.
    static std::unique_ptr<WebRequest> Post(const std::string& url, const std::string& body, const Headers& headers);
    // The form as multipart/form-data, with the form's own headers.
    static std::unique_ptr<WebRequest> Upload(const std::string& url, const WebForm& form);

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

    WebRequest(const std::string& url, const Headers& headers);
    void Start();
    void Finish(int result);

    std::unique_ptr<Transfer> transfer_;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
};
