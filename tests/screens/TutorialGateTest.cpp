/*
 * Pins down when the lobby tutorial applies, which level a player is at and how progress is
 * stored, without running a lesson. SignIn feeds a made-up login result into GameManager, and the
 * static methods of Tutorial_Lobby then answer from that player's rank points and first
 * co-operative achievement. Player and analytics are shared by the whole process, so the fixture
 * installs a recording analytics before a test and destroys the player after it.
 */
#include <gtest/gtest.h>

#include "../app/scene/SceneTestSupport.h"
#include "screens/Tutorial_Lobby.h"
#include "state/MyPlayer.h"

namespace {

struct Player {
    int rankPoints;
    // The state of achievement 4033; none: the player has no such achievement.
    std::optional<int> firstCoopState;
};

class TutorialGateTest : public scene_test::SceneTest {
protected:
    TutorialGateTest() { PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>()); }
    ~TutorialGateTest() override { GameManager::Get().DestroyMyPlayer(); }

    // May be called again while a player is signed in: the table test does so and expects the
    // answers to follow the newest player. Without a firstCoopState the achievement is left out
    // altogether, which is a different input from state 0.
    void SignIn(const Player& player) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->rankEXP = player.rankPoints;
        if (player.firstCoopState) {
            TAchievement achievement;
            achievement.id = Tutorial_Lobby::kFirstCoopAchievementID;
            achievement.state = *player.firstCoopState;
            lr.achievements.push_back(std::move(achievement));
        }
        GameManager::Get().HandleLoginResult(std::move(lr));
    }
};

TEST_F(TutorialGateTest, TheLevelFollowsTheExactRankPointsThenTheFirstCoopReward) {
    struct Case {
        Player player;
        int level;
        bool available;
    };
    // In these rows the early levels match exact points, not ranges: 49, 50 and 51 give 5, 3 and
    // 5. State 101 turns level 5 into -1. Availability follows the points alone, so {49, 101} is
    // available at level -1.
    const Case cases[] = {
        {{0, std::nullopt}, 1, true},   {{50, 0}, 3, true},     {{99, 101}, 4, true},
        {{49, 100}, 5, true},           {{51, 0}, 5, true},     {{98, std::nullopt}, 5, true},
        {{49, 101}, -1, true},          {{100, 100}, 5, false}, {{100, std::nullopt}, 5, false},
        {{100, 101}, -1, false},        {{5000, 101}, -1, false},
    };
    for (const Case& c : cases) {
        SignIn(c.player);
        const std::string label = std::to_string(c.player.rankPoints) + "/" +
                                  (c.player.firstCoopState ? std::to_string(*c.player.firstCoopState) : "none");
        EXPECT_EQ(Tutorial_Lobby::GetTutorialLevel(), c.level) << label;
        EXPECT_EQ(Tutorial_Lobby::IsAvailable(), c.available) << label;
    }
}

TEST_F(TutorialGateTest, WithoutAPlayerNothingIsGuided) {
    GameManager::Get().DestroyMyPlayer();
    EXPECT_FALSE(Tutorial_Lobby::IsAvailable());
    EXPECT_EQ(Tutorial_Lobby::GetTutorialLevel(), -1);
    EXPECT_EQ(Tutorial_Lobby::Get(), nullptr);
}

TEST_F(TutorialGateTest, ProgressIsKeptPerLevelAndReportedAsLevelTimesAThousandPlusStep) {
    // Nothing is saved yet, so step 1 is the default, and saving level 5 must not disturb it.
    EXPECT_EQ(Tutorial_Lobby::LoadTutorial(3), 1);
    Tutorial_Lobby::SaveTutorial(5, 2);
    EXPECT_EQ(Tutorial_Lobby::LoadTutorial(5), 2);
    EXPECT_EQ(Tutorial_Lobby::LoadTutorial(3), 1);
    EXPECT_EQ(engine::Preferences::Get().GetInt("Tutorial_Lobby_5"), 2);
    ASSERT_FALSE(Analytics().events.empty());
    const RecordingAnalytics::Event& event = Analytics().events.back();
    EXPECT_EQ(event.name, "Tutorial");
    // The platform layer hands decimal texts on as numbers.
    EXPECT_EQ(event.parameters, (std::vector<AnalyticsService::Parameter>{{"level", std::int64_t{5002}}}));
}

TEST_F(TutorialGateTest, TheLobbysTutorialIsFoundInTheLoadedSceneOnly) {
    engine::Scenes::Get().Register("Scene_Lobby", [] {
        engine::SceneObject& root = engine::SceneObject::Create("Scene_Lobby");
        root.AddComponent<scene_test::TestScene>();
        engine::SceneObject::Create("Tutorial", &root).AddComponent<Tutorial_Lobby>();
    });
    Enter("Scene_Lobby");
    Tutorial_Lobby* tutorial = Tutorial_Lobby::Get();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(Tutorial_Lobby::Get(), tutorial);
    // Get must not hold on to the instance of the scene just left.
    Enter("Scene_Login");
    EXPECT_EQ(Tutorial_Lobby::Get(), nullptr);
}

}  // namespace
