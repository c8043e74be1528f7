#include "screens/ScreenTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "screens/Scene_Login.h"
#include "screens/Tab_Shop.h"
#include "screens/Tutorial_Lobby.h"

void RegisterScreenTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    types.Register<Scene_Login>("Scene_Login");
    types.Register<Tutorial_Lobby>("Tutorial_Lobby");
    Tab_Shop::RegisterTypes();
}

void RegisterScreens() {
    engine::Scenes& scenes = engine::Scenes::Get();
    scenes.Register(std::string(Scene_Login::kSceneName), [] {
        if (const auto layout = engine::Template::Load("Scenes/Scene_Login")) {
            if (layout->Instantiate().GetComponent<Scene_Login>() != nullptr) return;
        }
        // Without its layout the road still runs, showing nothing of itself.
        engine::Log::Error("Scene_Login: no usable template \"Scenes/Scene_Login\"");
        engine::SceneObject::Create(std::string(Scene_Login::kSceneName)).AddComponent<Scene_Login>();
    });
    if (!scenes.IsRegistered(Scene_Login::kLobbySceneName)) {
        scenes.Register(std::string(Scene_Login::kLobbySceneName), [] {
            engine::SceneObject::Create(std::string(Scene_Login::kLobbySceneName)).AddComponent<Scene_Base>();
        });
    }
}
