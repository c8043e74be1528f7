/*
 * Runs WebService requests against a loopback HTTP server and checks what the server receives,
 * what the callback is given and which alerts and log lines appear. A test sets an answer for a
 * path, starts a request whose callback writes into an Answer, then steps the engine until the
 * call count rises, because answers are delivered while frames run. AlertHost takes the place of
 * the popup layer and keeps the close callbacks, so a test can close an alert itself and set off a
 * retry. The fixture redirects the process-wide preferences and web host before a test and drops
 * the host override after it.
 */
#include "app/web/WebService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

#include "../../support/FramesUntil.h"
#include "../../support/TemporaryUserData.h"
#include "app/core/EventPublisher.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "http_server/LoopbackHttpServer.h"
#include "platform/PlatformManager.h"
#include "ui/PopupHost.h"

namespace {

using loopback::HttpServer;

// Installs itself as the popup host for its lifetime. The destructor sets null and restores no
// earlier host, so two of these must not overlap.
class AlertHost : public PopupHost {
public:
    AlertHost() { PopupHost::Set(this); }
    ~AlertHost() { PopupHost::Set(nullptr); }

    EventPublisher& Events() override { return events; }
    void HandlePopupRemoved(UIPopup&) override {}
    UIPopup* ShowPopup(std::string_view) override { return nullptr; }
    // Returns no popup, so the code under test gets null and must not depend on one. The alert
    // counts as open until the test calls the stored onClose by hand.
    Popup_Alert* ShowAlert(Popup_Alert::Type, const std::string& text, UIPopup::Callback callback, int,
                           int) override {
        alerts.push_back({text, std::move(callback)});
        return nullptr;
    }
    // Showing and hiding write to the same list, so a test can check their order and pairing as
    // well as their number.
    void ShowLoading() override { loading.push_back("show"); }
    void HideLoading() override { loading.push_back("hide"); }
    void PlayFX(std::string_view) override {}
    void PlayMusic(std::string_view) override {}
    void LogEvent(std::string_view, const AnalyticsParameters&) override {}
    engine::Sprite CoinSprite() const override { return {}; }
    engine::Sprite RubySprite() const override { return {}; }

    struct Alert {
        std::string text;
        UIPopup::Callback onClose;
    };
    EventPublisher events;
    std::vector<Alert> alerts;
    std::vector<std::string> loading;
};

// What a callback delivered. The call count tells "not yet", "once" and "twice" apart, and
// hasObject tells a null object from an empty one, which the copied JSON alone could not.
struct Answer {
    int calls = 0;
    bool hasObject = false;
    nlohmann::json object;
    int status = 0;
    std::optional<std::string> message;
};

class WebServiceTest : public ::testing::Test {
protected:
    WebServiceTest() {
        // The file name carries the test's name, so tests running side by side in separate
        // processes do not write to the same preferences file.
        preferences_ = std::filesystem::temp_directory_path() /
                       ("web_service_" +
                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        engine::Preferences::Get().Open(preferences_);
        engine::Preferences::Get().SetString("LOGIN_TOKEN", "s3cret-token");
        // The members are already built when this body runs, so the server has its address.
        // Requests then name only a path such as "/answer".
        WebService::SetWebHost(server_.Url(""));
    }
    // The body runs before the members are destroyed, so the override is dropped while the server
    // it points to still exists.
    ~WebServiceTest() override {
        WebService::SetWebHost(std::nullopt);
        std::filesystem::remove(preferences_);
    }

    // The callback holds a reference, so the Answer must outlive the request. The JSON is copied
    // during the call, and the pointer is not kept.
    WebService::Callback Record(Answer& answer) {
        return [&answer](const nlohmann::json* object, int status, std::optional<std::string> message) {
            ++answer.calls;
            answer.hasObject = object != nullptr;
            if (object != nullptr) answer.object = *object;
            answer.status = status;
            answer.message = std::move(message);
        };
    }

    bool FramesUntil(const std::function<bool()>& condition) { return test_support::FramesUntil(engine_, condition); }

    // Serves the body at "/answer", requests it and waits for the first call. A wait that runs out
    // is reported with the body but does not end the test, since a fatal assertion cannot be used
    // in a function that returns a value; the caller then sees calls == 0.
    Answer Get(const std::string& body, bool verbose) {
        server_.SetAnswer("/answer", {.body = body});
        Answer answer;
        WebService::HttpGet("/answer", Record(answer), {.verbose = verbose});
        EXPECT_TRUE(FramesUntil([&] { return answer.calls > 0; })) << body;
        return answer;
    }

    // First, so that nothing below opens the real user's folder.
    test_support::TemporaryUserData userData_;
    // Destruction runs in reverse order, so the popup host unregisters and the server goes while
    // the engine still exists.
    engine::Engine engine_;
    HttpServer server_;
    AlertHost host_;
    std::filesystem::path preferences_;
};

TEST_F(WebServiceTest, ARequestCarriesTheTokenVersionSystemAndLanguageAndNeverLogsSecrets) {
    server_.SetAnswer("/rank", {.body = R"({"status":0,"rows":[1,2]})"});
    // Opened before the request, so that lines logged while it starts are captured too.
    engine::LogCapture log;
    Answer answer;
    // The query holds a second secret, "private", next to the token, so the log check below covers
    // the address as well as the headers.
    WebService::HttpGet("/rank?season=3&key=private", Record(answer), {.verbose = true});
    ASSERT_TRUE(FramesUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.object["rows"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(host_.loading, (std::vector<std::string>{"show", "hide"}));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "season=3&key=private");
    EXPECT_EQ(requests[0].Header("Authorization"), "Token s3cret-token");
    EXPECT_EQ(requests[0].Header("X-Version"), "2601");
    EXPECT_EQ(requests[0].Header("X-OS"), "android");
    EXPECT_EQ(requests[0].Header("X-Language"), PlatformManager::GetLanguage());
    EXPECT_TRUE(log.Contains("HttpRequest /rank"));
    // The path may be logged, but neither the token nor the query's key may appear in a captured
    // line, whatever its level.
    for (const engine::LogCapture::Line& line : log.Lines()) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("private"), std::string::npos) << line.text;
    }
}

TEST_F(WebServiceTest, AnswersWithAndWithoutStatusAndMessage) {
    struct Case {
        const char* body;
        bool hasObject;
        int status;
        std::optional<std::string> message;
        std::optional<std::string> alert;
    };
    // A status of zero or more passes the object on, and a missing status counts as 0. A negative
    // status gives a null object and a message. Without a message from the server a default text
    // is used, and only then does the alert add the path on a second line. The flag
    // ignoreErrorAlert silences the alert but leaves the message to the callback.
    const Case cases[] = {
        {R"({"status":3})", true, 3, std::nullopt, std::nullopt},
        {R"({"name":"x"})", true, 0, std::nullopt, std::nullopt},
        {R"({"status":-5,"message":"Not now"})", false, -5, "Not now", "Not now"},
        {R"({"status":-5,"message":"Quiet","ignoreErrorAlert":true})", false, -5, "Quiet", std::nullopt},
        {R"({"status":-7})", false, -7, "Failed to fetch request.", "Failed to fetch request.\n/answer"},
    };
    for (const Case& c : cases) {
        host_.alerts.clear();
        const Answer answer = Get(c.body, true);
        EXPECT_EQ(answer.calls, 1) << c.body;
        EXPECT_EQ(answer.hasObject, c.hasObject) << c.body;
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_EQ(answer.message, c.message) << c.body;
        // Fatal, because the next check indexes the first alert.
        ASSERT_EQ(host_.alerts.size(), c.alert ? 1u : 0u) << c.body;
        if (c.alert) {
            EXPECT_EQ(host_.alerts[0].text, *c.alert);
        }
    }
    host_.alerts.clear();
    // Without verbose the same kind of error still reaches the callback, but no alert is raised.
    const Answer quiet = Get(R"({"status":-5,"message":"m"})", false);
    EXPECT_EQ(quiet.message, "m");
    EXPECT_EQ(host_.alerts.size(), 0u);
}

TEST_F(WebServiceTest, AnAnswerThatIsNoObjectOrAFailingTransferStillCallsBackOnce) {
    // One valid JSON value that is no object, one text that does not parse, and one object whose
    // status has the wrong type. All three end as status -1 with a message and a warning that
    // names the path.
    for (const char* body : {"[1,2]", "not json", R"({"status":"high"})"}) {
        engine::LogCapture log;
        const Answer answer = Get(body, false);
        EXPECT_EQ(answer.calls, 1) << body;
        EXPECT_FALSE(answer.hasObject);
        EXPECT_EQ(answer.status, -1);
        EXPECT_TRUE(answer.message.has_value());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "HttpRequest /answer")) << body;
    }

    // A status beyond an int is malformed, never converted: 2^32 + 5 would
    // truncate to the success 5, and 1e40 has no int at all.
    for (const char* body : {R"({"status":4294967301})", R"({"status":-2147483649})", R"({"status":1e40})",
                             R"({"status":18446744073709551615})"}) {
        engine::LogCapture log;
        const Answer answer = Get(body, false);
        EXPECT_EQ(answer.calls, 1) << body;
        EXPECT_FALSE(answer.hasObject) << body;
        EXPECT_EQ(answer.status, -1) << body;
        EXPECT_NE(answer.message.value_or("").find("out of range"), std::string::npos) << body;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "HttpRequest /answer")) << body;
    }
    // The edges that are still accepted: 2147483647 is the largest 32-bit int, and 2.9 lies in
    // range and loses its fraction to become 2.
    for (const auto& [body, status] : {std::pair{R"({"status":2147483647})", 2147483647}, std::pair{R"({"status":2.9})", 2}}) {
        const Answer answer = Get(body, false);
        EXPECT_TRUE(answer.hasObject) << body;
        EXPECT_EQ(answer.status, status) << body;
    }

    Answer huge;
    // One byte over the limit. Blanks would not parse either, so the text "longer than" shows that
    // the length check answered and not the parser.
    server_.SetAnswer("/huge", {.body = std::string(WebService::kMaxAnswerBytes + 1, ' ')});
    WebService::HttpGet("/huge", Record(huge), {});
    ASSERT_TRUE(FramesUntil([&] { return huge.calls > 0; }));
    EXPECT_EQ(huge.status, -1);
    EXPECT_NE(huge.message.value_or("").find("longer than"), std::string::npos);

    Answer failed;
    // No answer is set for this path, so the server replies 404. Retry is asked for without
    // verbose, so there is no alert to retry from and the callback gets the failure directly.
    WebService::HttpGet("/missing", Record(failed), {.retry = true});  // a retry needs the player's alert
    ASSERT_TRUE(FramesUntil([&] { return failed.calls > 0; }));
    EXPECT_EQ(failed.status, -1);
    EXPECT_EQ(failed.message, "HTTP error 404");
    EXPECT_TRUE(host_.alerts.empty());
}

TEST_F(WebServiceTest, ARequestTimesOutAfterTwentySecondsAndTheAlertRetriesIt) {
    HttpServer::Answer never;
    // The server leaves the request open, so only the client's own time limit can end it.
    never.hang = true;
    server_.SetAnswer("/slow", never);
    Answer answer;
    WebService::HttpGet("/slow", Record(answer), {});
    // Twenty steps of one second must not yet end the request. The two steps after the check carry
    // it past the limit and deliver the callback.
    for (int second = 0; second < 20; ++second) engine_.Step(1);
    EXPECT_EQ(answer.calls, 0);
    engine_.Step(1);
    engine_.Step(1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, -1);
    // A timeout reaches the callback without a message, while the alert of the verbose request
    // below shows the default text.
    EXPECT_EQ(answer.message, std::nullopt);

    Answer retried;
    WebService::HttpGet("/slow", Record(retried), {.verbose = true, .retry = true});
    // The same 20 + 2 seconds as above. With both verbose and retry set, the failure goes to the
    // alert and the callback is held back.
    for (int second = 0; second < 22; ++second) engine_.Step(1);
    ASSERT_EQ(host_.alerts.size(), 1u);
    EXPECT_EQ(host_.alerts[0].text, "Failed to fetch request.\n/slow");
    EXPECT_EQ(retried.calls, 0);  // the player may try again
    // The answer must change before the alert is closed, because closing it sends the request
    // again.
    server_.SetAnswer("/slow", {.body = R"({"status":1})"});
    host_.alerts[0].onClose(1);
    ASSERT_TRUE(FramesUntil([&] { return retried.calls > 0; }));
    EXPECT_EQ(retried.status, 1);
}

TEST_F(WebServiceTest, FormsGoEncodedOrAsUploadsAndARetriedUploadIsTheSameUpload) {
    server_.SetAnswer("/post", {.body = "{}"});
    WebForm form;
    form.AddField("name", "Kim");
    Answer posted;
    WebService::HttpPost("/post", form, Record(posted), {});
    ASSERT_TRUE(FramesUntil([&] { return posted.calls > 0; }));

    server_.SetAnswer("/upload", {.status = 500, .body = "{}"});
    // The form is used again, so the upload carries the earlier name field as well as the image.
    form.AddBinaryData("image", {1, 2, 3}, "face.png", "image/png");
    Answer uploaded;
    WebService::HttpPostUpload("/upload", form, Record(uploaded), {.verbose = true, .retry = true});
    ASSERT_TRUE(FramesUntil([&] { return !host_.alerts.empty(); }));
    server_.SetAnswer("/upload", {.body = "{}"});
    host_.alerts[0].onClose(0);  // any close retries
    ASSERT_TRUE(FramesUntil([&] { return uploaded.calls > 0; }));

    const auto requests = server_.Requests();
    // One post, the upload that got status 500, and its retry, in that order. The loop below
    // therefore holds both uploads to the same expectations.
    ASSERT_EQ(requests.size(), 3u);
    // The test adds only the name field, yet the body must also carry x=y; the uploads must carry
    // the field x too.
    EXPECT_EQ(requests[0].body, "name=Kim&x=y");
    EXPECT_EQ(requests[0].Header("Authorization"), "Token s3cret-token");
    for (std::size_t i : {1u, 2u}) {
        // Finding the text at position 0 is a prefix test, needed because a multipart header goes
        // on with a boundary after the type.
        EXPECT_EQ(requests[i].Header("Content-Type").rfind("multipart/form-data", 0), 0u);
        EXPECT_EQ(requests[i].fields.count("x"), 1u);
        // In an upload the token travels as a form field, whereas the plain post sends it as a
        // header. X-OS stays a header here.
        EXPECT_EQ(requests[i].Field("Authorization"), "Token s3cret-token");
        EXPECT_EQ(requests[i].Header("X-OS"), "android");
        EXPECT_EQ(requests[i].files.count("image"), 1u);
    }
}

TEST_F(WebServiceTest, ACallbackThatFailsIsLoggedAndNotCalledAgain) {
    server_.SetAnswer("/answer", {.body = R"({"status":0})"});
    int calls = 0;
    engine::LogCapture log;
    WebService::HttpGet(
        "/answer",
        [&](const nlohmann::json*, int, std::optional<std::string>) {
            ++calls;
            // Throws after counting, so the count shows the call even though the callback did not
            // finish.
            throw std::runtime_error("listener broke");
        },
        {});
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    // One more frame gives a second call the chance to happen before the count is checked.
    engine_.Step(1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "listener broke"));
}

}  // namespace
