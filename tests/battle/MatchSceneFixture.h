#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "battle/BattleTypes.h"
#include "battle/Scene_Game.h"
#include "data/GameData.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "devmatch/Match.h"
#include "devmatch/Scenario.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/Room.h"

namespace battle_test {

using namespace std::chrono_literals;

// The match scene from its own template, over loopback world and edge
// servers; the edge server plays a scenario of the development match on a
// clock the test steps with the frames. The player is signed in with the
// scenario's player seat; the other scenes are test scenes.
class MatchSceneTest : public scene_test::SceneTest {
protected:
    static constexpr std::int64_t kPlayerID = 4242;

    explicit MatchSceneTest(const std::string& scenarioFile = CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json")
        : match_(LoadScenario(scenarioFile), [this] { return now_.load(); }) {
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        RegisterBattleTypes();
        engine::Scenes::Get().Register("Scene_Game", &Scene_Game::BuildScene);
        ResourceManager::Get().Reload();
        GameData::Get().EnsureLoaded();
        Localizer::Get().Initialize(true);
        match_.SetPlayer(kPlayerID, "Tester");
        edge_.SetHandler([this](const Packet& request) { return Answer(request); });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        EXPECT_TRUE(FramesUntil([] { return WorldClient::Get().connected() && EdgeClient::Get().connected(); }));
        SignIn();
        Enter("Scene_Lobby");
    }
    ~MatchSceneTest() override {
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        GameManager::Get().DestroyRoom();
        GameManager::Get().DestroyMyPlayer();
    }

    static devmatch::Scenario LoadScenario(const std::string& file) {
        std::optional<devmatch::Scenario> scenario = devmatch::Scenario::FromFile(file);
        EXPECT_TRUE(scenario.has_value()) << file;
        return scenario ? std::move(*scenario) : devmatch::Scenario{};
    }

    void SignIn() {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = kPlayerID;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->name = "Tester";
        lr.player->public_->rankLevel = 1;
        lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
        GameManager::Get().HandleLoginResult(std::move(lr));
    }

    // The scripted edge server, and its answer to the edge sign-in.
    std::vector<Packet> Answer(const Packet& request) {
        if (request.type != Packet::Type::LoginEdge) return match_.Answer(request);
        LoginEdge::Result result;
        result.serverID = 1;
        Packet reply;
        reply.id = request.id;
        reply.type = Packet::Type::LoginEdgeResult;
        Utility::AppendValue(reply, result);
        std::vector<Packet> answer;
        answer.push_back(std::move(reply));
        return answer;
    }

    // One frame of `seconds` on both the client and the match's clock.
    void Step(float seconds = 0.05f) {
        now_ = now_.load() + seconds;
        for (const Packet& packet : match_.Due()) edge_.SendPacket(packet);
        Frame(seconds);
    }
    // Steps until the condition holds; false after `maxFrames` or 10 s.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 2000) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (int frame = 0; frame < maxFrames && std::chrono::steady_clock::now() < deadline; ++frame) {
            Step();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Joins the scripted match and waits for the match scene's first frames.
    Scene_Game* JoinMatch(std::int32_t mode = 1) {
        JoinRoom join;
        join.mode = mode;
        EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join);
        if (!StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->mapLoaded; })) return nullptr;
        Step();
        Step();
        return Scene_Game::Get();
    }

    // The types the client sent on the edge connection, in order.
    std::vector<Packet::Type> SentTypes() const {
        std::vector<Packet::Type> types;
        for (const auto& packet : edge_.ReceivedPackets()) types.push_back(packet->type);
        return types;
    }

    RecordingAnalytics& Recorded() { return dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()); }

    // Hands the client a packet from the edge server and waits for it to be handled.
    template <class Body>
    void Push(Packet::Type type, const Body& body) {
        edge_.SendPacket(scene_test::MakePacket(type, body));
        Step();
        Step();
    }

    std::atomic<double> now_{1'000'000.0};
    loopback::LoopbackServer world_{{.role = loopback::LoopbackServer::Role::World}};
    loopback::LoopbackServer edge_{{.role = loopback::LoopbackServer::Role::Edge}};
    devmatch::Match match_;
};

}  // namespace battle_test
