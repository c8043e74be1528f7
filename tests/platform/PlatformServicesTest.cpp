/*
 * Calls PlatformManager's static entry points and the services behind them, then checks what came
 * out at the far end: the test host, the offerwall, the recorded analytics, the opened links. A
 * typical test installs a set of services, asks for something and runs Frame, because the scripted
 * services answer during the engine's step and not inside the call. The installed services and the
 * analytics are process-wide, so the tests reset the services and the fixture resets the analytics
 * on both sides. The last two tests run without an engine and use the script reader and the
 * recorder directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/RecordingUrlOpener.h"
#include "../support/TemporaryUserData.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/LinuxServices.h"
#include "platform/PlatformManager.h"
#include "platform/PlatformStartup.h"
#include "platform/RecordingAnalytics.h"
#include "PlatformTestSupport.h"

namespace {

using platform_test::Frame;
using platform_test::ScriptedServicesScope;
using platform_test::TestHost;
using VideoResult = RewardedVideoService::Result;

// Owns a folder whose name carries a fresh UUID, so tests running side by side don't meet in it.
// The destructor deletes the folder with its contents; a path taken from it is dead once the
// object goes out of scope.
class TempFolder {
public:
    TempFolder() : path(std::filesystem::temp_directory_path() / ("platform-" + NewUuid())) {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is handed to a reader or started as a program.
        std::ofstream(path / name, std::ios::binary) << text;
        return path / name;
    }
    const std::filesystem::path path;
};

class PlatformServicesTest : public ::testing::Test {
protected:
    // Null drops the recorder an earlier test left behind. What Analytics() gives afterwards must
    // be a RecordingAnalytics with nothing in it, as recorded() and the event counts below depend
    // on that.
    PlatformServicesTest() { PlatformManager::SetAnalytics(nullptr); }
    ~PlatformServicesTest() override { PlatformManager::SetAnalytics(nullptr); }

    // The cast is to a reference, so another kind of analytics throws std::bad_cast here instead
    // of being read as a recorder.
    RecordingAnalytics& recorded() { return dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()); }

    // First, so that nothing below opens the real user's folder.
    test_support::TemporaryUserData userData_;
    // Members go in reverse order: the host unregisters itself first, then the engine ends, and
    // the user data folder outlives both.
    engine::Engine engine_;
    TestHost host_;
};

TEST_F(PlatformServicesTest, ARewardedVideoSucceedsOnlyWhenWatchedToTheEnd) {
    const std::pair<VideoResult, bool> cases[] = {
        {VideoResult::Finished, true}, {VideoResult::Skipped, false}, {VideoResult::Failed, false}};
    for (const auto& [result, success] : cases) {
        // The outcome is fixed when the services are made from the script, so each case builds a
        // script and a scope of its own. The scope resets the services at the end of the round.
        scripted::Script script;
        script.video = {true, true, result};
        ScriptedServicesScope services(script);
        // Three states matter here: empty means no answer yet, false means answered without a
        // reward, true means rewarded. EXPECT_FALSE(answer) tests for empty, while
        // EXPECT_EQ(answer, false) demands an answer.
        std::optional<bool> answer;
        PlatformManager::ShowVideoAD([&](bool watched) { answer = watched; });
        EXPECT_FALSE(answer) << "answers later, as the service does";
        Frame(engine_);
        EXPECT_EQ(answer, success);
        EXPECT_EQ(services.video->shown, std::vector<std::string>{"rewardedVideo"});
    }
    // The alert belongs to the case where no video is ready. A skipped or failed video reports
    // false through the callback without one.
    EXPECT_TRUE(host_.alerts.empty());
}

TEST_F(PlatformServicesTest, WithNoVideoReadyTheAlertShowsAndTheAnswerIsFalseOnceItCloses) {
    // The default script has no video ready, which leads ShowVideoAD to the alert instead of the
    // player.
    ScriptedServicesScope services;
    std::optional<bool> answer;
    PlatformManager::ShowVideoAD([&](bool watched) { answer = watched; });
    EXPECT_EQ(host_.alerts, std::vector<std::string>{LocalizerUtility::L("Alert_VideoAD_NotReady")});
    // A frame alone must not settle the answer. It hangs on the closing callback that the host
    // stored in alertClosed, which the test runs by hand two lines on.
    Frame(engine_);
    EXPECT_FALSE(answer);
    host_.alertClosed();
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(services.video->shown.empty());
}

TEST_F(PlatformServicesTest, TheOfferwallShowsItsContentOnceReadyAndLeavesNoLoadingOverlay) {
    ScriptedServicesScope services;
    // The id doesn't fit in 32 bits, so a narrowing on its way to the offerwall's text would
    // change the digits compared below. The player signs in first because ShowOfferwall passes on
    // the id and level it finds at that moment.
    host_.SignIn(1234567890123, 9);
    PlatformManager& platform = PlatformManager::Get();
    platform.ShowOfferwall();
    EXPECT_EQ(services.offerwall->userID, "1234567890123");
    EXPECT_EQ(services.offerwall->userLevel, 9);
    EXPECT_EQ(host_.loadingShown, 1);
    // Content is still on its way: the overlay is up and nothing is shown. The answer arrives with
    // the next frame, which takes the overlay down and shows the offerwall.
    EXPECT_TRUE(services.offerwall->shown.empty());
    Frame(engine_);
    EXPECT_EQ(host_.loadingHidden, 1);
    EXPECT_EQ(services.offerwall->shown, std::vector<std::string>{"offerwall"});

    platform.ShowOfferwall();  // ready already: shown at once
    EXPECT_EQ(host_.loadingShown, 2);
    EXPECT_EQ(host_.loadingHidden, 2);
    EXPECT_EQ(services.offerwall->shown.size(), 2u);
    // The second call used the content already there: two showings from a single request. Its
    // overlay count rose to 2 and was matched by a hide without a frame in between.
    EXPECT_EQ(services.offerwall->requested.size(), 1u);
}

TEST_F(PlatformServicesTest, PushIsSetUpOnceAndItsTokenReachesTheHubAndTheOfferwallButNotAnalytics) {
    scripted::Script script;
    script.push.token = "push-token-secret";
    ScriptedServicesScope services(script);
    PlatformManager::Get();
    // Set-up has to be idempotent. Get has run already, and Init, ShowAD and GetDeviceID follow in
    // turn, yet one registration handler and one initialize call may remain; a second handler
    // would deliver the token to the host twice.
    for (int i = 0; i < 3; ++i) PlatformManager::Init();
    PlatformManager::ShowAD(true);
    PlatformManager::GetDeviceID();
    Frame(engine_);
    EXPECT_EQ(services.push->registrationHandlers(), 1u);
    EXPECT_EQ(services.push->initializeCalls, 1);
    EXPECT_EQ(services.push->badgeNumber, 0);
    EXPECT_EQ(host_.pushTokens, std::vector<std::string>{"push-token-secret"});
    EXPECT_EQ(services.offerwall->deviceToken, "push-token-secret");
    EXPECT_TRUE(PlatformManager::adVisible);
    // Checked after the token has reached both the host and the offerwall, so an event raised
    // while passing it on would be in the list.
    EXPECT_TRUE(recorded().events.empty());

    // A token can also come in from the native side. It takes the same way to the host and is
    // appended after the scripted one.
    PlatformManager::Get().NativeHandlePushToken("from-device");
    EXPECT_EQ(host_.pushTokens.back(), "from-device");
}

TEST_F(PlatformServicesTest, SocialIdsReceiptsTokensAndTheDeviceIdAreNeverLoggedNorSentToAnalytics) {
    scripted::Script script;
    script.push.token = "secret-push-token";
    script.googlePlay.answer = scripted::SignInScript::Answer::Success;
    script.googlePlay.userID = "secret-social-id";
    ScriptedServicesScope services(script);
    // Capturing begins before the first PlatformManager call, so lines logged while the manager
    // starts up are searched too.
    engine::LogCapture log;
    PlatformManager::Get().LogScreen("Scene_Login");
    const std::string deviceID = PlatformManager::GetDeviceID();
    PlatformServices::Get().googlePlay->SignIn([](const SignInService::Answer&) {});
    Frame(engine_);
    // These two checks make the search below meaningful: the push token and the social id did pass
    // through the code. Without them, a service that had not answered would let the test pass.
    ASSERT_EQ(host_.pushTokens.size(), 1u);
    ASSERT_EQ(PlatformServices::Get().googlePlay->UserID(), "secret-social-id");

    std::vector<std::string> reported;
    for (const engine::LogCapture::Line& line : log.Lines()) reported.push_back(line.text);
    for (const RecordingAnalytics::Event& event : recorded().events) {
        reported.push_back(event.name);
        for (const AnalyticsService::Parameter& parameter : event.parameters) {
            // Parameters are variants; those holding numbers are skipped, as the secrets are text.
            if (const auto* text = std::get_if<std::string>(&parameter.value)) reported.push_back(*text);
        }
    }
    reported.push_back(recorded().userID);
    for (const std::string& secret : {std::string("secret-push-token"), std::string("secret-social-id"), deviceID}) {
        // The search is for a substring, so a secret embedded in a longer message fails as well as
        // one reported on its own.
        for (const std::string& text : reported) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

TEST_F(PlatformServicesTest, RankLevelsAndItemsReachTheTrackers) {
    ScriptedServicesScope services;
    PlatformManager& platform = PlatformManager::Get();
    platform.LogRankLevel(12);
    ASSERT_EQ(recorded().events.size(), 1u);
    EXPECT_EQ(recorded().events[0].name, "level_up");
    // Variants compare the held type before the value, so a level reported as a double 12.0 would
    // not equal this int64 12.
    EXPECT_EQ(recorded().events[0].parameters,
              (std::vector<AnalyticsService::Parameter>{{"level", std::int64_t{12}}}));
    EXPECT_EQ(services.offerwall->userLevel, 12);

    const std::string text = R"(<Root><Item ID="321"><RealPrice>33</RealPrice><AndroidID>test.gem</AndroidID></Item></Root>)";
    XmlStreamReader reader(text);
    // SmartXmlNode is built from where the reader stands. The first Read takes Root, and the loop
    // moves on to the next element, Item, passing over nodes of other kinds.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    ResourceItem item{SmartXmlNode(reader)};
    // Price and store id are set by hand, so the expected figures don't depend on how ResourceItem
    // reads its child elements.
    item.realPrice = 33;
    item.androidID = "test.gem";
    platform.LogItem(item, "unused", 2);
    ASSERT_EQ(recorded().purchases.size(), 1u);
    EXPECT_EQ(recorded().purchases[0].productID, "test.gem");
    EXPECT_EQ(recorded().purchases[0].currencyCode, "KRW");
    // The real price counts in hundreds of won: 33 * 100 = 3300.
    EXPECT_EQ(recorded().purchases[0].price, 3300);
    ASSERT_EQ(recorded().items.size(), 1u);
    const AnalyticsService::ItemHit& hit = recorded().items[0];
    EXPECT_TRUE(IsUuid(hit.transactionID));
    EXPECT_EQ(hit.name, "item_321");
    EXPECT_EQ(hit.sku, "item_321");
    EXPECT_EQ(hit.category, "buy_ruby");
    // The price is for one piece: with a quantity of 2 it stays 3300 and doesn't become 6600.
    EXPECT_EQ(hit.price, 3300);
    EXPECT_EQ(hit.quantity, 2);
}

TEST_F(PlatformServicesTest, OnlyWebAndStoreLinksAreOpened) {
    // The opener writes into this vector, so the vector is declared before the services and the
    // opener is removed by Reset before the test returns.
    std::vector<std::string> opened;
    PlatformServices services;
    services.urlOpener = std::make_unique<test_support::RecordingUrlOpener>(opened);
    PlatformServices::Install(std::move(services));
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/page?a=1&b=2", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/", true},
        {"market://details?id=com.example.game", true},
        {"market:", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"--help", false},
        {"-https://example.com", false},
        {"example.com", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--new-window", false},
        {"https://example.com/\t", false},
    };
    for (const auto& [url, openable] : cases) {
        // Emptied for each case, so the size checked below is 1 for an opened link and 0 for a
        // refused one. That also catches a refused link that returns false but still reaches the
        // opener.
        opened.clear();
        EXPECT_EQ(PlatformManager::IsOpenableURL(url), openable) << url;
        EXPECT_EQ(PlatformManager::OpenURL(url), openable) << url;
        EXPECT_EQ(opened.size(), openable ? 1u : 0u) << url;
    }
    PlatformServices::Reset();
}

TEST_F(PlatformServicesTest, MailIsFormEncodedWithBlanksAsPercentTwentyAndOnlyToAPlainAddress) {
    std::vector<std::string> opened;
    PlatformServices services;
    services.urlOpener = std::make_unique<test_support::RecordingUrlOpener>(opened);
    PlatformServices::Install(std::move(services));
    // Each reserved character is in the input once or more: a blank becomes %20 and not "+", a
    // real "+" becomes %2B, "&" %26, "=" %3D, a line break %0A and "/" %2F, while "-" stays. The
    // Korean letter is encoded by its three UTF-8 bytes, ED 95 9C.
    EXPECT_TRUE(PlatformManager::OpenMail("help@example.com", "Hi there+you", "a&b=c\n------\nid = -43 / 한"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "mailto:help@example.com?subject=Hi%20there%2Byou&body=a%26b%3Dc%0A------%0Aid%20%3D%20-43%20%2F%20"
                         "%ED%95%9C");
    // An address needs one "@" with text on both sides. "?" and "&" are refused because in a
    // mailto link they would begin further fields, such as a cc, and blanks and line breaks are
    // refused as well.
    for (const char* address : {"", "help", "@example.com", "help@", "a@b@c", "help@example.com?cc=x", "a b@c.d",
                                "help@example.com&body=x", "x@y\n"}) {
        EXPECT_FALSE(PlatformManager::OpenMail(address, "s", "b")) << address;
    }
    // Still the one mail from above: none of the refused addresses reached the opener.
    EXPECT_EQ(opened.size(), 1u);
    PlatformServices::Reset();
}

TEST_F(PlatformServicesTest, TheOpenerProgramGetsTheUrlAsItsOneArgumentWithoutAShell) {
    TempFolder folder;
    const std::filesystem::path out = folder.path / "argument";
    // The program writes its argument count and its first argument to a file, so the test can tell
    // one whole argument from a URL that was split.
    const std::filesystem::path program =
        folder.Write("opener", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.string() + "'\n");
    // A file written through a stream has no execute permission, and without it the program could
    // not be started.
    chmod(program.c_str(), 0700);
    const std::filesystem::path marker = folder.path / "marker";
    // Full of shell syntax. Had a shell read it, the touch would create the marker file, the
    // backquotes would be replaced by output and the semicolon would end the command.
    const std::string url = "https://example.com/?q=$(touch " + marker.string() + ")&x=`id`;echo";

    // The output file is read straight after Open, so with this second option set Open must not
    // return before the program has finished.
    SpawnUrlOpener opener({program.string(), true});
    ASSERT_TRUE(opener.Open(url));
    std::ifstream in(out);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(marker));

    // A program that can't be started is reported as false by Open, without an exception.
    EXPECT_FALSE(SpawnUrlOpener({(folder.path / "missing").string(), true}).Open(url));
}

TEST_F(PlatformServicesTest, SignInFakesAnswerAsScripted) {
    scripted::Script script;
    script.googlePlay.answer = scripted::SignInScript::Answer::Success;
    script.googlePlay.userID = "g-123";
    script.facebook.answer = scripted::SignInScript::Answer::Failure;
    script.facebook.error = "Login cancelled";
    script.apple.answer = scripted::SignInScript::Answer::NoAnswer;
    script.apple.signOutFails = true;
    ScriptedServicesScope services(script);
    PlatformServices& platform = PlatformServices::Get();

    std::vector<std::pair<std::string, SignInService::Answer>> answers;
    // Checks the state before signing in, then asks. The callback holds a reference to answers,
    // which is fine as the callbacks run in the frames below while the vector still lives; name is
    // a pointer to a literal and is copied.
    auto ask = [&](const char* name, SignInService& service) {
        EXPECT_FALSE(service.IsSignedIn()) << name;
        EXPECT_EQ(service.UserID(), "") << name;
        service.SignIn([&answers, name](const SignInService::Answer& answer) { answers.emplace_back(name, answer); });
    };
    ask("google", *platform.googlePlay);
    ask("facebook", *platform.facebook);
    ask("apple", *platform.apple);
    EXPECT_TRUE(answers.empty());
    // One frame would do for the two that answer. The further frames give a late or repeated
    // answer the chance to show up in the count.
    for (int i = 0; i < 3; ++i) Frame(engine_);
    ASSERT_EQ(answers.size(), 2u);  // Sign in with Apple never answers
    EXPECT_EQ(answers[0].first, "google");
    EXPECT_TRUE(answers[0].second.succeeded);
    EXPECT_TRUE(platform.googlePlay->IsSignedIn());
    EXPECT_EQ(platform.googlePlay->UserID(), "g-123");
    EXPECT_EQ(answers[1].first, "facebook");
    EXPECT_FALSE(answers[1].second.succeeded);
    EXPECT_EQ(answers[1].second.error, "Login cancelled");
    EXPECT_FALSE(platform.facebook->IsSignedIn());

    // Signing out clears the signed-in state at once, without a frame. The script makes Apple's
    // sign-out fail, which comes back as false.
    EXPECT_TRUE(platform.googlePlay->SignOut());
    EXPECT_FALSE(platform.googlePlay->IsSignedIn());
    EXPECT_FALSE(platform.apple->SignOut());
}

TEST_F(PlatformServicesTest, TheReviewFlowAnswersItsScriptedErrors) {
    scripted::Script script;
    // The first text answers the request and the second the launch. Both calls are made before the
    // frame, and their answers arrive in the order of asking.
    script.review = {"", "LaunchFailed"};
    ScriptedServicesScope services(script);
    std::vector<std::string> errors;
    PlatformServices::Get().review->RequestReviewFlow([&](const std::string& error) { errors.push_back(error); });
    PlatformServices::Get().review->LaunchReviewFlow([&](const std::string& error) { errors.push_back(error); });
    Frame(engine_);
    EXPECT_EQ(errors, (std::vector<std::string>{"", "LaunchFailed"}));
}

TEST_F(PlatformServicesTest, APickedPictureReachesTheWaitingCallbackOnlyWhenItDecodes) {
    TempFolder folder;
    const std::filesystem::path picture = folder.Write("face.png", "PICTURE");
    const std::filesystem::path garbage = folder.Write("garbage.png", "garbage");
    // The services take ownership two lines down. The raw pointer is kept to change the path later
    // and is valid until Reset.
    auto* picker = new FileImagePicker(picture.string());
    PlatformServices services;
    services.imagePicker.reset(picker);
    // This decoder accepts the exact bytes PICTURE and returns null for the rest, so no real image
    // file is needed. A 1 by 1 RGBA32 texture takes four bytes, hence the vector of four.
    services.imageDecoder = [](std::span<const std::uint8_t> bytes) -> engine::TexturePtr {
        if (std::string(bytes.begin(), bytes.end()) != "PICTURE") return nullptr;
        return std::make_shared<engine::Texture>(1, 1, engine::PixelFormat::RGBA32, std::vector<std::uint8_t>(4, 255));
    };
    PlatformServices::Install(std::move(services));

    std::vector<engine::Sprite> picked;
    PlatformManager::PickImage(128, 128, [&](const engine::Sprite& sprite) { picked.push_back(sprite); });
    EXPECT_TRUE(picked.empty());
    Frame(engine_);
    ASSERT_EQ(picked.size(), 1u);
    ASSERT_TRUE(picked[0].texture);
    EXPECT_EQ(picked[0].texture->Width(), 1);

    // Two ways to fail: a file that reads but doesn't decode, and one that isn't there. Neither
    // may run the callback with an empty sprite, so the count stays at 1.
    PlatformManager::Get().NativePickImage(garbage.string());
    PlatformManager::Get().NativePickImage((folder.path / "missing.png").string());
    EXPECT_EQ(picked.size(), 1u);
    PlatformManager::Get().NativePickImage(picture.string());  // the callback stays registered
    EXPECT_EQ(picked.size(), 2u);

    picker->SetFilePath("");
    PlatformManager::PickImage(1, 1, [&](const engine::Sprite& sprite) { picked.push_back(sprite); });
    // With this path the picker brings no picture, so the newly registered callback isn't run and
    // the count stays at 2.
    Frame(engine_);
    EXPECT_EQ(picked.size(), 2u);
    PlatformServices::Reset();
}

TEST_F(PlatformServicesTest, QuitLeavesTheLoopThroughTheInstalledHandler) {
    int quits = 0;
    PlatformServices services;
    services.quit = [&] { ++quits; };
    PlatformServices::Install(std::move(services));
    PlatformManager::Quit();
    EXPECT_EQ(quits, 1);
    // The handler refers to the local counter, so it has to be taken out before the test returns.
    // The Quit that follows shows that it's gone.
    PlatformServices::Reset();
    PlatformManager::Quit();  // the default only logs
    EXPECT_EQ(quits, 1);
}

TEST_F(PlatformServicesTest, DevelopmentRunsReadTheirFakesFromTheFileTheArgumentsName) {
    TempFolder folder;
    const std::filesystem::path lines = folder.path / "analytics.jsonl";
    const std::filesystem::path fakes = folder.Write("fakes.json", nlohmann::json{
        {"video", {{"ready", true}, {"result", "skipped"}}},
        {"store", {{"initFails", false}, {"purchase", "cancel"}, {"pending", {"ruby"}},
                   {"products", {{{"id", "ruby"}, {"priceText", "$1"}}}}}},
        {"facebook", {{"answer", "failure"}, {"error", "nope"}}},
        {"push", {{"token", "t"}}},
        {"pickedImage", "/tmp/face.png"},
        {"analyticsLines", lines.string()},
    }.dump());
    // Kept in a named string because the argument list below stores a pointer into it; a temporary
    // would leave that pointer dangling.
    const std::string fakesArgument = "--platform-fakes=" + fakes.string();
    // Shaped like the arguments of main: the program's name first, and at the end an argument that
    // the options don't know and must pass over.
    std::vector<char*> arguments{const_cast<char*>("client"), const_cast<char*>(fakesArgument.c_str()),
                                 const_cast<char*>("--other")};
    PlatformStartupOptions options;
    options.developmentRun = true;
    options.ReadArguments(arguments);
    EXPECT_EQ(options.fakesFile, fakes);
    InstallPlatformServices(options);

    PlatformServices& services = PlatformServices::Get();
    EXPECT_TRUE(services.video->IsReady("rewardedVideo"));
    const auto& store = dynamic_cast<scripted::Store&>(*services.store);
    EXPECT_FALSE(store.script.initFails);
    EXPECT_EQ(store.script.purchase, scripted::StoreScript::Outcome::Cancel);
    // Naming a product under "pending" is enough to have a purchase waiting, without starting the
    // store. It's joined with the product of the same id, so its price text comes along.
    ASSERT_EQ(store.Pending().size(), 1u);
    EXPECT_EQ(store.Pending()[0].purchasedProduct.metadata.localizedPriceString, "$1");
    EXPECT_EQ(dynamic_cast<scripted::Social&>(*services.facebook).script.error, "nope");
    // Installing also directed the analytics to the file named in the script, so one report is
    // enough to make that file exist.
    PlatformManager::Get().LogScreen("Scene_Login");
    EXPECT_TRUE(std::filesystem::exists(lines));
    PlatformServices::Reset();
}

TEST(ScriptTest, AScriptThatDoesNotReadNamesTheMemberAndAFileThatDoesNotIsRefused) {
    // The second text has to occur in the error message, so whoever writes a script can find the
    // member. Entries of a list are named without an index: store.products.id.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"video": {"ready": "yes"}})", "video.ready"},
        {R"({"store": {"purchase": "maybe"}})", "store.purchase"},
        {R"({"store": {"products": [{"id": 5}]}})", "store.products.id"},
        {R"({"googlePlay": []})", "googlePlay"},
        {R"([1, 2])", "not an object"},
    };
    for (const auto& [text, named] : cases) {
        try {
            scripted::ReadScript(nlohmann::json::parse(text));
            // Reached when a bad script was accepted without an exception.
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
    // An empty object is a valid script: members left out keep their defaults.
    EXPECT_FALSE(scripted::ReadScript(nlohmann::json::object()).store.pending.size());

    // Reads the example from the source tree, so a change to the script's format that the example
    // doesn't follow fails here.
    const std::optional<scripted::Script> example = scripted::LoadScript(CLIENT_SOURCE_DIR "/docs/PlatformFakes.example.json");
    ASSERT_TRUE(example);
    EXPECT_EQ(example->store.products.size(), 1u);
    EXPECT_EQ(example->gameCenter.answer, scripted::SignInScript::Answer::NoAnswer);

    TempFolder folder;
    // LoadScript reports broken JSON and a missing file by an empty optional, where ReadScript
    // throws for a member it can't read.
    EXPECT_FALSE(scripted::LoadScript(folder.Write("broken.json", "{\"video\": ")));
    EXPECT_FALSE(scripted::LoadScript(folder.path / "missing.json"));
}

TEST(RecordingAnalyticsTest, EveryReportIsOneJsonLineWithTypedValues) {
    TempFolder folder;
    const std::filesystem::path file = folder.path / "analytics.jsonl";
    {
        // The inner block ends the recorder's life and closes its file, so the lines are complete
        // before they are read back.
        RecordingAnalytics analytics(file);
        analytics.LogEvent("Game_End", {{"Wave", std::int64_t{42}}, {"Ratio", 4.5}, {"IsWin", std::string("True")}});
        analytics.LogScreen("Scene_Lobby", "Scene");
        analytics.TrackPurchase("ruby", "KRW", 1100);
        analytics.SetUserID("77");
    }
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // Parsing line by line also proves the format: a report spread over two lines would throw
    // here.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u);
    // Parameters are an array of pairs, so their order counts in this comparison, whereas the
    // order of an object's members does not.
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"kind":"event","name":"Game_End","parameters":[["Wave",42],["Ratio",4.5],["IsWin","True"]]})"));
    // The comparison above treats 42 and 42.0 as equal, so the integer type needs a check of its
    // own.
    EXPECT_TRUE(lines[0]["parameters"][0][1].is_number_integer());
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"kind":"screen","name":"Scene_Lobby","class":"Scene"})"));
    EXPECT_EQ(lines[2]["product"], "ruby");
    EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"kind":"user","id":"77"})"));

    // The parent folders don't exist and the recorder doesn't create them, so there is no file to
    // write to. The report must still be kept in memory.
    RecordingAnalytics unwritable(folder.path / "no" / "such" / "folder.jsonl");
    unwritable.LogScreen("A", "Scene");  // logged, still recorded
    EXPECT_EQ(unwritable.screens.size(), 1u);
}

}  // namespace
