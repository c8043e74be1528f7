/*
 * Checks two developer tools by stepping the engine in half-second frames: a camera flown by
 * simulated keys and mouse, and a renderer that turns the navigation mesh into line segments. A
 * test sets up input, mesh or development flag, runs a frame and reads the result back from the
 * object's components.
 */
#include <gtest/gtest.h>

#include "app/components/FlyCamera.h"
#include "app/components/NavMeshRenderer.h"
#include "app/core/Constants.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/LineRenderer.h"
#include "engine/NavMesh.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace {

constexpr float kFrame = 0.5f;

class DevToolsTest : public ::testing::Test {
protected:
    // The mesh is global, so it is emptied for the next test.
    ~DevToolsTest() override { engine::NavMesh::Set({}); }

    void Frame() { engine_.Step(kFrame); }

    engine::Engine engine_;
    engine::SceneObject& object_ = engine::SceneObject::Create("Tool");
};

TEST_F(DevToolsTest, FlyCameraMovesAlongItsAxesAndShiftGoesFast) {
    FlyCamera& camera = object_.AddComponent<FlyCamera>();
    camera.rotationX = 0;
    camera.rotationY = 0;  // right is +x, forward +z, up +y
    // Runs with both angles at zero before start is read, so the later offsets come from the keys
    // and the wheel alone.
    Frame();
    engine::Input& input = engine::Input::Get();
    const engine::Vec3 start = object_.Transform().Position();
    const auto moved = [&] { return object_.Transform().Position() - start; };

    input.PressKey(engine::Key::D);
    Frame();
    EXPECT_NEAR(moved().x, 10 * kFrame, 1e-4);
    input.PressKey(engine::Key::Shift);
    input.ReleaseKey(engine::Key::D);
    input.PressKey(engine::Key::PageUp);
    Frame();
    EXPECT_NEAR(moved().x, 10 * kFrame, 1e-4);
    EXPECT_NEAR(moved().y, 100 * kFrame, 1e-4);
    input.ReleaseKey(engine::Key::PageUp);
    input.ScrollWheel(2);
    Frame();
    // A scroll of 2 gives 100 units; unlike the key movement, this distance has no frame time in
    // it.
    EXPECT_NEAR(moved().z, 2 * 50, 1e-3);
    input.ReleaseKey(engine::Key::Shift);
}

TEST_F(DevToolsTest, FlyCameraLooksOnlyWhileTheRightButtonIsHeldAndFreesTheCursorWhenDisabled) {
    FlyCamera& camera = object_.AddComponent<FlyCamera>();
    engine::Input& input = engine::Input::Get();
    input.MoveMouse({4, 0});
    Frame();
    EXPECT_FLOAT_EQ(camera.rotationX, 80);

    input.SetMouseButton(engine::MouseButton::Right, true);
    // Two units sideways turn rotationX by 2 * 90 * 0.5 = 90, from 80 to 170, while 1000 upwards
    // is far past the limit of 90.
    input.MoveMouse({2, 1000});
    Frame();
    EXPECT_TRUE(camera.looking);
    EXPECT_TRUE(input.CursorLocked());
    EXPECT_FLOAT_EQ(camera.rotationX, 80 + 2 * 90 * kFrame);
    EXPECT_FLOAT_EQ(camera.rotationY, 90);  // the tilt stops straight up

    camera.SetEnabled(false);
    EXPECT_FALSE(camera.looking);
    EXPECT_FALSE(input.CursorLocked());
    input.SetMouseButton(engine::MouseButton::Right, false);
}

TEST_F(DevToolsTest, NavMeshRendererOutlinesEachTriangleAndSkipsOnesNamingNoVertex) {
    Constants::SetDevelopmentRun(true);
    // The ten indices read as triangles 0-1-2, 1-3-2 and 0-9-1 with a lone 3 left over. Vertex 9
    // does not exist and the leftover makes no triangle, so two outlines of three edges remain.
    // Segment 3 starts the second one at vertex 1 and segment 5 closes it there.
    engine::NavMesh::Set({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2, 0, 9, 1, 3}});
    object_.AddComponent<NavMeshRenderer>();
    Frame();
    const engine::LineRenderer* lines = object_.GetComponent<engine::LineRenderer>();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->Enabled());
    ASSERT_EQ(lines->segments.size(), 6u);
    EXPECT_EQ(lines->segments[3].first, (engine::Vec3{1, 0, 0}));
    EXPECT_EQ(lines->segments[5].second, (engine::Vec3{1, 0, 0}));
}

TEST_F(DevToolsTest, NavMeshRendererDrawsNothingInAReleaseRun) {
    Constants::SetDevelopmentRun(false);
    engine::NavMesh::Set({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}});
    object_.AddComponent<NavMeshRenderer>();
    Frame();
    EXPECT_FALSE(object_.GetComponent<engine::LineRenderer>()->Enabled());
}

}  // namespace
