#include "app/web/WebService.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/core/Config.h"
#include "app/core/Constants.h"
#include "app/core/CurrentBundleVersion.h"
#include "app/core/UtilityVersion.h"
#include "engine/JsonLimits.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "platform/PlatformManager.h"
#include "platform/WebRequest.h"
#include "ui/PopupHost.h"

namespace {

constexpr std::string_view kFailed = "Failed to fetch request.";

std::optional<std::string>& ConfiguredWebHost() {
    static std::optional<std::string> host;
    return host;
}

// What may be written to the log of a URL: never its query, which can carry
// tokens or personal data.
std::string WithoutQuery(const std::string& url) {
    return url.substr(0, url.find('?'));
}

WebForm::Headers RequestHeaders() {
    WebForm::Headers headers{
        {"Authorization", "Token " + WebService::GetLoginToken()},
        {"X-Version", std::to_string(Utility::GetVersionInt(CurrentBundleVersion::version).value_or(0))},
        {"X-OS", std::string(Utility::GetOS())},
    };
    const std::string language = PlatformManager::GetLanguage();
    if (!language.empty()) headers.emplace_back("X-Language", language);
    return headers;
}

// The "status" of an answer as an int. A number beyond an int's range is
// refused rather than converted: a cast would be undefined for a float and
// would truncate an integer, which could turn a failure into a success.
int StatusOf(const nlohmann::json& status) {
    return status.is_boolean() ? status.get<bool>() : engine::CheckedNumber<int>(status);
}

// What the player is told of a request that brought no usable answer.
std::string FailureText(const std::string& url) { return std::string(kFailed) + "\n" + url; }

void ShowAlert(const std::string& text, UIPopup::Callback onClose) {
    if (PopupHost* host = PopupHost::Get()) host->ShowAlert(Popup_Alert::Type::OK, text, std::move(onClose), -1, -1);
}

}  // namespace

void WebService::HttpGet(const std::string& url, Callback callback, Options options) {
    Start({url, std::nullopt, std::move(callback), options.verbose, options.retry, false});
}

void WebService::HttpPost(const std::string& url, WebForm postData, Callback callback, Options options) {
    Start({url, std::move(postData), std::move(callback), options.verbose, options.retry, false});
}

void WebService::HttpPostUpload(const std::string& url, WebForm postData, Callback callback, Options options) {
    Start({url, std::move(postData), std::move(callback), options.verbose, options.retry, true});
}

std::string WebService::GetLoginToken() {
    return engine::Preferences::Get().GetString("LOGIN_TOKEN");
}

std::string WebService::WebHost() {
    if (Config::fixWebHost && !Config::fixWebHost->empty()) return *Config::fixWebHost;
    if (ConfiguredWebHost()) return *ConfiguredWebHost();
    return Constants::IsDevelopmentRun() ? "http://127.0.0.1:24080" : "https://web.mergedefence.example";
}

void WebService::SetWebHost(std::optional<std::string> host) {
    ConfiguredWebHost() = std::move(host);
}

void WebService::Start(Request request) {
    PlatformManager::Get().StartRoutine(HttpRequest_(std::move(request)));
}

engine::Routine WebService::HttpRequest_(Request request) {
    engine::Log::Info("HttpRequest " + WithoutQuery(request.url));
    const WebForm::Headers headers = RequestHeaders();
    const std::string resolved = request.url.starts_with("/") ? WebHost() + request.url : request.url;

    std::unique_ptr<WebRequest> transfer;
    if (request.form) {
        // The caller's form stays as given, so that a retry sends the same fields once.
        WebForm form = *request.form;
        // The service ignores the field "x"; it keeps a form that has no
        // fields of its own from going as an empty body, which some HTTP
        // stacks on the way refuse to send or forward as a POST.
        form.AddField("x", "y");
        form.headers.insert(form.headers.end(), headers.begin(), headers.end());
        if (request.upload) {
            form.AddField("Authorization", "Token " + GetLoginToken());
            transfer = WebRequest::Upload(resolved, form, kMaxAnswerBytes);
        } else {
            transfer = WebRequest::Post(resolved, form.Encoded(), headers, kMaxAnswerBytes);
        }
    } else {
        transfer = WebRequest::Get(resolved, headers, kMaxAnswerBytes);
    }
    if (request.verbose) {
        if (PopupHost* host = PopupHost::Get()) host->ShowLoading();
    }

    float timer = 0;
    bool timedOut = false;
    while (!transfer->IsDone()) {
        if (timer > kTimeout) {
            timedOut = true;
            break;
        }
        timer += engine::Time::DeltaTime();
        co_await engine::WaitFrames{1};
    }
    if (request.verbose) {
        if (PopupHost* host = PopupHost::Get()) host->HideLoading();
    }

    if (timedOut || !transfer->error().empty()) {
        const std::optional<std::string> error =
            transfer->error().empty() ? std::nullopt : std::optional<std::string>(transfer->error());
        const bool retries = request.verbose && request.retry;
        if (request.verbose) {
            ShowAlert(FailureText(request.url), [retries, request](int) mutable {
                if (retries) Start(std::move(request));
            });
        }
        if (!retries && request.callback) request.callback(nullptr, -1, error);
        co_return;
    }
    HandleAnswer(request.url, transfer->text(), request.callback, request.verbose);
}

void WebService::HandleAnswer(const std::string& url, std::string_view body, const Callback& callback,
                              bool verbose) {
    const auto callBack = [&callback](const nlohmann::json* object, int status, std::optional<std::string> message) {
        if (callback) callback(object, status, std::move(message));
    };

    nlohmann::json answer;
    int status = 0;
    try {
        answer = nlohmann::json::parse(body);
        if (!answer.is_object()) throw std::runtime_error("the answer is not a JSON object");
        if (const auto found = answer.find("status"); found != answer.end()) status = StatusOf(*found);
    } catch (const std::exception& error) {
        engine::Log::Warning("HttpRequest " + WithoutQuery(url) + ": " + error.what());
        callBack(nullptr, -1, error.what());
        return;
    }

    // The callback runs once: a failure inside it is logged, not answered again.
    try {
        if (status >= 0) {
            callBack(&answer, status, std::nullopt);
            return;
        }
        const auto found = answer.find("message");
        const std::optional<std::string> message =
            found != answer.end() && found->is_string() ? std::optional<std::string>(found->get<std::string>())
                                                        : std::nullopt;
        const auto ignore = answer.find("ignoreErrorAlert");
        if (ignore != answer.end() && ignore->is_boolean() && ignore->get<bool>()) {
            callBack(nullptr, status, message);
        } else if (message) {
            if (verbose) ShowAlert(*message, nullptr);
            callBack(nullptr, status, message);
        } else {
            if (verbose) ShowAlert(FailureText(url), nullptr);
            callBack(nullptr, status, std::string(kFailed));
        }
    } catch (const std::exception& error) {
        engine::Log::Warning("HttpRequest " + WithoutQuery(url) + ": " + error.what());
    }
}
