#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../app/scene/SceneTestSupport.h"
#include "app/components/SceneComponentTypes.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "screens/ScreenTypes.h"
#include "server/LoopbackServer.h"

namespace scene_test {

// A scene test with the built-in data set and a development world whose
// players live in a folder of this test alone: the process id keeps runs side
// by side apart. The world server is left without a handler for the test to set.
class DevWorldSceneTest : public SceneTest {
protected:
    explicit DevWorldSceneTest(const std::string& prefix)
        : folder_(std::filesystem::temp_directory_path() /
                  (prefix + "_" + std::to_string(::getpid()) + "_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          players_(folder_ / "players.json",
                   *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml")),
          dev_(players_, {}) {
        RegisterScreenTypes();
        RegisterSceneComponentTypes();
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
    }
    ~DevWorldSceneTest() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    devworld::PlayerStore players_;
    devworld::DevWorld dev_;
    loopback::LoopbackServer world_;
};

}  // namespace scene_test
