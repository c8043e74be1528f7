#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../../support/FramesUntil.h"
#include "../../support/TemporaryUserData.h"
#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "app/core/GameEvent.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "net/Client.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "platform/RecordingAnalytics.h"
#include "popups/PopupTypes.h"
#include "social/SocialTypes.h"
#include "ui/Popup_Alert.h"
#include "ui/UiTypes.h"
#include "engine/widgets/Label.h"

namespace scene_test {

// A packet carrying the body, as a server sends it.
template <class Body>
Packet MakePacket(Packet::Type type, const Body& body) {
    Packet packet;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

// What the test scenes saw, in order: "Scene_Lobby:refresh",
// "Scene_Lobby:packet 230", ... Kept outside the scenes, which come and go.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A scene root that notes its refreshes and the packets that reach its own
// handling after the base's.
class TestScene : public Scene_Base {
public:
    void Refresh() override { Journal().push_back(Name() + ":refresh"); }
    void HandleEvent(GameEvent& e) override {
        Scene_Base::HandleEvent(e);
        const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
        if (e.type == GameEventType::SOCKET_GOT_PACKET && packet && *packet && !gatheringPackets) {
            Journal().push_back(Name() + ":packet " + std::to_string(static_cast<int>((*packet)->type)));
        }
    }
    std::string Name() const { return Owner().Name(); }
};

// A fresh engine with the three scenes of the game, each a TestScene root.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        engine::Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
        RegisterUiTypes();
        RegisterPopupTypes();
        RegisterSocialTypes();
        PlatformManager::SetAnalytics(nullptr);
        // The process id keeps runs side by side (two builds, two checkouts)
        // from reading each other's saved preferences.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        preferences_ = std::filesystem::temp_directory_path() /
                       ("scene_test_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" +
                        test->name() + ".json");
        engine::Preferences::Get().Open(preferences_);
        for (const char* name : {"Scene_Login", "Scene_Lobby", "Scene_Game"}) {
            engine::Scenes::Get().Register(name, [name] { engine::SceneObject::Create(name).AddComponent<TestScene>(); });
        }
        Journal().clear();
    }
    ~SceneTest() override {
        Scene_Base::WAITING_PACKETS.clear();
        PlatformManager::SetAnalytics(nullptr);
        std::filesystem::remove(preferences_);
    }

    void Frame(float seconds = 1.0f / 60) { engine_.Step(seconds); }
    // Loads the scene and runs its first frame.
    void Enter(const char* name) {
        engine::Scenes::Get().Load(name);
        Frame();
        Frame();
    }
    TestScene* Current() { return dynamic_cast<TestScene*>(GameManager::Get().scene()); }

    bool FramesUntil(const std::function<bool()>& condition) { return test_support::FramesUntil(engine_, condition); }

    RecordingAnalytics& Analytics() { return dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()); }

    // The text of the newest open alert, or none.
    std::optional<std::string> AlertText() {
        Popup_Alert* alert = GameManager::Get().GetPopup<Popup_Alert>();
        if (alert == nullptr || alert->IsHidden()) return std::nullopt;
        const engine::Label* text = alert->txtDesc.Get();
        return text ? text->text : std::string();
    }

    // First, so that nothing below opens the real user's folder.
    test_support::TemporaryUserData userData_;
    engine::Engine engine_;
    std::filesystem::path preferences_;
};

}  // namespace scene_test
