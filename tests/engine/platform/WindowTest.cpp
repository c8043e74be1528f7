/*
 * Opens windows on SDL's dummy driver and checks two things: how events travel through PumpEvents,
 * and how points map to the screen. One further test names a driver that does not exist and
 * expects Open to give no window.
 */
#include "engine/platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine::platform {
namespace {

// SDL's dummy video driver makes windows without a display.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

TEST_F(WindowTest, PassesOnEventsItDoesNotHandleAndStopsOnQuit) {
    auto window = Window::Open(WindowOptions{});
    ASSERT_TRUE(window);
    int seen = 0;
    // Counts a single event type, so events SDL queues for the window itself cannot disturb the
    // total.
    window->SetEventHandler([&](const SDL_Event& event) { seen += event.type == SDL_USEREVENT ? 1 : 0; });
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    EXPECT_TRUE(window->PumpEvents());
    EXPECT_EQ(seen, 1);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    EXPECT_FALSE(window->PumpEvents());
    EXPECT_EQ(seen, 1);
}

TEST_F(WindowTest, MapsWindowPointsToTheScreenWithYUp) {
    auto window = Window::Open(WindowOptions{.width = 450, .height = 800});
    ASSERT_TRUE(window);
    const auto corner = window->WindowToScreen({0, 0});
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->x, 0, 1);
    EXPECT_NEAR(corner->y, 1280, 1);
    const auto middle = window->NormalisedToScreen({0.5f, 0.25f});
    ASSERT_TRUE(middle);
    // The expected values imply a 720 by 1280 screen: 0.5 * 720 = 360, and a quarter of the way
    // down is 1280 - 320 = 960.
    EXPECT_NEAR(middle->x, 360, 2);
    EXPECT_NEAR(middle->y, 960, 2);
    EXPECT_EQ(window->LogicalToScreen({10, 20}), (Vec2{10, 1260}));
}

TEST(WindowFallbackTest, NoDisplayGivesNoWindow) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Window::Open(WindowOptions{}));
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace engine::platform
