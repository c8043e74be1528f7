/*
 * Checks the screen's safe area, the parsing of insets from text, and the conversions between
 * screen, world and rectangle coordinates. The cases that need a screen or objects create an
 * Engine of their own, which has to exist before the first object is made. The expected figures
 * rest on a screen of 720 by 1280 points with its origin at the lower left.
 */
#include "engine/Screen.h"

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {
namespace {

TEST(ScreenTest, SafeAreaIsTheScreenLessItsInsets) {
    Engine engine;
    Screen::SetSafeAreaInsets({10, 20, 30, 40});
    // The insets run left, bottom, right, top: 720 - 10 - 30 = 680 wide and 1280 - 20 - 40 = 1220
    // tall.
    EXPECT_EQ(Screen::SafeArea(), (Rect{{10, 20}, {680, 1220}}));
    // Insets wider than the screen leave an empty area, never a negative one.
    Screen::SetSafeAreaInsets({500, 0, 500, 0});
    // 720 - 500 - 500 would be -280, which is held at 0.
    EXPECT_EQ(Screen::SafeArea().size.x, 0);
    Screen::SetSafeAreaInsets({});
    EXPECT_EQ(Screen::SafeArea(), (Rect{{0, 0}, {720, 1280}}));
}

TEST(ScreenTest, InsetsParseFromFourNonNegativeNumbers) {
    EXPECT_EQ(Screen::ParseInsets("0,34,0,44"), (ScreenInsets{0, 34, 0, 44}));
    EXPECT_EQ(Screen::ParseInsets("1.5,2,3,4"), (ScreenInsets{1.5f, 2, 3, 4}));
    // Besides wrong counts, text and separators, the list has `nan`, which is not less than zero
    // and would pass a plain test for negative numbers.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,3,x", "-1,0,0,0", "1;2;3;4", "nan,0,0,0"}) {
        EXPECT_FALSE(Screen::ParseInsets(bad)) << bad;
    }
}

TEST(ScreenTest, TheCameraMapsWorldUnitsAroundTheScreenCentre) {
    Engine engine;
    SceneObject& eye = SceneObject::Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();
    // The size is half the visible height, so 12.8 units fill 1280 points.
    camera.orthographicSize = 6.4f;  // 100 points a unit on a 1280-point screen
    const Vec2 centre = eye.Transform().Position().xy();
    EXPECT_EQ(WorldToScreenPoint(&camera, centre), (Vec2{360, 640}));
    // One unit right is 360 + 100 = 460, and two units down is 640 - 200 = 440.
    const Vec2 right = WorldToScreenPoint(&camera, centre + Vec2{1, -2});
    EXPECT_NEAR(right.x, 460, 1e-3);
    EXPECT_NEAR(right.y, 440, 1e-3);
    const Vec2 back = ScreenToWorldPoint(&camera, right);
    EXPECT_NEAR(back.x, centre.x + 1, 1e-3);
    EXPECT_EQ(Camera::Main(), &camera);
}

TEST(ScreenTest, ScreenPointsConvertToARectanglesOwnSpace) {
    Engine engine;
    SceneObject& panel = SceneObject::Create("Panel");
    panel.Transform().SetSizeDelta({100, 50});
    panel.Transform().SetAnchoredPosition({10, 0});
    panel.Transform().SetRotation(90);
    // The panel's centre is at (370, 640), so the point lies 20 above it. Turning that back by 90
    // degrees puts it 20 along the panel's own x axis.
    const Vec2 local = ScreenPointToLocalPoint(panel.Transform(), {370, 660});
    EXPECT_NEAR(local.x, 20, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    const Vec2 screen = LocalPointToScreenPoint(panel.Transform(), local);
    EXPECT_NEAR(screen.y, 660, 1e-3);
    // Rotated a quarter turn, the panel is 50 wide and 100 tall on the screen.
    EXPECT_TRUE(RectangleContainsScreenPoint(panel.Transform(), {370, 685}));
    // The turned panel covers x from 345 to 395 and y from 590 to 690. Without the rotation both
    // answers would be reversed.
    EXPECT_FALSE(RectangleContainsScreenPoint(panel.Transform(), {400, 640}));
}

}  // namespace
}  // namespace engine
