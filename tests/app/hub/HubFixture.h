#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TemporaryUserData.h"
#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "platform/RecordingAnalytics.h"
#include "ui/UIPopup.h"

namespace hub_testing {

// A plain popup of its own class, and one of another class.
class TestPopup : public UIPopup {};
class OtherPopup : public UIPopup {};

// The built-in resources of the tests: the real popup and widget templates and game
// data, beside
// sounds and medal images made for the tests.
const std::filesystem::path& TestResources();

// A fresh engine with a recording audio service and a current scene whose
// popup layer is the child "Popups", a preferences file of its own, and a
// recording analytics service. The hub itself lives for the whole process,
// as it does in the game.
class HubTest : public ::testing::Test {
protected:
    HubTest();
    ~HubTest() override;

    void Frame(int count = 1);
    // The analytics events so far, as "event:value".
    std::vector<std::string> Analytics() const;

    // A new popup of class T from a template made on the spot.
    template <class T = TestPopup>
    T& Show(bool cancelable = true, bool blockRaycasts = true);

    // Popup and overlay names of the scene's popup layer, in drawing order.
    std::vector<std::string> LayerOrder() const;

    // First, so that nothing below opens the real user's folder.
    test_support::TemporaryUserData userData_;
    engine::Engine engine_;
    engine::RecordingAudioBackend* sounds_ = nullptr;
    std::unique_ptr<engine::Audio> audio_;
    std::filesystem::path preferencesFile_;
    GameManager& hub_;
    engine::SceneObject& sceneObject_;
    engine::SceneObject& layer_;
    Scene_Base& scene_;
    RecordingAnalytics* analytics_ = nullptr;
};

template <class T>
T& HubTest::Show(bool cancelable, bool blockRaycasts) {
    const std::string type = UIPopup::ClassName<T>();
    auto prefab = engine::Template::Parse(R"({"name": ")" + type + R"(", "components": [{"type": ")" + type + R"("}]})",
                                          type);
    auto* popup = dynamic_cast<T*>(hub_.ShowPopupWithPrefab(*prefab));
    popup->cancelable = cancelable;
    popup->blockRaycasts = blockRaycasts;
    return *popup;
}

}  // namespace hub_testing
