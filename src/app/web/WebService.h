#pragma once

#include <functional>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/Routine.h"
#include "platform/WebForm.h"

// The plain HTTP web service, which answers in JSON. Each request carries
// the account's token and the client's version, operating system and
// language as headers, waits at most 20 seconds of game time, reports
// failures to the player when `verbose` (offering the same request again
// when `retry`), and hands the answer to its callback. The requests run as
// routines on the platform services' object, so they outlive the scene
// that started them. Main thread only.
class WebService {
public:
    // The answer object (null on failure), its status, and the message of a
    // failure. Called exactly once per request unless the player is offered
    // a retry, and then once for the request that is not retried.
    using Callback = std::function<void(const nlohmann::json* object, int status, std::optional<std::string> message)>;

    static constexpr float kTimeout = 20;
    // The largest answer body read; a longer one fails the request as a
    // transport error does. The ranking board, the largest answer, is a few
    // kilobytes.
    static constexpr std::size_t kMaxAnswerBytes = std::size_t{4} << 20;

    // How a request reports a failure: `verbose` shows it to the player, and
    // `retry` (with `verbose`) offers to send the request again.
    struct Options {
        bool verbose = false;
        bool retry = false;
    };

    static void HttpGet(const std::string& url, Callback callback, Options options);
    // The form's text fields, URL-encoded.
    static void HttpPost(const std::string& url, WebForm postData, Callback callback, Options options);
    // The whole form, files included, as multipart/form-data.
    static void HttpPostUpload(const std::string& url, WebForm postData, Callback callback, Options options);

    // The preference "LOGIN_TOKEN", empty when absent.
    static std::string GetLoginToken();

    // The base of URLs that begin with "/": the development override
    // Config::fixWebHost when set, else this setting (a loopback host in
    // development runs, the public one otherwise, unless set).
    static std::string WebHost();
    static void SetWebHost(std::optional<std::string> host);

    // What a request does with the body of an answer that arrived: parses it,
    // shows the failure alerts when `verbose`, and calls back. An answer that
    // is not a JSON object, or whose "status" is no number that fits an int,
    // is malformed: logged, and called back with (none, -1, the error text).
    static void HandleAnswer(const std::string& url, std::string_view body, const Callback& callback, bool verbose);

private:
    struct Request {
        std::string url;
        std::optional<WebForm> form;
        Callback callback;
        bool verbose;
        bool retry;
        bool upload;
    };

    static void Start(Request request);
    static engine::Routine HttpRequest_(Request request);
};
