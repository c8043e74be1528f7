#pragma once

#include <memory>
#include <string>

#include "app/GameManager.h"
#include "app/components/SceneComponentTypes.h"
#include "app/core/Constants.h"
#include "battle/BattleTypes.h"
#include "battle/Scene_Game.h"
#include "devmatch/Rooms.h"
#include "devworld/PlayerStore.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "engine/Template.h"
#include "platform/PlatformManager.h"
#include "platform/PlatformServices.h"
#include "platform/PurchaseManager.h"
#include "platform/RecordingAnalytics.h"
#include "platform/ScriptedServices.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Lobby.h"
#include "screens/ScreenTypes.h"
#include "server/LoopbackServer.h"

namespace e2e {

// The client's half of a development run in one test process: the game's
// own screen and match types and scenes (the scene fixture put stand-ins on
// them), recorded analytics, the scripted outside services, the real
// patcher, and endpoints at the loopback world and update servers.
inline void SetUpDevRunClient(int worldPort, const std::string& updateUrlPrefix, PlatformServices services) {
    RegisterScreenTypes();
    RegisterSceneComponentTypes();
    RegisterBattleTypes();
    RegisterScreens();
    RegisterBattleScenes();
    engine::Scenes::Get().Register(std::string(Scene_Lobby::kSceneName), [] {
        if (const auto layout = engine::Template::Load("Scenes/Scene_Lobby")) layout->Instantiate();
    });
    engine::Scenes::Get().Register(std::string(Scene_Game::kSceneName), &Scene_Game::BuildScene);
    PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
    PlatformServices::Install(std::move(services));
    LoginPatcher::Set(nullptr);
    Constants::SetEndpoints(Constants::Endpoints{.serverHost = "127.0.0.1:" + std::to_string(worldPort),
                                                 .updateUrlPrefix = updateUrlPrefix,
                                                 .updateOriginUrlPrefix = updateUrlPrefix});
}

// The scripted services of a device whose store starts.
inline scripted::Script DevRunScript() {
    scripted::Script script;
    script.store.initFails = false;
    return script;
}

// The development world's open rooms, waiting in their lobbies as a
// development run starts with them.
inline void AddTheDevRooms(devmatch::DevRooms& rooms) {
    if (auto open = devmatch::DevRooms::LoadRooms(CLIENT_SOURCE_DIR "/tools/devmatch/rooms.json")) {
        for (devmatch::DevRooms::Room& room : *open) rooms.AddRoom(std::move(room));
    }
}

// The guest the world issues first is one who has been through the lobby
// tutorial and taken its first co-operative reward: the road is then the
// ordinary one.
inline void FirstGuestPastTheTutorial(devworld::PlayerStore& players) {
    std::string firstGuest = "GUEST_1";
    players.SignIn(firstGuest);
    players.Update(firstGuest, [](nlohmann::json& record) {
        record["rankEXP"] = 500;
        record["achievements"]["4033"] = 101;
    });
}

// The first half of a test's end: the client hangs up and the servers let it
// go (their read threads answer through the test's handlers, which go first),
// then the hub forgets the room and the player. A frame follows, to let the
// scenes finish, before ResetDevRunClient.
inline void LetTheDevRunClientGo(loopback::LoopbackServer& world, loopback::LoopbackServer& edge) {
    EdgeClient::Get().CloseSilently();
    WorldClient::Get().CloseSilently();
    world.DisconnectClients();
    edge.DisconnectClients();
    GameManager::Get().DestroyRoom();
    GameManager::Get().DestroyMyPlayer();
    if (GameManager::Get().loginResult) GameManager::Get().loginResult.reset();
    PurchaseManager::Get().Owner().Destroy();
}

// The second half: the clocks, services and endpoints of the process as they were.
inline void ResetDevRunClient() {
    engine::Time::SetWallClock({});
    PlatformServices::Reset();
    Constants::SetEndpoints(std::nullopt);
}

}  // namespace e2e
