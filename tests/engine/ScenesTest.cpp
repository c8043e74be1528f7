/*
 * Registers two scene builders and checks when the scene manager runs them, what it destroys and
 * what it reports. A request waits until a frame ends, so the cases alternate requests with calls
 * to Frame. Builders, their Recorder components and the Loaded signal write to one journal, which
 * makes the order across them comparable. The later cases add scenes beside the active one, unload
 * them and replace requests that are still pending.
 */
#include "engine/Scenes.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/FindComponent.h"
#include "engine/Log.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Recorder;
using Journal = std::vector<std::string>;

class ScenesTest : public EngineTest {
protected:
    void SetUp() override {
        for (const char* name : {"Login", "Lobby"}) {
            // The builder runs long after this loop has ended. Copying `name` is enough, because
            // it points to a string literal.
            Scenes::Get().Register(name, [this, name] {
                journal_.push_back(std::string("build ") + name);
                SceneObject::Create(name).AddComponent<Recorder>(journal_, name);
            });
        }
        Scenes::Get().Loaded.Connect([this](const std::string& name) { journal_.push_back("loaded " + name); });
    }
};

TEST_F(ScenesTest, LoadingReplacesTheSceneAtTheEndOfTheFrameAndKeepsFlaggedObjects) {
    ASSERT_TRUE(Scenes::Get().Load("Login"));
    // Load has accepted the request, but nothing is built until the frame ends.
    EXPECT_EQ(Scenes::Get().ActiveName(), "");
    Frame();
    EXPECT_EQ(Scenes::Get().ActiveName(), "Login");
    SceneObject& survivor = SceneObject::Create("Loader");
    survivor.KeepAcrossLoads();
    SceneObject& child = SceneObject::Create("Child", &survivor);
    child.KeepAcrossLoads();  // the root's flag counts
    // Lets Login have its first frame before the journal is cleared, so that its start does not
    // appear in the sequence checked below.
    Frame();
    journal_.clear();

    Scenes::Get().Load("Lobby");
    Frame();
    // The old scene goes before the new one is built; the new one starts on its first frame.
    EXPECT_EQ(journal_, (Journal{"Login:update", "Login:late", "Login:disable", "Login:destroy", "build Lobby",
                                 "Lobby:create", "Lobby:enable", "loaded Lobby"}));
    journal_.clear();
    Frame();
    EXPECT_EQ(journal_.front(), "Lobby:start");
    std::vector<std::string> roots;
    for (SceneObject* root : engine_.RootObjects()) roots.push_back(root->Name());
    // Login is gone, and the kept root stands before the newly built one.
    EXPECT_EQ(roots, (std::vector<std::string>{"Loader", "Lobby"}));
}

TEST_F(ScenesTest, AnAsynchronousLoadReportsProgressOverFramesToAKeptRoutine) {
    Scenes::Get().Load("Login");
    Frame();
    SceneObject& loader = SceneObject::Create("Loader");
    loader.KeepAcrossLoads();
    // An empty component, needed because a routine is started on a component. Its object is kept
    // across loads, so the routine outlives the scene change it waits for.
    struct Host : Component {};
    std::vector<float> progress;
    bool finished = false;
    // The references are parameters, not captures. Captures live in the lambda object, a temporary
    // that is gone once this statement ends, while the suspended routine still needs them.
    loader.AddComponent<Host>().StartRoutine([](std::vector<float>& progress, bool& finished) -> Routine {
        auto operation = Scenes::Get().LoadAsync("Lobby");
        while (!operation->IsDone()) {
            progress.push_back(operation->Progress());
            co_await WaitFrames{1};
        }
        // When the operation reports done, the new scene is already the active one.
        finished = Scenes::Get().ActiveName() == "Lobby";
    }(progress, finished));

    // Three readings and the final check make four passes in three frames, so the first pass runs
    // inside StartRoutine.
    Frame(3);
    EXPECT_EQ(progress, (std::vector<float>{0, 0, 0.5f}));  // asked for, prepared at the end of a frame, changed at the next
    EXPECT_TRUE(finished);
}

TEST_F(ScenesTest, ALaterRequestReplacesAPendingOneAndFinishesItsOperation) {
    auto first = Scenes::Get().LoadAsync("Login");
    // Both requests fall in the same frame, so Login is replaced before its builder could run.
    ASSERT_TRUE(Scenes::Get().Load("Lobby"));
    EXPECT_TRUE(Scenes::Get().IsLoading());
    Frame();
    EXPECT_EQ(Scenes::Get().ActiveName(), "Lobby");
    // The dropped operation still finishes. A routine waiting on it would otherwise loop for good.
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "build Login"), 0);
    EXPECT_FALSE(Scenes::Get().IsLoading());
}

TEST_F(ScenesTest, AnUnknownSceneIsLoggedAndChangesNothing) {
    LogCapture log;
    EXPECT_FALSE(Scenes::Get().Load("Nowhere"));
    // The asynchronous form signals refusal with null, so a caller has to test the operation
    // before using it.
    EXPECT_EQ(Scenes::Get().LoadAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scenes: no scene is named 'Nowhere'"));
    EXPECT_FALSE(Scenes::Get().IsLoading());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class Marker : public Component {};

TEST_F(ScenesTest, AnAdditiveSceneLoadsBesideTheFirstAndUnloadsAlone) {
    std::vector<std::string> unloaded;
    Scenes::Get().Unloaded.Connect([&](const std::string& name) { unloaded.push_back(name); });
    Scenes::Get().Load("Login");
    Frame();
    SceneObject& later = SceneObject::Create("Made later");  // belongs to the active scene
    Scenes::Get().Load("Lobby", Scenes::Mode::Additive);
    Frame();
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(Scenes::Get().ActiveName(), "Login");
    EXPECT_EQ(Scenes::Get().LoadedNames(), (std::vector<std::string>{"Login", "Lobby"}));
    // The roots are Login, Made later and Lobby.
    EXPECT_EQ(engine_.RootObjects().size(), 3u);
    later.AddComponent<Marker>();
    EXPECT_EQ(FindComponentOfType<Marker>(), later.GetComponent<Marker>());
    // One Recorder from each of the two scenes: the search covers both.
    EXPECT_EQ(FindComponentsOfType<Recorder>().size(), 2u);

    const auto unload = Scenes::Get().UnloadAsync("Lobby");
    ASSERT_NE(unload, nullptr);
    Frame();
    EXPECT_FALSE(unload->IsDone());  // a frame later
    Frame();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(Scenes::Get().LoadedNames(), (std::vector<std::string>{"Login"}));
    std::vector<std::string> roots;
    for (SceneObject* root : engine_.RootObjects()) roots.push_back(root->Name());
    // Made later stays because it was created while Login was active, before Lobby was loaded.
    EXPECT_EQ(roots, (std::vector<std::string>{"Login", "Made later"}));
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Lobby"}));

    LogCapture log;
    EXPECT_EQ(Scenes::Get().UnloadAsync("Login"), nullptr);  // the only scene
    EXPECT_EQ(Scenes::Get().UnloadAsync("Lobby"), nullptr);  // not loaded
    // One line for each refusal.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(ScenesTest, ALoadOnItsOwnDropsAdditiveScenesAndPendingRequests) {
    Scenes::Get().Load("Login");
    Frame();
    Scenes::Get().Load("Lobby", Scenes::Mode::Additive);
    Frame();
    const auto additive = Scenes::Get().LoadAsync("Lobby", Scenes::Mode::Additive);
    // Login is already loaded, yet it is built afresh: the old Login and Lobby go, the waiting
    // additive request is dropped, and one root remains.
    Scenes::Get().Load("Login");
    Frame();
    EXPECT_TRUE(additive->IsDone());  // finished with the load that replaced it
    EXPECT_EQ(Scenes::Get().LoadedNames(), (std::vector<std::string>{"Login"}));
    EXPECT_EQ(engine_.RootObjects().size(), 1u);
}

}  // namespace
}  // namespace engine
