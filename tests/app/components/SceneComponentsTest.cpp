/*
 * Tests small scene components against a running engine: timed deactivation and destruction,
 * fades, lighting, scene changes and the shared GlobalData object. The fixture points the engine
 * at the project's resources, registers the component types and two tiny scenes, loads the first
 * and steps a frame, so its tests start inside Scene_A. They then add components, step time by
 * hand and read back fields and scene state.
 */
#include <gtest/gtest.h>

#include "app/components/DayNightCycle.h"
#include "app/components/DeactiveInTime.h"
#include "app/components/DestroyInTime.h"
#include "app/components/DestroyTest.h"
#include "app/components/FadeComponent.h"
#include "app/components/GlobalData.h"
#include "app/components/LightSetting.h"
#include "app/components/NextScene.h"
#include "app/components/RenderSettings.h"
#include "app/components/SceneComponentTypes.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"

namespace {

class SceneComponentsTest : public ::testing::Test {
protected:
    SceneComponentsTest() {
        engine::Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
        RegisterSceneComponentTypes();
        for (const char* name : {"Scene_A", "Scene_B"}) {
            // The callback copies only a pointer, which stays valid because it points at a string
            // literal.
            engine::Scenes::Get().Register(name, [name] { engine::SceneObject::Create(name); });
        }
        engine::Scenes::Get().Load("Scene_A");
        Frame();
    }

    void Frame(float seconds = 1.0f / 60) { engine_.Step(seconds); }

    engine::Engine engine_;
};

// Runs without the fixture, so no engine exists and Get answers null instead of building the
// object.
TEST(GlobalDataTest, NothingIsMadeWhileNoEngineRuns) {
    EXPECT_EQ(GlobalData::Get(), nullptr);
}

TEST_F(SceneComponentsTest, GlobalDataComesFromItsTemplateOnceAndAnswersOutOfRangeGradesWithNothing) {
    GlobalData* data = GlobalData::Get();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->spriteCoin.name, "Images/Icons/Coin");
    EXPECT_EQ(data->matGrayscale, "Materials/Grayscale");
    // Valid grades run from 0 to 5; 6 and -1 lie just outside and give an empty sprite and an
    // all-zero colour.
    const int grades = static_cast<int>(data->spriteGrades.size());
    EXPECT_EQ(grades, 6);
    EXPECT_EQ(data->GetGradeSprite(1).name, "Images/Grades/Rare");
    EXPECT_FALSE(data->GetGradeSprite(-1));
    EXPECT_FALSE(data->GetGradeSprite(grades));
    EXPECT_EQ(data->GetGradeColor(0), (engine::Color{0.78f, 0.78f, 0.78f, 1}));
    EXPECT_EQ(data->GetGradeColor(grades), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(data->GetGradeColor(-1), (engine::Color{0, 0, 0, 0}));

    engine::Scenes::Get().Load("Scene_B");
    Frame();
    // The same pointer after the change shows that the object outlived Scene_A; the count below
    // shows that no second copy was made.
    EXPECT_EQ(GlobalData::Get(), data);
    std::size_t instances = 0;
    for (engine::SceneObject* root : engine_.RootObjects()) instances += root->Name() == "GlobalData" ? 1 : 0;
    EXPECT_EQ(instances, 1u);
}

TEST_F(SceneComponentsTest, DeactiveInTimeCountsAFullLifetimeFromEachActivation) {
    engine::SceneObject& object = engine::SceneObject::Create("Effect");
    object.AddComponent<DeactiveInTime>().lifetime = 1;
    Frame(0.5f);
    object.SetActive(false);
    object.SetActive(true);
    Frame(0.6f);  // 1.1 s since creation, 0.6 s since the re-enable
    EXPECT_TRUE(object.ActiveSelf());
    Frame(0.5f);
    EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(SceneComponentsTest, DestroyInTimeDestroysItsObjectEvenWhenItWasDeactivated) {
    engine::SceneObject& object = engine::SceneObject::Create("Effect");
    object.AddComponent<DestroyInTime>().lifetime = 1;
    const engine::Handle<engine::SceneObject> handle(object);
    object.SetActive(false);
    Frame(0.5f);
    EXPECT_TRUE(handle);
    // Time went on counting while the object was inactive: 0.5 + 0.6 s is past the lifetime of 1.
    // The next frame leaves room for the removal.
    Frame(0.6f);
    Frame();
    EXPECT_FALSE(handle);
}

TEST_F(SceneComponentsTest, TheFadeShowsItsPictureOnlyAboveAHundredthAndOnlyWithAPicture) {
    engine::SceneObject& object = engine::SceneObject::Create("Fade");
    FadeComponent& fade = object.AddComponent<FadeComponent>();
    fade.Alpha = 0.5f;
    Frame();  // the first frame takes Alpha as the target
    EXPECT_EQ(fade.alphaTarget, 0.5f);
    EXPECT_FALSE(fade.IsBackgroundShown());  // no picture

    fade.BG = {"Images/Black"};
    // Start and target are equal, so easing plays no part and only the threshold is tested: 0.01
    // itself is still hidden, 0.02 is shown.
    fade.Fade(0.01f, 0.01f);
    Frame();
    EXPECT_FALSE(fade.IsBackgroundShown());
    fade.Fade(0.02f, 0.02f);
    Frame();
    EXPECT_TRUE(fade.IsBackgroundShown());

    // A frame of 0.25 s at speed 2 covers half of the way from 0 to 1, giving 0.5; ten seconds
    // would give a factor of 20, which is held at 1.
    fade.Fade(0, 1, 2);  // eases by 2 x the frame's duration of the way
    Frame(0.25f);
    EXPECT_FLOAT_EQ(fade.Alpha, 0.5f);
    Frame(10);  // the factor is clamped: no overshoot
    EXPECT_FLOAT_EQ(fade.Alpha, 1);
}

TEST_F(SceneComponentsTest, TheLoadingPictureShowsWhileASceneLoads) {
    engine::SceneObject& object = engine::SceneObject::Create("Fade");
    // The object must outlive the switch to Scene_B, or fade would be a dangling reference below.
    object.KeepAcrossLoads();
    FadeComponent& fade = object.AddComponent<FadeComponent>();
    fade.BG = {"Images/Black"};
    fade.LoadingBG = {"Images/Loading"};
    Frame();
    EXPECT_FALSE(fade.IsLoadingBackgroundShown());
    engine::Scenes::Get().LoadAsync("Scene_B");
    Frame();
    EXPECT_TRUE(fade.IsLoadingBackgroundShown());
    EXPECT_FALSE(fade.IsBackgroundShown());
    // Capped at five frames, so a load that does not end fails the test instead of hanging it. The
    // frame after the loop lets the component notice the end.
    for (int i = 0; i < 5 && engine::Scenes::Get().IsLoading(); ++i) Frame();
    Frame();
    EXPECT_FALSE(fade.IsLoadingBackgroundShown());
}

TEST_F(SceneComponentsTest, TheSkyFallsBackToTheBuiltInMaterialAndTheLightsFollowTheirSetting) {
    engine::SceneObject& object = engine::SceneObject::Create("Sky");
    DayNightCycle& cycle = object.AddComponent<DayNightCycle>();
    // Read without a frame in between: the fallback and the ambient colour are set as soon as the
    // component is added.
    EXPECT_EQ(RenderSettings::skybox, "DefaultSkybox");
    EXPECT_EQ(RenderSettings::ambientLight, cycle.ambientColor);

    Light& sun = engine::SceneObject::Create("Sun").AddComponent<Light>();
    LightSetting& setting = object.AddComponent<LightSetting>();
    setting.DirectionLight = sun;
    setting.LightColor = {1, 0.9f, 0.8f, 1};
    setting.AmbientColor = {0.1f, 0.1f, 0.2f, 1};
    Frame();
    EXPECT_EQ(sun.color, setting.LightColor);
    EXPECT_EQ(RenderSettings::ambientLight, setting.AmbientColor);
}

TEST_F(SceneComponentsTest, NextSceneLoadsItsSceneAndDestroyTestKeepsItsObject) {
    engine::SceneObject::Create("Next").AddComponent<NextScene>().SceneName = "Scene_B";
    engine::SceneObject& kept = engine::SceneObject::Create("Kept");
    kept.AddComponent<DestroyTest>();
    Frame();
    Frame();
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_B");
    // The object was created in Scene_A and can still be read here only because it was carried
    // over.
    EXPECT_TRUE(kept.IsKeptAcrossLoads());
}

}  // namespace
