#include <gtest/gtest.h>

#include <cstdlib>

#include "MatchSceneFixture.h"
#include "battle/Cell_Enemy.h"
#include "battle/Scene_Game.h"
#include "data/ResourceMap.h"
#include "engine/Time.h"
#include "engine/platform/Offscreen.h"

namespace battle_test {
namespace {

// The scripted match in the match scene, with the device clock on the
// match's clock, so that the edge server's time and the client's agree as
// they do in a development run.
class MonstersInMatchTest : public MatchSceneTest {
protected:
    MonstersInMatchTest() {
        engine::Time::SetWallClock([this] { return now_.load(); });
    }
    ~MonstersInMatchTest() override { engine::Time::SetWallClock({}); }

    // The view stands on its board's path at the distance it shows.
    static void ExpectOnPath(const Scene_Game& scene, const Cell_Enemy& view, int localDeckID) {
        float dir = 1;
        const engine::Vec2 point = scene.resMap->GetPointWithDistance(localDeckID, view.localDistance(), dir, {0, 0}, true);
        const engine::Vec3 at = view.Transform().LocalPosition();
        EXPECT_NEAR(at.x, point.x, 1e-3) << localDeckID;
        EXPECT_NEAR(at.y, point.y, 1e-3) << localDeckID;
    }
};

TEST_F(MonstersInMatchTest, TheScriptedMonstersWalkTheirBoardsPathsAndFadeWhenShot) {
    Scene_Game* scene = JoinMatch();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->resMap, nullptr);
    ASSERT_TRUE(StepUntil([&] { return scene->GetUnit(5001) != nullptr && scene->GetUnit(5101) != nullptr; }));
    const engine::Handle<Cell_Enemy> mine(scene->GetUnit(5001));
    const engine::Handle<Cell_Enemy> theirs(scene->GetUnit(5101));
    EXPECT_NEAR(mine->localDistance(), 0, 1e-3);

    // The moves say 200 every half second; the view follows between them.
    float last = 0;
    int forward = 0;
    ASSERT_TRUE(StepUntil([&] {
        if (!mine) return true;
        forward += mine->localDistance() > last ? 1 : 0;
        last = mine->localDistance();
        return last > 1000;
    }));
    ASSERT_TRUE(mine);
    EXPECT_GT(forward, 10);  // it glides, frame after frame
    EXPECT_NEAR(mine->localDistance(), mine->serverDistance(), 400);
    ExpectOnPath(*scene, *mine, 1);
    ExpectOnPath(*scene, *theirs, 2);
    if (const char* shot = std::getenv("MONSTERS_SCREENSHOT")) engine::platform::SaveScreenshot(engine_, shot);

    // Shot, hit and gone dead: out of the table at once, on screen for its fade.
    ASSERT_TRUE(StepUntil([&] { return scene->GetUnit(5001) == nullptr; }));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->dying());
    EXPECT_EQ(mine->tunit().hp, 0);
    ASSERT_TRUE(StepUntil([&] { return !mine; }, 40));  // 1 s of 0.05 s frames, and a little more
}

}  // namespace
}  // namespace battle_test
