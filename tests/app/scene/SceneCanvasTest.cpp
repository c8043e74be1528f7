/*
 * Checks that creating a scene component turns a world-space canvas on the same object into a
 * screen overlay and leaves a camera canvas alone.
 */
#include "SceneTestSupport.h"
#include "engine/widgets/Canvas.h"

namespace scene_test {
namespace {

using SceneCanvasTest = SceneTest;

TEST_F(SceneCanvasTest, AWorldSpaceSceneCanvasBecomesAnOverlayWhenTheSceneIsCreated) {
    using Mode = engine::Canvas::RenderMode;
    for (const Mode mode : {Mode::WorldSpace, Mode::ScreenSpaceCamera}) {
        engine::SceneObject& root = engine::SceneObject::Create("Scene_Lobby");
        engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
        canvas.renderMode = mode;
        // The canvas must already be there: the mode changes while this component is added, before
        // any frame.
        root.AddComponent<TestScene>();
        EXPECT_EQ(canvas.renderMode, mode == Mode::WorldSpace ? Mode::ScreenSpaceOverlay : mode);
        root.Destroy();
        engine_.Step(1.0f / 60);
    }
}

}  // namespace
}  // namespace scene_test
