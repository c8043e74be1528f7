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
#include "engine/Time.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "net/schema/RecordCopy.h"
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
        // The client reads the server's time off its wall clock until a ping: both run on the match's clock.
        engine::Time::SetWallClock([this] { return now_.load(); });
        RegisterBattleTypes();
        engine::Scenes::Get().Register("Scene_Game", &Scene_Game::BuildScene);
        ResourceManager::Get().Reload();
        GameData::Get().EnsureLoaded();
        Localizer::Get().Initialize(true);
        match_.SetPlayer(kPlayerID, "Tester");
        edge_.SetHandler([this](const Packet& request) { return Answer(request); });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        EXPECT_TRUE(world_.WaitForClients(1, 2s));
        EXPECT_TRUE(edge_.WaitForClients(1, 2s));
        EXPECT_TRUE(FramesUntil([] { return WorldClient::Get().connected() && EdgeClient::Get().connected(); }));
        SignIn();
        Enter("Scene_Lobby");
    }
    ~MatchSceneTest() override {
        engine::Time::SetWallClock({});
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

    // A player past the lobby tutorial (rank points 100), so that no in-match
    // tip pauses the scripted match; tests of the tips sign in again.
    void SignIn(int rankEXP = 100) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = kPlayerID;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->name = "Tester";
        lr.player->public_->rankLevel = 1;
        lr.player->public_->rankEXP = rankEXP;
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

    // A room record of `mode` in `state`, the player on deck 1 with `places`
    // cards on the board and `upgrades` upgrade cards; `others` players on deck 2.
    static TPlayer MakePlayer(std::int64_t id, std::uint32_t deckID, int places, int upgrades, int placeCard = 0) {
        TPlayer player;
        player.id = id;
        player.public_ = std::make_unique<TPlayerPublic>();
        player.public_->name = "P" + std::to_string(id);
        player.game = std::make_unique<TPlayerGame>();
        player.game->deckID = deckID;
        player.game->team = deckID;
        player.game->hp = player.game->maxHP = 3;
        player.game->spMoney = 100;
        player.game->upgradeDeck = std::make_unique<TPlayerDeck>();
        for (int j = 0; j < upgrades; ++j) {
            TItem card;
            card.dataID = 1000 + j;
            card.level = 1;
            player.game->upgradeDeck->items.push_back(std::move(card));
        }
        player.gameDeck = std::make_unique<TPlayerDeck>();
        for (int s = 0; s < places; ++s) {
            TItem card;
            card.id = placeCard != 0 ? 100 + s : 0;
            card.dataID = placeCard;
            card.level = 1;
            player.gameDeck->items.push_back(std::move(card));
        }
        return player;
    }
    static JoinRoom::Result MakeRoom(std::int32_t mode, std::int32_t state, std::vector<TPlayer> players) {
        JoinRoom::Result result;
        result.room = std::make_unique<TRoom>();
        result.room->id = 77;
        result.room->mode = mode;
        result.room->state = state;
        result.room->maxPlayers = static_cast<std::int32_t>(players.size());
        result.room->wave = 1;
        result.me = std::make_unique<TPlayer>(CopyRecord(players.front()));
        result.room->players = std::move(players);
        return result;
    }
    // Enters a room of our own (no scenario): the scene loads without a map.
    Scene_Game* EnterRoom(const JoinRoom::Result& result) {
        EXPECT_TRUE(edge_.SendPacket(scene_test::MakePacket(Packet::Type::JoinRoomResult, result)));
        if (!StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->IsActiveAndEnabled(); })) {
            return nullptr;
        }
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

    // Hands the current scene a packet as the edge connection's pump does,
    // then runs two frames.
    template <class Body>
    void Push(Packet::Type type, const Body& body) {
        auto packet = std::make_shared<Packet>(scene_test::MakePacket(type, body));
        GameEvent::Handle event = GameEvent::Get(GameEventType::SOCKET_GOT_PACKET, Client::PacketPtr(packet));
        if (Scene_Base* scene = GameManager::Get().scene()) scene->HandleEvent(*event);
        Step();
        Step();
    }

    std::atomic<double> now_{1'000'000.0};
    loopback::LoopbackServer world_{{.role = loopback::LoopbackServer::Role::World}};
    loopback::LoopbackServer edge_{{.role = loopback::LoopbackServer::Role::Edge}};
    devmatch::Match match_;
};

}  // namespace battle_test
