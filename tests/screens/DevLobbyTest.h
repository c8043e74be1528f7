#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/PointerReach.h"
#include "DevWorldSceneTest.h"
#include "data/LocalizerUtility.h"
#include "engine/Input.h"
#include "engine/Template.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "screens/Scene_Lobby.h"
#include "screens/Tab_Home.h"
#include "screens/Tutorial_Lobby.h"
#include "state/MyPlayer.h"
#include "ui/TabView.h"

namespace scene_test {

using loopback::LoopbackServer;

inline constexpr const char* kGuest = "tutorial-guest";

// Where the server has the player: rank points, the first co-operative
// achievement's state (none: missing), and the device's saved step.
struct Start {
    int rankPoints = 0;
    std::optional<int> firstCoop;
    int level = 1;
    int step = 1;
};
// Further changes to the player's record.
using RecordChange = std::function<void(nlohmann::json& record)>;

inline std::string Speech(int messageLevel, int step) {
    return LocalizerUtility::L("Tutorial_Lobby_" + std::to_string(messageLevel) + "_" + std::to_string(step));
}

// The real lobby over the development world, signed in as a guest the test
// placed; tests move the player on with pointer taps on the mask, the home
// page's buttons and the cards page.
class DevLobbyTest : public DevWorldSceneTest {
protected:
    explicit DevLobbyTest(const std::string& prefix) : DevWorldSceneTest(prefix) {
        engine::Scenes::Get().Register("Scene_Lobby", [] {
            if (const auto layout = engine::Template::Load("Scenes/Scene_Lobby")) layout->Instantiate();
        });
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        world_.SetHandler([this](const Packet& request) {
            if (refuse_ && request.type == *refuse_) {
                BuyCashItem::Result failed;
                failed.status = StatusCode::FAILED;
                failed.message = "Refused";
                Packet reply = scene_test::MakePacket(static_cast<Packet::Type>(static_cast<int>(request.type) + 1), failed);
                reply.id = request.id;
                std::vector<Packet> replies;
                replies.push_back(std::move(reply));
                return replies;
            }
            return dev_.AnswerWorld(request);
        });
        edge_.SetHandler([this](const Packet& request) { return dev_.AnswerEdge(request); });
    }
    ~DevLobbyTest() override {
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        world_.DisconnectClients();
        edge_.DisconnectClients();
        GameManager::Get().DestroyMyPlayer();
        if (GameManager::Get().loginResult) GameManager::Get().loginResult.reset();
        Frame();
    }

    // Signs the placed guest in and enters the lobby, whose first refresh starts the tutorial.
    void EnterLobby(const Start& start, const RecordChange& change = {}) {
        std::string snsID = kGuest;
        players_.SignIn(snsID);
        players_.Update(snsID, [&start, &change](nlohmann::json& record) {
            record["rankEXP"] = start.rankPoints;
            if (start.firstCoop) record["achievements"][std::to_string(Tutorial_Lobby::kFirstCoopAchievementID)] = *start.firstCoop;
            if (change) change(record);
        });
        engine::Preferences::Get().SetInt("Tutorial_Lobby_" + std::to_string(start.level), start.step);
        // The connections are pumped by the scene.
        if (engine::Scenes::Get().ActiveName() != "Scene_Login") Enter("Scene_Login");
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected() && EdgeClient::Get().connected(); }));
        Login login;
        login.snsID = kGuest;
        bool answered = false;
        WorldClient::Get().SendPacket(Packet::Type::Login, login, [&](const Client::PacketPtr& reply) {
            answered = true;
            if (auto lr = Utility::Get<LoginResult>(*reply)) GameManager::Get().HandleLoginResult(std::move(*lr));
        });
        ASSERT_TRUE(FramesUntil([&] { return answered; }));
        Enter("Scene_Lobby");
        ASSERT_NE(Tutorial(), nullptr);
        Tutorial()->SetClock([this] { return now_; });
    }
    // Back to an empty login scene, the player signed out and the device's steps forgotten.
    void LeaveLobby() {
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        GameManager::Get().DestroyMyPlayer();
        engine::Preferences::Get().DeleteAll();
        Enter("Scene_Login");
    }

    Tutorial_Lobby* Tutorial() { return Tutorial_Lobby::Get(); }
    Tab_Home& Home() { return *Tutorial()->tabHome.Get(); }
    TabView& Pager() { return *Tutorial()->tabBar.Get(); }
    std::string Chat() { return Tutorial()->txtChat->text; }
    bool MaskBlocks() { return Tutorial()->cgMask->blocksRaycasts; }
    int Saved(int level) { return Tutorial_Lobby::LoadTutorial(level); }

    static engine::Vec2 Centre(engine::SceneObject& object) { return test_support::Centre(object); }
    static bool Reachable(engine::SceneObject& object) { return test_support::Reachable(object); }
    // Once the object can be reached: pages glide and masks fade first.
    void Tap(engine::SceneObject& object) {
        ASSERT_TRUE(FramesUntil([&] { return Reachable(object); })) << object.Name();
        engine::Input::Get().Click(Centre(object));
        Frame();
    }
    // Once the mask is armed: a tap before that finds nothing to move on.
    void TapMask() {
        ASSERT_TRUE(FramesUntil([&] { return Tutorial()->btMask->onClick.RuntimeListenerCount() == 1; }));
        Tap(Tutorial()->btMask->Owner());
    }
    void TapPlay() { Tap(Home().btTutorialPlay->Owner()); }
    // The panel is up with the whole text typed.
    bool Says(const std::string& text) { return Tutorial()->PanelShown() && Chat() == text; }
    bool MaskGone() { return !Tutorial()->PanelShown() && !MaskBlocks(); }

    template <class T>
    std::vector<T> Sent(LoopbackServer& server, Packet::Type type) {
        std::vector<T> sent;
        for (const auto& packet : server.ReceivedPackets()) {
            if (packet->type == type) sent.push_back(*Utility::Get<T>(*packet));
        }
        return sent;
    }
    std::vector<int> JoinedModes() {
        std::vector<int> modes;
        for (const JoinRoom& join : Sent<JoinRoom>(edge_, Packet::Type::JoinRoom)) modes.push_back(join.mode);
        return modes;
    }

    LoopbackServer edge_{{.role = LoopbackServer::Role::Edge}};
    std::optional<Packet::Type> refuse_;
    std::int64_t now_ = 1000;
};

}  // namespace scene_test
