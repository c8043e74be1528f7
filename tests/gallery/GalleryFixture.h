#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "../e2e/DevRunClient.h"
#include "../support/RecordingUrlOpener.h"
#include "Gallery.h"
#include "devmatch/Match.h"
#include "devmatch/Rooms.h"
#include "devmatch/Scenario.h"
#include "devworld/DevEdge.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Faces.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/platform/FaceArt.h"
#include "engine/platform/Fonts.h"
#include "platform/ScriptedServices.h"
#include "screens/Scene_Lobby.h"
#include "server/LoopbackServer.h"
#include "ui/TabView.h"
#include "ui/UIPopup.h"
#include "popups/Popup_Ranking.h"
#include "update_server/RankingBoard.h"
#include "update_server/UpdateServer.h"

namespace gallery {

inline std::string SizeName(const ::testing::TestParamInfo<ScreenSize>& info) { return info.param.Name(); }

// A development run of the client in the test process (every server on
// loopback, the guest past the tutorial, the program's fonts and faces) at
// one screen size and the phone's safe area, with the frames it is asked to
// check drawn off-screen into the build folder's "gallery" and their
// breaches compared, at the end, with the reviewed known list.
class GalleryTest : public scene_test::SceneTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    GalleryTest()
        : inspector_(GetParam(), Folder(), Allowances::FromFile(CLIENT_SOURCE_DIR "/tests/gallery/allowed.txt")),
          playersFile_(userData_.path().string() + "_players.json"),
          players_(playersFile_, *devworld::StarterKit::FromItemsFile(
                                     CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml",
                                     devworld::PlayerStore::kSingleDeckSize)),
          edge_({.role = loopback::LoopbackServer::Role::Edge}),
          dev_(players_, {.edgePort = edge_.port(), .historyFile = CLIENT_SOURCE_DIR "/tools/devworld/history.json"}),
          match_(*devmatch::Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json"),
                 [this] { return now_.load(); }),
          rooms_(devworld::DevEdge::StartIn(match_)) {
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) { Heard(level, text); });
        engine_.SetScreenSize(GetParam().Points());
        engine::Screen::SetSafeAreaInsets({kSafeLeft, kSafeBottom, kSafeRight, kSafeTop});
        engine::TextMetrics::Install(&inspector_.Fonts());
        engine::SetFaceProvider([this](const engine::FaceSpec& spec) {
            const std::lock_guard lock(facesMutex_);
            return engine::platform::MakeFace(faces_, spec);
        });
        engine::Time::SetWallClock([this] { return now_.load(); });
        // Links and quitting are noted, not handed to this machine.
        PlatformServices services = scripted::MakeServices(e2e::DevRunScript());
        services.urlOpener = std::make_unique<test_support::RecordingUrlOpener>(openedURLs_);
        services.quit = [this] { ++quits_; };
        e2e::SetUpDevRunClient(world_.port(), updates_.UrlPrefix(), std::move(services));
        updates_.SetRoute("/ranking.php", [](const std::string& query) { return loopback::RankingBoard(query); });
        Popup_Ranking::SetBaseUrl("http://127.0.0.1:" + std::to_string(updates_.port()));
        e2e::FirstGuestPastTheTutorial(players_);
        e2e::AddTheDevRooms(rooms_);
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        edge_.SetHandler([this](const Packet& request) { return devEdge_.Answer(request); });
    }
    ~GalleryTest() override {
        e2e::LetTheDevRunClientGo(world_, edge_);
        Frame();
        e2e::ResetDevRunClient();
        Popup_Ranking::SetBaseUrl(std::nullopt);
        engine::SetFaceProvider(nullptr);
        engine::TextMetrics::Install(nullptr);
        engine::Screen::SetSafeAreaInsets({});
        std::filesystem::remove(playersFile_);
        engine::Log::SetSink(std::move(previousSink_));
    }

    // Pictures fail to load where no scene object keeps their name: the
    // log says which, heard on the main thread that alone loads art; each is
    // a breach of the scene that asked for it, whenever in it that was.
    void Heard(engine::LogLevel level, std::string_view text) {
        constexpr std::string_view failed = "Utility::LoadResource() Failed to load ";
        if (text.starts_with(failed)) {
            const std::string path(text.substr(failed.size()));
            const std::string extension = std::filesystem::path(path).extension().string();
            if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") {
                const Scene_Base* scene = GameManager::Get().scene();
                const std::string asker = scene ? scene->Owner().Name() : "start";
                const std::lock_guard lock(missingMutex_);
                const std::pair<std::string, std::string> entry{asker, path};
                if (std::ranges::find(missing_, entry) == missing_.end()) missing_.push_back(entry);
            }
        }
        if (previousSink_) {
            previousSink_(level, text);
        } else {
            static constexpr const char* kLevels[] = {"debug", "info", "warning", "error"};
            std::fprintf(stderr, "[%s] %.*s\n", kLevels[static_cast<int>(level)], static_cast<int>(text.size()), text.data());
        }
    }

    static std::filesystem::path Folder() { return CLIENT_BINARY_DIR "/gallery"; }

    // The comparison with the known list, once the test has shown its screens.
    void TearDown() override {
        ReportMissingPictures();
        const KnownBreaches known = KnownBreaches::FromFile(CLIENT_SOURCE_DIR "/tests/gallery/known_breaches.txt");
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string file = test;
        std::ranges::replace(file, '/', '-');
        std::ofstream keys(Folder() / (file + ".breaches"));
        for (const Breach& breach : found_) keys << breach.Key() << "\n";
        std::ofstream(Folder() / (file + ".txt")) << Readable(found_);
        std::cout << "Breaches of " << test << ":\n" << Readable(found_);
        for (const std::string& line : known.Gone(found_, screens_)) {
            std::cout << "Listed but no longer found (take it off tests/gallery/known_breaches.txt): " << line << "\n";
        }
        const std::vector<Breach> fresh = known.New(found_);
        EXPECT_TRUE(fresh.empty()) << "New breaches (fix them; never list a new one without review):\n"
                                   << Readable(fresh);
    }

    // Draws the frame and checks the objects of the screen: the popup, or
    // every root of the scene when none is given.
    void Shoot(const std::string& screen, std::vector<engine::SceneObject*> subjects = {}) {
        if (subjects.empty()) subjects = engine_.RootObjects();
        screens_.push_back(screen + "@" + GetParam().Name());
        const std::vector<Breach> breaches = inspector_.Check(engine_, subjects, screen);
        found_.insert(found_.end(), breaches.begin(), breaches.end());
        ReportMissingPictures();
    }
    // The pictures that failed to load so far, as breaches of their scenes.
    // Which a test meets depends on the screens it opens, so a listed one it
    // does not meet is not called gone.
    void ReportMissingPictures() {
        const std::lock_guard lock(missingMutex_);
        for (const auto& [scene, path] : missing_) {
            const std::string screen = scene + "@" + GetParam().Name();
            const Breach breach{screen, kPicture, "resource " + path, "failed to load"};
            if (std::ranges::none_of(found_, [&](const Breach& b) { return b.Key() == breach.Key(); })) found_.push_back(breach);
        }
        missing_.clear();
    }
    void Shoot(const std::string& screen, UIPopup& popup) { Shoot(screen, std::vector{&popup.Owner()}); }
    // Each popup open now, by its name after the prefix.
    void ShootOpenPopups(const std::string& prefix) {
        for (UIPopup* popup : GameManager::Get().popups.All<UIPopup>()) Shoot(prefix + popup->Owner().Name(), *popup);
    }

    // One frame of `seconds` on the client's and the match's clock.
    void Step(float seconds = 1.0f / 60) {
        if (!matchClockStopped_) now_ = now_.load() + seconds;
        for (const Packet& packet : match_.Due()) edge_.SendPacket(packet);
        Frame(seconds);
    }
    void Steps(int frames, float seconds = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) Step(seconds);
    }
    // Frames with a moment for the sockets after each.
    void RealFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Frames until what was asked of the servers has been answered and shown.
    void Settle() {
        RealFrames(20);
        StepUntil([] { return !GameManager::Get().isLoading(); });
        RealFrames(20);
    }
    // Frames until the condition holds, each after a moment for the sockets;
    // false after `maxFrames` or 20 s.
    bool StepUntil(const std::function<bool()>& condition, float seconds = 1.0f / 60, int maxFrames = 4000) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (int frame = 0; frame < maxFrames && std::chrono::steady_clock::now() < deadline; ++frame) {
            Step(seconds);
            if (condition()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    int Sent(loopback::LoopbackServer& server, Packet::Type type) {
        int count = 0;
        for (const auto& packet : server.ReceivedPackets()) count += packet->type == type;
        return count;
    }

    // A finger's tap at the middle of the object, and a frame.
    void Tap(engine::SceneObject& object) {
        const std::array<engine::Vec2, 4> corners = object.Transform().WorldCorners();
        engine::Input::Get().Click((corners[0] + corners[2]) * 0.5f);
        Step();
    }

    // A finger down, up and the click on the object itself, whatever covers
    // it (the gallery reports that): the press a tap on it would make.
    void Press(engine::SceneObject& button) {
        const std::array<engine::Vec2, 4> corners = button.Transform().WorldCorners();
        engine::PointerEvent event;
        event.position = event.pressPosition = (corners[0] + corners[2]) * 0.5f;
        event.hovered = &button;
        const engine::Handle<engine::SceneObject> handle(button);
        const auto each = [&](auto call) {
            for (std::size_t i = 0; handle && i < button.ComponentCount(); ++i) {
                if (button.GetComponentAt(i).Enabled()) call(button.GetComponentAt(i));
            }
        };
        each([&](engine::Component& c) {
            if (auto* down = dynamic_cast<engine::PointerDownHandler*>(&c)) down->OnPointerDown(event);
        });
        Step();
        each([&](engine::Component& c) {
            if (auto* up = dynamic_cast<engine::PointerUpHandler*>(&c)) up->OnPointerUp(event);
        });
        each([&](engine::Component& c) {
            if (auto* click = dynamic_cast<engine::PointerClickHandler*>(&c)) click->OnPointerClick(event);
        });
    }

    Scene_Lobby* Lobby() { return dynamic_cast<Scene_Lobby*>(GameManager::Get().scene()); }
    // Signed in as the guest, on the lobby's home page once it has settled.
    Scene_Lobby* EnterLobby() {
        Enter("Scene_Login");
        EXPECT_TRUE(StepUntil([&] { return Lobby() != nullptr && !GameManager::Get().isLoading(); }));
        EXPECT_TRUE(StepUntil([&] { return Sent(world_, Packet::Type::GetFriends) > 0; }));
        Scene_Lobby* lobby = Lobby();
        if (lobby == nullptr) return nullptr;
        EXPECT_TRUE(StepUntil([&] { return lobby->tab && lobby->tab->selected() == Scene_Lobby::TAB_HOME && !lobby->tab->lerp; }));
        Steps(30);
        return lobby;
    }
    // Turns the lobby's pager to a page and lets it settle.
    void ShowPage(Scene_Lobby& lobby, int page) {
        lobby.tab->SetSelected(page);
        EXPECT_TRUE(StepUntil([&] { return lobby.tab->selected() == page && !lobby.tab->lerp; }));
        Settle();
    }
    template <class Popup>
    Popup* WaitForPopup() {
        Popup* popup = nullptr;
        EXPECT_TRUE(StepUntil([&] {
            popup = GameManager::Get().GetPopup<Popup>();
            return popup != nullptr && !popup->IsHidden();
        }));
        Settle();
        return popup;
    }

    // First, so that the fonts measure the layouts from the start.
    Inspector inspector_;
    std::atomic<double> now_{static_cast<double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count())};
    std::filesystem::path playersFile_;
    devworld::PlayerStore players_;
    loopback::LoopbackServer world_;
    loopback::LoopbackServer edge_;
    devworld::DevWorld dev_;
    devmatch::Match match_;
    devmatch::DevRooms rooms_;
    devworld::DevEdge devEdge_{players_, dev_, match_, &rooms_};
    loopback::UpdateServer updates_;
    engine::platform::Fonts faces_;
    std::mutex facesMutex_;
    // The match (and the client's server time) stand still while buttons
    // are tried on its screen: no wave comes and it does not end.
    bool matchClockStopped_ = false;
    engine::Log::Sink previousSink_;
    std::mutex missingMutex_;
    std::vector<std::pair<std::string, std::string>> missing_;
    std::vector<Breach> found_;
    std::vector<std::string> screens_;
    std::vector<std::string> openedURLs_;
    int quits_ = 0;
};

}  // namespace gallery
