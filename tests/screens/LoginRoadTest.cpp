/*
 * Plays the login scene from its start to the lobby against a development world in this process,
 * and checks where it stops when a step fails. The road goes through the patcher, a sign-in
 * service or guest id, a Login to the world server and a LoginEdge to the edge server; then the
 * lobby loads while the login object fades over it. One DevWorld answers for both servers, and a
 * test breaks a step by changing a handler, a patcher flag, a scripted service or a stored
 * preference before it enters the scene. Results are read from the open alerts, the packets the
 * servers received, the analytics events and the log. Handlers run on the servers' threads and
 * much of the state is shared by the process, so the fixture's member order and clean-up order
 * matter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include <unistd.h>

#include "../support/RecordingUrlOpener.h"
#include "../app/scene/SceneTestSupport.h"
#include "app/SceneLoader.h"
#include "app/core/Constants.h"
#include "data/LocalizerUtility.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/UserData.h"
#include "engine/widgets/CanvasGroup.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptedServices.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Login.h"
#include "screens/ScreenTypes.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "update_server/UpdateServer.h"

namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;
using scene_test::Journal;

// A patcher whose steps answer at once, as the script says.
struct ScriptedPatcher final : LoginPatcher {
    // What DownloadAll and LoadAll report when they finish. A test changes them before the scene
    // starts.
    bool downloads = true;
    bool loads = true;
    // Counts the starts of the road: the failure tests wait for 2 to see that closing the alert
    // ran it again.
    int fetches = 0;
    void FetchStatus(Finish onFinish) override {
        ++fetches;
        onFinish(false);  // any answer goes on
    }
    // Both callbacks run before this returns, so the scene must cope with a patch that ends inside
    // the call that began it. Progress is reported even when the download then fails.
    void DownloadAll(Progress onProgress, Finish onFinish) override {
        onProgress(0.5f);
        onFinish(downloads);
    }
    void LoadAll(Finish onFinish) override { onFinish(loads); }
};

// A fixed device id lets a test compare the one sent in the Login request.
class FixedDevice final : public DeviceService {
public:
    std::string Model() const override { return "test"; }
    std::string OperatingSystem() const override { return "linux"; }
    std::string UniqueID() override { return "device-1"; }
};

// The server takes a port and gives it up when it is destroyed on return, so a connection to that
// port is refused. Call it right before use, while the port is still free.
int ClosedPort() {
    LoopbackServer gone;
    return gone.port();
}

// The login road against a development world on loopback, with scripted
// sign-in services and patcher.
class LoginRoadTest : public scene_test::SceneTest {
protected:
    // The process id and the test name in the folder keep the player files of parallel runs apart.
    // The rest puts the scripted parts in place before a scene starts, and sets the server
    // handlers last because they answer through dev_.
    LoginRoadTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("login_road_" + std::to_string(::getpid()) + "_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store_(folder_ / "players.json", *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR
                                                                                 "/resources/EmbeddedResources/Items.xml")),
          edge_({.role = LoopbackServer::Role::Edge}),
          dev_(store_, {.edgePort = edge_.port()}) {
        RegisterScreenTypes();
        RegisterScreens();
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        scripted::Script script;
        PlatformServices services = scripted::MakeServices(script);
        services.device = std::make_unique<FixedDevice>();
        services.urlOpener = std::make_unique<test_support::RecordingUrlOpener>(opened_);
        // These raw pointers are taken before the services are moved. The move passes on ownership
        // and leaves the objects where they are, so tests can go on changing their scripts until
        // PlatformServices::Reset.
        googlePlay_ = static_cast<scripted::Social*>(services.googlePlay.get());
        facebook_ = static_cast<scripted::Social*>(services.facebook.get());
        PlatformServices::Install(std::move(services));
        patcher_ = std::make_shared<ScriptedPatcher>();
        LoginPatcher::Set(patcher_);
        UseWorldHost("127.0.0.1:" + std::to_string(world_.port()));
        AnswerWorld([this](const Packet& request) { return dev_.AnswerWorld(request); });
        AnswerEdge([this](const Packet& request) { return dev_.AnswerEdge(request); });
    }
    // The clients close first, so that the servers going away is no lost connection for a scene to
    // handle.
    ~LoginRoadTest() override {
        EdgeClient::Get().CloseSilently();
        WorldClient::Get().CloseSilently();
        // The servers' read threads answer through dev_, which goes first.
        world_.DisconnectClients();
        edge_.DisconnectClients();
        GameManager::Get().DestroyMyPlayer();
        LoginPatcher::Set(nullptr);
        PlatformServices::Reset();
        Constants::SetEndpoints(std::nullopt);
        // Takes away a clock a test may have set, so the next test does not run on a time that
        // stands still.
        engine::Time::SetMonotonicClock(nullptr);
        std::filesystem::remove_all(folder_);
    }

    // Sets the whole group of endpoints, so the update prefix has to be passed again when just the
    // host changes. The default prefix is not contacted here, since ScriptedPatcher uses no
    // network.
    void UseWorldHost(const std::string& host, const std::string& updatePrefix = "http://127.0.0.1:1/") {
        Constants::SetEndpoints(
            Constants::Endpoints{.serverHost = host, .updateUrlPrefix = updatePrefix, .updateOriginUrlPrefix = updatePrefix});
    }
    void AnswerWorld(LoopbackServer::Handler handler) { world_.SetHandler(std::move(handler)); }
    void AnswerEdge(LoopbackServer::Handler handler) { edge_.SetHandler(std::move(handler)); }

    // The Login requests the world server got so far.
    std::vector<Login> Logins() {
        std::vector<Login> logins;
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type == Packet::Type::Login) logins.push_back(*Utility::Get<Login>(*packet));
        }
        return logins;
    }

    bool InLobby() { return engine::Scenes::Get().ActiveName() == "Scene_Lobby"; }
    // True as soon as the lobby is the active scene; the login object may still be fading over it.
    // False when the frames run out first.
    bool ReachesLobby() { return FramesUntil([&] { return InLobby(); }); }

    // The open alerts' texts, newest first.
    std::vector<std::string> Alerts() {
        std::vector<std::string> texts;
        // GetPopups may return no list, which counts as no alerts. Hidden alerts are left out, so
        // the result is what the player can see.
        for (Popup_Alert* alert : GameManager::Get().GetPopups<Popup_Alert>().value_or(std::vector<Popup_Alert*>{})) {
            if (!alert->IsHidden() && alert->txtDesc) texts.push_back(alert->txtDesc->text);
        }
        return texts;
    }
    bool AlertShown() { return FramesUntil([&] { return !Alerts().empty(); }); }

    // Compares values as text, so the number 1 and the string "1" both match "1". A match in any
    // parameter of the event is enough, whatever the parameter is called.
    bool Logged(const std::string& event, const std::string& value) {
        for (const auto& e : Analytics().events) {
            if (e.name != event) continue;
            for (const auto& p : e.parameters) {
                if (const auto* text = std::get_if<std::string>(&p.value); text && *text == value) return true;
                if (const auto* number = std::get_if<std::int64_t>(&p.value); number && std::to_string(*number) == value)
                    return true;
            }
        }
        return false;
    }

    // The order is needed: the store takes its path from the folder, and dev_ takes the store and
    // the port of edge_. Members are destroyed in reverse, so dev_ goes before the servers whose
    // handlers call it.
    std::filesystem::path folder_;
    devworld::PlayerStore store_;
    LoopbackServer world_;
    LoopbackServer edge_;
    devworld::DevWorld dev_;
    std::shared_ptr<ScriptedPatcher> patcher_;
    // Filled by the URL opener through a reference. The destructor resets the services before this
    // member goes.
    std::vector<std::string> opened_;
    // Not owned: both point into the installed platform services.
    scripted::Social* googlePlay_ = nullptr;
    scripted::Social* facebook_ = nullptr;
};

TEST_F(LoginRoadTest, AFirstStartSignsInAsANewGuestAndHandsOverToTheLobby) {
    Enter("Scene_Login");
    // A handle and not a plain pointer, because it turns false once the object is destroyed. The
    // end of the test waits for that.
    const engine::Handle<Scene_Login> login(dynamic_cast<Scene_Login*>(GameManager::Get().scene()));
    ASSERT_TRUE(login);
    ASSERT_TRUE(ReachesLobby());
    const std::vector<Login> logins = Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].snsID, "");
    EXPECT_EQ(logins[0].deviceID, "device-1");
    EXPECT_EQ(logins[0].clientVersion, 2601);

    engine::Preferences& prefs = engine::Preferences::Get();
    // The guest signs in with an empty id and the server issues one. It is stored twice: SNS_ID is
    // the current sign-in, and GUEST_SNS_ID brings the guest back after SNS_ID has been forgotten.
    const std::string issued = prefs.GetString("SNS_ID");
    EXPECT_FALSE(issued.empty());
    EXPECT_EQ(prefs.GetString("GUEST_SNS_ID"), issued);
    EXPECT_EQ(prefs.GetInt("LOGIN_TYPE"), 3);
    ASSERT_NE(GameManager::Get().myPlayer(), nullptr);
    EXPECT_TRUE(EdgeClient::Get().connected());
    EXPECT_TRUE(Logged("Download_Assets", "1"));
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::LoginEdge, 1, 2s).size(), 1u);

    // The login object fades over the lobby, ignoring what happens, then goes.
    ASSERT_TRUE(login);
    GameEvent::Handle failed = GameEvent::Get(GameEventType::SOCKET_CONNECT_FAILED);
    login->HandleEvent(*failed);
    Frame();
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(FramesUntil([&] { return !login; }));
    EXPECT_TRUE(InLobby());
}

TEST_F(LoginRoadTest, AGuestWithoutASocialIdIsResumedByTheGuestIdItWasIssued) {
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    // Copied now, because the second run replaces the player object.
    const std::int64_t player = GameManager::Get().myPlayer()->id();
    const std::string guest = engine::Preferences::Get().GetString("GUEST_SNS_ID");

    // A retry forgets the type and the social id; the guest comes back all the same.
    engine::Preferences::Get().SetInt("LOGIN_TYPE", -1);
    engine::Preferences::Get().DeleteKey("SNS_ID");
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    // The first Login carried an empty id, so the last one is compared.
    EXPECT_EQ(Logins().back().snsID, guest);
    EXPECT_EQ(GameManager::Get().myPlayer()->id(), player);
}

TEST_F(LoginRoadTest, AFailedSocialSignInRetriesAsTheSameGuest) {
    engine::Preferences::Get().SetString("GUEST_SNS_ID", "GUEST_77");
    // The saved type 0 makes the road start with Google Play by itself. Its failure is logged
    // under that type and sends no Login; the one request that follows carries the stored guest
    // id.
    engine::Preferences::Get().SetInt("LOGIN_TYPE", 0);
    googlePlay_->script.answer = scripted::SignInScript::Answer::Failure;
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    EXPECT_TRUE(Logged("Auth_Fail", "0"));
    ASSERT_EQ(Logins().size(), 1u);
    EXPECT_EQ(Logins()[0].snsID, "GUEST_77");
}

TEST_F(LoginRoadTest, ASignedInServiceIsUsedWithItsPrefixAndASavedIdWithoutAskingAgain) {
    engine::Preferences::Get().SetInt("LOGIN_TYPE", 0);
    googlePlay_->script.signedIn = true;
    // The id sent is the service's prefix and its user id: "GOOGLE_" and "g-1" give "GOOGLE_g-1".
    googlePlay_->script.userID = "g-1";
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    EXPECT_EQ(Logins().back().snsID, "GOOGLE_g-1");
    EXPECT_TRUE(Logged("Auth_Success", "0"));

    // The next start connects at once with the saved id.
    googlePlay_->script.signedIn = false;
    // A service that does not answer would hold the road up, so reaching the lobby shows that it
    // was not asked.
    googlePlay_->script.answer = scripted::SignInScript::Answer::NoAnswer;
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    EXPECT_EQ(Logins().back().snsID, "GOOGLE_g-1");
}

TEST_F(LoginRoadTest, SocialIdsNeverReachTheLog) {
    // The capture starts before the scene is entered, so it covers the whole road. The id is
    // searched for within each line, which also finds it behind its prefix.
    engine::LogCapture log;
    engine::Preferences::Get().SetInt("LOGIN_TYPE", 0);
    googlePlay_->script.signedIn = true;
    googlePlay_->script.userID = "secret-user-17";
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret-user-17"), std::string::npos) << line.text;
}

TEST_F(LoginRoadTest, APendingServiceIgnoresFurtherSignInsAndOnlyTheStatusTellsOfItsSilence) {
    engine::Preferences::Get().SetInt("LOGIN_TYPE", 0);
    googlePlay_->script.answer = scripted::SignInScript::Answer::NoAnswer;
    facebook_->script.answer = scripted::SignInScript::Answer::NoAnswer;
    Enter("Scene_Login");
    Scene_Login* login = dynamic_cast<Scene_Login*>(GameManager::Get().scene());
    ASSERT_NE(login, nullptr);
    // Waits until the sign-in is under way, since the guest request below is to be ignored just
    // because another one is pending.
    ASSERT_TRUE(FramesUntil([&] { return login->_logining && login->_loginType == LoginType::GOOGLE_PLAY; }));
    login->Login(LoginType::GUEST);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(Logins().empty());
    EXPECT_EQ(login->_loginType, LoginType::GOOGLE_PLAY);

    // Asking for another type than the saved one forgets the saved id first.
    login->_logining = false;
    // The pending flag is cleared by hand, so the next call gets through. The saved type is still
    // Google Play, so asking for Facebook has to drop the id stored here, and does so before the
    // service answers.
    engine::Preferences::Get().SetString("SNS_ID", "GOOGLE_x");
    login->Login(LoginType::FACEBOOK);
    EXPECT_FALSE(engine::Preferences::Get().HasKey("SNS_ID"));

    // Runs 430 frames, enough for the wait on the silent service to end. The player gets a status
    // text and no alert, and nothing is sent to the world server.
    for (int i = 0; i < 7 * 60 + 10; ++i) Frame();
    ASSERT_TRUE(login->txtDetails);
    EXPECT_EQ(login->txtDetails->text, "GOOGLE PLAY LOGIN ERROR");
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(Logins().empty());
}

// One failure of the road and what the player is shown for it.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Takes the base fixture, because LoginFailureTest needs this struct as its parameter type and
    // is declared later.
    std::function<void(LoginRoadTest&)> arrange;
    // The alert text; a key is localised.
    std::string alert;
    // The cases are built before a fixture has loaded the texts, so a key is kept here and looked
    // up when the test runs. When false, the alert is compared as written.
    bool localised = true;
};

LoginResult Refused(int status) {
    LoginResult result;
    result.status = status;
    result.message = "refused";
    return result;
}

// Builds a reply of one packet. It carries the request's id, by which the client can match the
// answer to what it asked.
template <class Body>
std::vector<Packet> ReplyWith(const Packet& request, Packet::Type type, const Body& body) {
    Packet reply;
    reply.id = request.id;
    reply.type = type;
    Utility::AppendValue(reply, body);
    std::vector<Packet> packets;
    packets.push_back(std::move(reply));
    return packets;
}

class LoginFailureTest : public LoginRoadTest, public ::testing::WithParamInterface<FailureCase> {
    // The cases reach the fixture's protected members through this friendship. It works because
    // they cast to LoginFailureTest; access through LoginRoadTest would not compile.
    friend struct FailureCases;
};

// The downcasts hold because arrange is called from LoginFailureTest alone, with the running test
// as its argument.
struct FailureCases {
    static std::vector<FailureCase> All() {
        return {
            {"DownloadFails", [](LoginRoadTest& t) { static_cast<LoginFailureTest&>(t).patcher_->downloads = false; },
             std::string(Scene_Login::kPatchFailedText), false},
            {"LoadFails", [](LoginRoadTest& t) { static_cast<LoginFailureTest&>(t).patcher_->loads = false; },
             std::string(Scene_Login::kPatchFailedText), false},
            {"WorldHostIsNoAddress",
             [](LoginRoadTest& t) { static_cast<LoginFailureTest&>(t).UseWorldHost("127.0.0.1:http"); },
             "AlertLoginFailed"},
            {"WorldHostWithoutPort",
             [](LoginRoadTest& t) { static_cast<LoginFailureTest&>(t).UseWorldHost("localhost"); }, "AlertLoginFailed"},
            {"WorldRefusesTheConnection",
             [](LoginRoadTest& t) {
                 // The port is picked when the case runs, not when the list is built.
                 static_cast<LoginFailureTest&>(t).UseWorldHost("127.0.0.1:" + std::to_string(ClosedPort()));
             },
             "AlertLoginFailed"},
            {"LoginRefused",
             [](LoginRoadTest& t) {
                 // The connection succeeds here and the server turns the login down, unlike in the
                 // cases above, which do not get as far as a Login.
                 static_cast<LoginFailureTest&>(t).AnswerWorld([](const Packet& request) {
                     return ReplyWith(request, Packet::Type::LoginResult, Refused(StatusCode::FAILED));
                 });
             },
             "AlertLoginFailed"},
            {"LoginEdgeRefused",
             [](LoginRoadTest& t) {
                 static_cast<LoginFailureTest&>(t).AnswerEdge([](const Packet& request) {
                     LoginEdge::Result result;
                     result.status = StatusCode::FAILED;
                     // The server's own message is what the player sees, so this case is not
                     // localised.
                     result.message = "Channel full";
                     return ReplyWith(request, Packet::Type::LoginEdgeResult, result);
                 });
             },
             "Channel full", false},
            {"EdgeConnectFails",
             [](LoginRoadTest& t) {
                 auto& test = static_cast<LoginFailureTest&>(t);
                 test.AnswerWorld([&test](const Packet& request) {
                     LoginResult result;
                     result.didSignup = true;
                     // The login itself succeeds and offers edge server 0, which is chosen ahead
                     // of a saved channel. Its address leads to a closed port, so the road breaks
                     // at the edge connection.
                     TEdgeServer edge;
                     edge.id = 0;
                     edge.host = "127.0.0.1:" + std::to_string(ClosedPort());
                     result.edgeServers.push_back(std::move(edge));
                     result.player = std::make_unique<TPlayer>();
                     (void)test;
                     return ReplyWith(request, Packet::Type::LoginResult, result);
                 });
             },
             "AlertServerDisconnected"},
            {"FacebookErrorText",
             [](LoginRoadTest& t) {
                 auto& test = static_cast<LoginFailureTest&>(t);
                 engine::Preferences::Get().SetInt("LOGIN_TYPE", 1);
                 // The service reports success and an error text together. The error decides: its
                 // text is shown and the road ends.
                 test.facebook_->script.answer = scripted::SignInScript::Answer::Success;
                 test.facebook_->script.error = "Facebook is down";
             },
             "Facebook is down", false},
        };
    }
};

TEST_P(LoginFailureTest, EndsInOneAlertWhoseCloseReloadsTheLoginScene) {
    const FailureCase& failure = GetParam();
    failure.arrange(*this);
    Enter("Scene_Login");
    ASSERT_TRUE(AlertShown());
    // Leaves time for a second alert to appear. The comparison with a list of one text then also
    // proves that there is just one.
    for (int i = 0; i < 10; ++i) Frame();
    const std::string expected = failure.localised ? LocalizerUtility::L(failure.alert) : failure.alert;
    EXPECT_EQ(Alerts(), std::vector<std::string>{expected});
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_Login");
    if (failure.alert == "Channel full") return;  // the scene stays; retry is the way on

    // The fault is still in place, so the new run may fail again. What counts is that closing the
    // alert started the patcher a second time.
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    // The road runs again from the start.
    EXPECT_TRUE(FramesUntil([&] { return patcher_->fetches == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Road, LoginFailureTest, ::testing::ValuesIn(FailureCases::All()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LoginRoadTest, ALowVersionOpensTheStorePageAndAlertsOnce) {
    AnswerWorld([](const Packet& request) {
        return ReplyWith(request, Packet::Type::LoginResult, Refused(StatusCode::LOW_VERSION));
    });
    Enter("Scene_Login");
    ASSERT_TRUE(AlertShown());
    // Extra frames in which a second alert or a second store page would show up.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Alerts(), std::vector<std::string>{LocalizerUtility::L("AlertLoginFailed")});
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], PlatformManager::GetMarketURL());
}

TEST_F(LoginRoadTest, BothConnectionsDroppingTogetherAlertOnce) {
    // A refused edge login stops the road with both connections open and no alert, which is the
    // state in which both can drop at once.
    AnswerEdge([](const Packet& request) {
        LoginEdge::Result result;
        result.status = StatusCode::FAILED;  // no message: nothing shown, the scene stays
        return ReplyWith(request, Packet::Type::LoginEdgeResult, result);
    });
    Enter("Scene_Login");
    // The zero timeout makes this a poll: the client needs frames to send its request, so a
    // blocking wait would hold up what it waits for.
    ASSERT_TRUE(FramesUntil([&] { return edge_.WaitForPackets(Packet::Type::LoginEdge, 1, 0s).size() == 1u; }));
    for (int i = 0; i < 5; ++i) Frame();  // the refusal arrives
    ASSERT_TRUE(EdgeClient::Get().connected());
    // No frame runs between the two calls, so the scene meets both losses close together and must
    // still show one alert.
    world_.DisconnectClients();
    edge_.DisconnectClients();
    ASSERT_TRUE(FramesUntil([&] { return !WorldClient::Get().connected() && !EdgeClient::Get().connected(); }));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Alerts(), std::vector<std::string>{LocalizerUtility::L("AlertLoginFailed")});
}

TEST_F(LoginRoadTest, AnUnansweredLoginAlertsOnce) {
    // Atomic, so the clock can be read from another thread while the test moves it.
    std::atomic<double> now{1000};
    engine::Time::SetMonotonicClock([&] { return now.load(); });
    // The request is received and gets no packet back, so the connection stays up while the login
    // waits.
    AnswerWorld([](const Packet&) { return std::vector<Packet>{}; });
    Enter("Scene_Login");
    ASSERT_TRUE(FramesUntil([&] { return world_.WaitForPackets(Packet::Type::Login, 1, 0s).size() == 1u; }));
    Frame();
    EXPECT_TRUE(Alerts().empty());
    // Moves the clock from 1000 to 1016, past the login's time limit, without a real wait. The
    // check before it shows that the alert comes from the time passed.
    now = now + 16;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Alerts(), std::vector<std::string>{LocalizerUtility::L("AlertLoginFailed")});
}

// The edge server a sign-up goes to, by what the world server announced and
// the channel saved on the device.
TEST_F(LoginRoadTest, TheEdgeChoiceTakesServerZeroThenTheSavedChannelThenAsks) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> announced;  // id, with a host
        int savedChannel;
        bool connects;
        bool asks;
    };
    // Server 0 is taken even when it is listed after the saved channel 3. A saved channel
    // announced without a host neither connects nor asks; when the saved channel is not in the
    // list at all, the player is asked.
    const Case cases[] = {
        {"zero wins over the saved channel", {{3, true}, {0, true}}, 3, true, false},
        {"the saved channel", {{2, true}, {3, true}}, 3, true, false},
        {"a saved channel without a host", {{3, false}}, 3, false, false},
        {"nothing fits", {{2, true}}, 3, false, true},
        {"nothing announced", {}, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int edgePort = edge_.port();
        const std::vector<std::pair<int, bool>> announced = c.announced;
        // The port and the list are captured by value, because the handler runs on the server's
        // thread and stays set after this round of the loop has ended.
        AnswerWorld([this, edgePort, announced](const Packet& request) {
            if (request.type != Packet::Type::Login) return dev_.AnswerWorld(request);
            // The development world's own answer is kept, with its player, and just the list of
            // edge servers is replaced.
            std::vector<Packet> reply = dev_.AnswerWorld(request);
            LoginResult result = *Utility::Get<LoginResult>(reply[0]);
            result.edgeServers.clear();
            for (const auto& [id, withHost] : announced) {
                TEdgeServer server;
                server.id = id;
                if (withHost) server.host = "127.0.0.1:" + std::to_string(edgePort);
                result.edgeServers.push_back(std::move(server));
            }
            return ReplyWith(request, Packet::Type::LoginResult, result);
        });
        engine::Preferences::Get().SetInt("SELECTED_SERVER_HOST", c.savedChannel);
        // Despite its name this counts packets, not clients: an unchanged count later means that
        // nothing was sent to the edge server.
        const std::size_t clientsBefore = edge_.ReceivedPackets().size();
        const std::size_t loginsBefore = Logins().size();
        engine::LogCapture log;
        Enter("Scene_Login");
        // The player object exists once the login result has been handled, and the choice of the
        // edge server follows from that result. The frames after it give the choice time to act.
        ASSERT_TRUE(FramesUntil([&] { return Logins().size() > loginsBefore && MyPlayer::Get() != nullptr; }));
        for (int i = 0; i < 5; ++i) Frame();
        if (c.connects) {
            EXPECT_TRUE(ReachesLobby());
        } else {
            for (int i = 0; i < 20; ++i) Frame();
            EXPECT_FALSE(EdgeClient::Get().connected());
            EXPECT_EQ(edge_.ReceivedPackets().size(), clientsBefore);
        }
        bool asked = false;
        // The channel popup is recognised by its name in the log, whether or not it could be
        // opened.
        for (const auto& line : log.Lines()) asked = asked || line.text.find("Popup_SelectChannel") != std::string::npos;
        EXPECT_EQ(asked, c.asks);
        // The rounds share one process, so connections, login result, player and waiting packets
        // are cleared. Otherwise the next round could pass on what this one left, such as a player
        // that already exists.
        EdgeClient::Get().CloseSilently();
        WorldClient::Get().CloseSilently();
        GameManager::Get().loginResult.reset();
        GameManager::Get().DestroyMyPlayer();
        Scene_Base::WAITING_PACKETS.clear();
    }
}

TEST_F(LoginRoadTest, PacketsDuringTheLobbyLoadReachTheLobbyAndNotTheFadingLogin) {
    Enter("Scene_Login");
    // The push has to arrive while the scenes change, so it is sent as soon as the load is seen in
    // progress.
    ASSERT_TRUE(FramesUntil([&] { return SceneLoader::Get().IsLoadInProgress(); }));
    Packet pushed = scene_test::MakePacket(Packet::Type::MatchingUpdated, MatchingUpdated{});
    ASSERT_TRUE(world_.SendPacket(pushed));
    ASSERT_TRUE(ReachesLobby());
    // Journal entries begin with the name of the scene that got the packet, so this match shows
    // that the lobby received it.
    EXPECT_TRUE(FramesUntil([&] {
        return std::find(Journal().begin(), Journal().end(),
                         "Scene_Lobby:packet " + std::to_string(static_cast<int>(Packet::Type::MatchingUpdated))) !=
               Journal().end();
    }));
}

// The signed-in login fades over the lobby; a sign-in road started again
// before it is gone (a drop right after the hand-over) signs in once.
TEST_F(LoginRoadTest, TheFadingLoginSendsNoSecondLoginWhenTheRoadStartsAgain) {
    engine::Time::SetMonotonicClock([] { return 1000.0; });  // the fade never ends
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    const std::size_t logins = Logins().size();
    EdgeClient::Get().CloseSilently();
    WorldClient::Get().CloseSilently();
    Enter("Scene_Login");
    ASSERT_TRUE(FramesUntil([&] { return Logins().size() > logins; }));
    ASSERT_TRUE(ReachesLobby());
    // Gives the old login object time to send a Login of its own; the exact count below would show
    // it.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Logins().size(), logins + 1);
}

// The whole road with the content patcher against the loopback update server.
class PatchedLoginTest : public LoginRoadTest {
protected:
    // Runs after the base constructor and replaces parts of its setup. Setting the patcher to null
    // removes the scripted one, and the endpoints are set again to point at the update server. The
    // data folder lies inside the test's folder, so it starts empty and is removed with it.
    PatchedLoginTest() {
        engine::UserData::SetFolder(folder_ / "data");
        LoginPatcher::Set(nullptr);
        UseWorldHost("127.0.0.1:" + std::to_string(world_.port()), updates_.UrlPrefix());
    }

    // Compares the end of the path, so a test can name a pack without the folders in front of it.
    bool Fetched(const std::string& suffix) const {
        for (const auto& request : updates_.Requests()) {
            if (request.path.ends_with(suffix)) return true;
        }
        return false;
    }

    loopback::UpdateServer updates_;
};

TEST_F(PatchedLoginTest, AnEmptyDataFolderIsPatchedBeforeTheGuestSignsIn) {
    Enter("Scene_Login");
    ASSERT_TRUE(ReachesLobby());
    EXPECT_TRUE(Fetched("Commons.pack"));
    EXPECT_TRUE(Logged("Download_Assets", "1"));
    EXPECT_EQ(Logins().size(), 1u);
}

TEST_F(PatchedLoginTest, APackThatDoesNotDownloadStopsTheRoadWithThePatchAlert) {
    // One missing pack is enough to stop the road. It stops before sign-in, so the world server
    // gets no Login.
    updates_.SetFault("Units.pack", {.status = 404});
    Enter("Scene_Login");
    ASSERT_TRUE(AlertShown());
    EXPECT_EQ(Alerts(), std::vector<std::string>{std::string(Scene_Login::kPatchFailedText)});
    EXPECT_TRUE(Logins().empty());
}

}  // namespace
