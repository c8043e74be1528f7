/*
 * Runs HTTP transfers without blocking, on one libcurl multi handle that all requests share. A
 * factory such as Get or Post configures an easy handle and Start adds it to the multi handle;
 * from then on progress is made only when some request's IsDone is called. That call advances all
 * transfers at most once per frame, and Finish records the outcome of each one that ended. A
 * request still open is then checked for a stall, which ends it from the outside. Callbacks hold
 * the request's address, so a request must stay where it was made until its transfer is gone.
 */
#include "platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "engine/Time.h"

// The process's multi handle and the frame it was last advanced in.
class WebTransfers {
public:
    // Made at first use, which also runs curl_global_init; the constructor of WebRequest relies on
    // that.
    static WebTransfers& Get() {
        static WebTransfers transfers;
        return transfers;
    }

    void Add(CURL* easy) { curl_multi_add_handle(multi_, easy); }
    void Remove(CURL* easy) { curl_multi_remove_handle(multi_, easy); }

    // Moves every transfer on, once per frame, and finishes those that ended.
    void Advance() {
        // Many requests may be polled in one frame, but only the first poll does the work. Polling
        // in a loop within a single frame therefore never completes a transfer.
        const int frame = engine::Time::FrameCount();
        if (frame == lastFrame_) return;
        lastFrame_ = frame;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            WebRequest* request = nullptr;
            // The private pointer was set to the request in its constructor; it leads from
            // libcurl's handle back to the object to finish.
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            if (request != nullptr) request->Finish(message->data.result);
        }
    }

private:
    WebTransfers() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        if (multi_ == nullptr) throw std::runtime_error("libcurl multi handle could not be made");
    }

    CURLM* multi_ = nullptr;
    // Differs from frame 0, so the first frame is not taken for one already handled.
    int lastFrame_ = -1;
};

// Holds what libcurl reads or writes by address during a transfer, so that all of it lives exactly
// as long as the easy handle needs it.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string postBody;
    bool added = false;

    // The order matters: the handle leaves the multi handle before it is cleaned up, and the form
    // and header list are freed only once no handle refers to them.
    ~Transfer() {
        if (added) WebTransfers::Get().Remove(easy);
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (mime != nullptr) curl_mime_free(mime);
        if (headers != nullptr) curl_slist_free_all(headers);
    }
};

namespace {

// Guards timeouts, which may be set on one thread while another makes a request.
std::mutex timeoutsMutex;
WebRequest::Timeouts timeouts;

}  // namespace

void WebRequest::SetTimeouts(const Timeouts& changed) {
    const std::lock_guard lock(timeoutsMutex);
    timeouts = changed;
}

WebRequest::Timeouts WebRequest::CurrentTimeouts() {
    const std::lock_guard lock(timeoutsMutex);
    return timeouts;
}

// Header bytes are counted only as a sign of life for the stall check; returning the full size
// tells libcurl to carry on.
std::size_t WebRequest::CountHeader(char*, std::size_t size, std::size_t count, void* target) {
    static_cast<WebRequest*>(target)->headerBytes_ += size * count;
    return size * count;
}

// Taking fewer bytes than offered makes libcurl stop the transfer.
bool WebRequest::Fits(std::size_t bytes) {
    // Subtracting avoids the overflow that adding to downloaded_ could bring, and cannot wrap, as
    // downloaded_ grows only after this check. With a limit of 10 and 8 bytes taken, 2 more fit
    // and 3 do not.
    if (bytes <= maxBytes_ - downloaded_) return true;
    tooLong_ = true;
    return false;
}

std::size_t WebRequest::AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& request = *static_cast<WebRequest*>(target);
    const std::size_t bytes = size * count;
    if (!request.Fits(bytes)) return 0;
    request.body_.append(data, bytes);
    request.downloaded_ += bytes;
    return bytes;
}

std::size_t WebRequest::WriteToFile(char* data, std::size_t size, std::size_t count, void* target) {
    auto& request = *static_cast<WebRequest*>(target);
    const std::size_t bytes = size * count;
    if (!request.Fits(bytes)) return 0;
    if (std::fwrite(data, 1, bytes, request.file_) != bytes) {
        // Kept apart because libcurl will report only a general write error; Finish prefers this
        // text.
        request.writeError_ = "the body cannot be written to its file";
        return 0;
    }
    request.downloaded_ += bytes;
    return bytes;
}

WebRequest::WebRequest(const std::string& url, const Headers& headers, std::uint64_t maxBytes)
    : transfer_(std::make_unique<Transfer>()), maxBytes_(maxBytes) {
    const Timeouts limits = CurrentTimeouts();
    // Copied per request, so SetTimeouts affects only requests made afterwards.
    stall_ = limits.stall;
    WebTransfers::Get();  // curl_global_init before the first easy handle
    CURL* easy = curl_easy_init();
    if (easy == nullptr) throw std::runtime_error("libcurl easy handle could not be made");
    transfer_->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The buffer lies in the heap-allocated Transfer, so its address holds until the easy handle
    // is cleaned up.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::CountHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    // At least 1 ms, since libcurl takes 0 as a wish for its own default and not as no waiting.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, limits.connect.count())));
    // Refused at once when the server announces a longer body.
    if (maxBytes != kUnlimited) {
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    for (const auto& [name, value] : headers) {
        transfer_->headers = curl_slist_append(transfer_->headers, (name + ": " + value).c_str());
    }
}

WebRequest::~WebRequest() {
    // The transfer goes first, so that libcurl never writes into a closed file.
    transfer_.reset();
    if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<WebRequest> WebRequest::Get(const std::string& url, const Headers& headers, std::uint64_t maxBody) {
    std::unique_ptr<WebRequest> request(new WebRequest(url, headers, maxBody));
    request->Start();
    return request;
}

std::unique_ptr<WebRequest> WebRequest::Post(const std::string& url, const std::string& body, const Headers& headers,
                                             std::size_t maxBody) {
    Headers withType = headers;
    withType.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    std::unique_ptr<WebRequest> request(new WebRequest(url, withType, maxBody));
    Transfer& transfer = *request->transfer_;
    // libcurl does not copy the body given by CURLOPT_POSTFIELDS, so the request keeps its own.
    // The explicit size lets the body hold zero bytes.
    transfer.postBody = body;
    curl_easy_setopt(transfer.easy, CURLOPT_POSTFIELDS, transfer.postBody.c_str());
    curl_easy_setopt(transfer.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.postBody.size()));
    request->Start();
    return request;
}

std::unique_ptr<WebRequest> WebRequest::Upload(const std::string& url, const WebForm& form, std::size_t maxBody) {
    std::unique_ptr<WebRequest> request(new WebRequest(url, form.headers, maxBody));
    Transfer& transfer = *request->transfer_;
    transfer.mime = curl_mime_init(transfer.easy);
    for (const WebForm::Field& field : form.fields()) {
        curl_mimepart* part = curl_mime_addpart(transfer.mime);
        curl_mime_name(part, field.name.c_str());
        // libcurl copies names and data into the part, so the form need not outlive this call.
        curl_mime_data(part, field.value.data(), field.value.size());
    }
    for (const WebForm::File& file : form.files()) {
        curl_mimepart* part = curl_mime_addpart(transfer.mime);
        curl_mime_name(part, file.name.c_str());
        curl_mime_data(part, reinterpret_cast<const char*>(file.data.data()), file.data.size());
        curl_mime_filename(part, file.fileName.c_str());
        curl_mime_type(part, file.mimeType.c_str());
    }
    curl_easy_setopt(transfer.easy, CURLOPT_MIMEPOST, transfer.mime);
    request->Start();
    return request;
}

std::unique_ptr<WebRequest> WebRequest::GetToFile(const std::string& url, const std::filesystem::path& file,
                                                  std::uint64_t maxBytes, const Headers& headers) {
    std::unique_ptr<WebRequest> request(new WebRequest(url, headers, maxBytes));
    request->file_ = std::fopen(file.c_str(), "wb");
    // The request comes back already done, with its error set and never started, so callers handle
    // this like any other failure.
    if (request->file_ == nullptr) {
        request->done_ = true;
        request->error_ = "cannot write " + file.string();
        return request;
    }
    CURL* easy = request->transfer_->easy;
    // Only the function changes; the constructor already set this request as its target.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::WriteToFile);
    request->Start();
    return request;
}

float WebRequest::downloadProgress() const {
    // There is no transfer left after a stall, and an unknown or zero length gives no ratio, so
    // these report 0. With 512 of 2048 bytes the result is 0.25.
    if (!transfer_ || transfer_->easy == nullptr) return 0;
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length <= 0) {
        return 0;
    }
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(length)));
}

void WebRequest::Start() {
    // Set here, once the list is complete, for all the factories alike.
    curl_easy_setopt(transfer_->easy, CURLOPT_HTTPHEADER, transfer_->headers);
    WebTransfers::Get().Add(transfer_->easy);
    transfer_->added = true;
    // Starts the stall clock, so a server that never sends anything is timed from here.
    lastMovedAt_ = std::chrono::steady_clock::now();
}

bool WebRequest::IsDone() {
    if (!done_) WebTransfers::Get().Advance();
    // Comes after Advance, so bytes that arrived in this frame count before the transfer is
    // judged.
    if (!done_) WatchForStall();
    return done_;
}

void WebRequest::WatchForStall() {
    curl_off_t uploaded = 0;
    curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    // Any traffic in either direction counts as movement. Connecting moves no bytes, so a stall
    // limit shorter than the connect limit ends that phase first.
    const std::uint64_t moved = headerBytes_ + downloaded_ + static_cast<std::uint64_t>(std::max<curl_off_t>(0, uploaded));
    const auto now = std::chrono::steady_clock::now();
    if (moved != lastMoved_) {
        lastMoved_ = moved;
        lastMovedAt_ = now;
        return;
    }
    // With a limit of 5000 ms and the last movement noted at 10 s, the first check at 15 s or
    // later ends the transfer.
    if (now - lastMovedAt_ < stall_) return;
    // Takes the handle out of libcurl before the file is closed below, so no callback can write to
    // a closed file.
    transfer_.reset();
    done_ = true;
    body_.clear();
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    error_ = "the transfer timed out: no byte for " + std::to_string(stall_.count()) + " ms";
}

void WebRequest::Finish(int result) {
    done_ = true;
    curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &responseCode_);
    if (file_ != nullptr) {
        // Closing flushes buffered data, so a full disk may show only here; an earlier write error
        // keeps its place.
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed && writeError_.empty()) writeError_ = "the body cannot be written to its file";
    }
    // Comes first because a body cut off by Fits reaches this point as a mere write error. The
    // second test covers a server that announced too great a length.
    if (tooLong_ || result == CURLE_FILESIZE_EXCEEDED) {
        error_ = "the answer is longer than " + std::to_string(maxBytes_) + " bytes";
        body_.clear();
    } else if (!writeError_.empty()) {
        error_ = writeError_;
    } else if (result != CURLE_OK) {
        // libcurl may leave the buffer empty, in which case the general text for the code is used.
        error_ = transfer_->errorText[0] != '\0' ? transfer_->errorText : curl_easy_strerror(static_cast<CURLcode>(result));
    } else if (responseCode_ >= 400) {
        // libcurl counts an answer with such a status as a success, so it is turned into an error
        // here. The body stays, as it may explain the failure.
        error_ = "HTTP error " + std::to_string(responseCode_);
    }
}
