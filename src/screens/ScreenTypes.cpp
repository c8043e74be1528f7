/*
 * Ties the screens to the code that reaches them indirectly: component names for the templates,
 * function slots in the lobby, the hub and the popups, and scene factories by name. The lambdas
 * installed here hold no state. Those that need the tutorial or the scene ask for the current one
 * when called, so they keep working across scene changes.
 */
#include "screens/ScreenTypes.h"

#include "app/GameManager.h"
#include "engine/ComponentTypes.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "popups/LobbyTutorialHooks.h"
#include "ui/UICursor.h"
#include "popups/Popup_RankRewardInfo.h"
#include "popups/Popup_Tutorial_Skip.h"
#include "screens/Scene_Lobby.h"
#include "screens/Scene_Login.h"
#include "screens/Tab_Home.h"
#include "screens/Tab_Items.h"
#include "screens/Tab_Rankings.h"
#include "screens/Tab_Shop.h"
#include "screens/Tutorial_Lobby.h"
#include "social/Tab_Team_Shop.h"

void RegisterScreenTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    types.Register<Scene_Login>("Scene_Login");
    types.Register<Tutorial_Lobby>("Tutorial_Lobby");
    Scene_Lobby::RegisterTypes();
    types.Register<Tab_Home>("Tab_Home");
    types.Register<Tab_Items>("Tab_Items");
    types.Register<Tab_Rankings>("Tab_Rankings");
    Tab_Shop::RegisterTypes();
    Scene_Lobby::PageHooks& pages = Scene_Lobby::Pages();
    // The cast is unchecked: the component handed in must be a Tab_Shop.
    pages.shopChanged = [](engine::Component& shop, int selected) { static_cast<Tab_Shop&>(shop).OnChanged(selected); };
    pages.shopHasNew = &Tab_Shop::HasNew;
    pages.showNewItems = [] { Tab_Items::ShowNewItem({}); };
    // The clan shop sells through the lobby shop's cells and purchase flow.
    Tab_Team_Shop::SetCellFiller([](engine::SceneObject& cell, const ResourceItem& item) {
        Tab_Shop::RefreshItemCell(cell, item, 0, 0, -1, -1, true);
    });
}

void RegisterScreens() {
    // The third answer is the negation of IsFirstCoop, so the hub sees the reward as taken
    // whenever the first co-op is not the current state.
    GameManager::SetTutorialQueries({
        .isAvailable = [] { return Tutorial_Lobby::IsAvailable(); },
        .inScene = [] { return Tutorial_Lobby::Get() != nullptr; },
        .firstCoopRewardTaken = [] { return !Tutorial_Lobby::IsFirstCoop(); },
    });
    LobbyTutorialHooks::Install({
        .level = [] { return Tutorial_Lobby::GetTutorialLevel(); },
        .savedStep = [](int level) { return Tutorial_Lobby::LoadTutorial(level); },
        .cursor = []() -> UICursor* {
            Tutorial_Lobby* tutorial = Tutorial_Lobby::Get();
            return tutorial ? tutorial->cursor.Get() : nullptr;
        },
        .openGoldShop = [] {
            // No scene, or one other than the lobby, fails the cast, and the call then does
            // nothing.
            if (auto* lobby = dynamic_cast<Scene_Lobby*>(GameManager::Get().scene())) lobby->OnShopGold();
        },
    });
    // The skip popup hands its confirm to the lobby tutorial, which also
    // takes its cursors down; elsewhere it asks the world server itself.
    Popup_Tutorial_Skip::skipTutorial = [](std::function<void()> onSkipped) {
        if (Tutorial_Lobby* tutorial = Tutorial_Lobby::Get()) {
            tutorial->SkipTutorial(std::move(onSkipped));
        } else {
            Popup_Tutorial_Skip::SkipOnWorldServer(std::move(onSkipped));
        }
    };
    // The overview's close redraws the home page (its badge), where there is one.
    Popup_RankRewardInfo::refreshHome = [] {
        // The home page is reached through the tutorial object, so both must exist; otherwise the
        // close redraws nothing.
        if (Tutorial_Lobby* tutorial = Tutorial_Lobby::Get(); tutorial != nullptr && tutorial->tabHome) {
            tutorial->tabHome->Refresh();
        }
    };
    engine::Scenes& scenes = engine::Scenes::Get();
    // The layout is loaded when the scene is, not at registration. The factory is done once the
    // instantiated template carries a Scene_Login; a template that fails to load and one without
    // that component both fall through to the bare object.
    scenes.Register(std::string(Scene_Login::kSceneName), [] {
        if (const auto layout = engine::Template::Load("Scenes/Scene_Login")) {
            if (layout->Instantiate().GetComponent<Scene_Login>() != nullptr) return;
        }
        // Without its layout the road still runs, showing nothing of itself.
        engine::Log::Error("Scene_Login: no usable template \"Scenes/Scene_Login\"");
        engine::SceneObject::Create(std::string(Scene_Login::kSceneName)).AddComponent<Scene_Login>();
    });
    Scene_Lobby::RegisterScene();
}
