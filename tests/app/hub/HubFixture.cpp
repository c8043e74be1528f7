/*
 * Builds the surroundings of a hub test: a resource folder shared by the process, and a fresh
 * engine, scene, preferences file and recorders for each test. The folder links to the real
 * templates and game data and holds placeholder sounds and medals. The order of setup matters: the
 * resource root and the component types come first, then the scene, then the services. Tests read
 * the results back through the recorders and the layer's children.
 */
#include "HubFixture.h"

#include <unistd.h>

#include <fstream>

#include "app/components/SceneComponentTypes.h"
#include "engine/ComponentTypes.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/widgets/WidgetTypes.h"
#include "platform/PlatformManager.h"
#include "popups/PopupTypes.h"
#include "social/SocialTypes.h"
#include "ui/UiTypes.h"

namespace hub_testing {

namespace {

// Creates the folders first, because an output stream does not create them. The content is plain
// text, so these files only serve tests that do not decode them.
void Touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "test";
}

// Made once per test process, removed when it ends.
struct TemporaryFolder {
    std::filesystem::path path;
    ~TemporaryFolder() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor at process exit could not survive.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& TestResources() {
    // Built on the first call and destroyed at exit, which deletes the folder. Removing it deletes
    // the links themselves, not the source folders they point to.
    static const TemporaryFolder root{[] {
        // The process id keeps test processes running side by side apart. A leftover folder with
        // the same id is removed first, since creating a link fails where the name already exists.
        auto folder = std::filesystem::temp_directory_path() / ("hub_tests_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::filesystem::path builtIn = std::filesystem::path(CLIENT_SOURCE_DIR) / "resources";
        for (const char* shared : {"Popups", "UI", "EmbeddedResources"}) {
            std::filesystem::create_directory_symlink(builtIn / shared, folder / shared);
        }
        std::filesystem::create_symlink(builtIn / "GlobalData.json", folder / "GlobalData.json");
        for (const char* sound : {"click", "ui_fail", "ui_reward_get", "ui_level_up", "ui_rank_up", "ui_rank_down", "bgm_lobby", "bgm_game"}) {
            // Sounds and Images are real folders, not links, so tests can add files without
            // touching the source tree.
            Touch(folder / "Sounds" / (std::string(sound) + ".wav"));
        }
        for (const char* medal : {"1", "7", "100"}) Touch(folder / "Images" / "Medals" / (std::string(medal) + ".png"));
        return folder;
    }()};
    return root.path;
}

HubTest::HubTest()
    : preferencesFile_([] {
          // Members are built in declaration order, so this runs after engine_ but before the hub
          // and the scene objects, which may need the root and the types.
          engine::Resources::SetRoot(TestResources());
          engine::RegisterWidgetTypes();
          RegisterSceneComponentTypes();
          RegisterUiTypes();
          RegisterPopupTypes();
          RegisterSocialTypes();
          // Registered under the class name that Show() also writes into its template, so the two
          // must stay the same.
          engine::ComponentTypes::Get().Register<TestPopup>(UIPopup::ClassName<TestPopup>());
          engine::ComponentTypes::Get().Register<OtherPopup>(UIPopup::ClassName<OtherPopup>());
          return TestResources() / ("preferences_" + std::to_string(::getpid()) + ".json");
      }()),
      hub_(GameManager::Get()),
      sceneObject_(engine::SceneObject::Create("Scene")),
      layer_(engine::SceneObject::Create("Popups", &sceneObject_)),
      scene_(sceneObject_.AddComponent<Scene_Base>()) {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    // The plain pointer is taken before ownership moves on, and is valid only as long as audio_
    // keeps the backend.
    sounds_ = backend.get();
    audio_ = std::make_unique<engine::Audio>(std::move(backend));
    // Tests of one process share this file name; without the removal, options saved by one would
    // show up in the next.
    std::filesystem::remove(preferencesFile_);
    engine::Preferences::Get().Open(preferencesFile_);
    scene_.trPopup = &layer_;
    auto analytics = std::make_unique<RecordingAnalytics>();
    analytics_ = analytics.get();
    PlatformManager::SetAnalytics(std::move(analytics));
}

// Runs before the members are destroyed, so nothing that happens while the scene and engine go
// down reaches the recorder.
HubTest::~HubTest() { PlatformManager::SetAnalytics(nullptr); }

std::vector<std::string> HubTest::Analytics() const {
    std::vector<std::string> events;
    for (const RecordingAnalytics::Event& event : analytics_->events) {
        std::string entry = event.name;
        for (const AnalyticsService::Parameter& parameter : event.parameters) {
            // Expects text parameters; one of another type makes std::get throw. A popup event
            // becomes "Popup_Added:hub_testing::TestPopup".
            entry += ":" + std::get<std::string>(parameter.value);
        }
        events.push_back(entry);
    }
    return events;
}

void HubTest::Frame(int count) {
    // Sixty steps make a second, so Frame(30) moves time on by half a second.
    for (int i = 0; i < count; ++i) engine_.Step(1.0f / 60);
}

std::vector<std::string> HubTest::LayerOrder() const {
    std::vector<std::string> names;
    for (const engine::SceneObject* child : layer_.Children()) {
        // Destroyed objects can remain among the children until a frame has run, so they are left
        // out.
        if (!child->IsDestroyed()) names.push_back(child->Name());
    }
    return names;
}

}  // namespace hub_testing
