/*
 * Ends matches on a devworld::DevEdge and checks what the player gains, in the pushed record and,
 * for coins, in the store too. Both edge tests take the same path: a store, a world over it and a
 * match from scenario.json, then a Login to the world, whose reply supplies the snsID, a LoginEdge
 * with that id to seat the player, and finally MatchEnded. That order is needed, since the edge
 * pays nobody until someone is seated. The level test needs none of this and checks LevelOf
 * against a small table.
 */
#include "devworld/DevEdge.h"

#include "devmatch/Scenario.h"
#include "devworld/DevWorld.h"
#include "devworld/Economy.h"
#include "devworld/PlayerStore.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Nothing here ties the type to the body, so the caller must pass a body that belongs to the type.
Packet Make(Packet::Type type, const WireObject& body) {
    Packet packet;
    packet.id = 3;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

// The development edge server pays the player who signed in to it what the
// ended match showed them, and hands back the world's push of the player.
TEST(DevEdgeTest, AnEndedMatchPaysTheSeatedPlayerItsRewardsAndPushesThePlayer) {
    // The process id keeps test runs at the same time out of each other's folder. The block below
    // ends before the folder is removed, so the store, world and edge are gone by then.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("devedge_" + std::to_string(::getpid()));
    {
        devworld::PlayerStore store(folder / "players.json",
                                    *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR
                                                                         "/resources/EmbeddedResources/Items.xml"));
        devworld::DevWorld world(store, {});
        std::optional<devmatch::Scenario> scenario =
            devmatch::Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json");
        ASSERT_TRUE(scenario && !scenario->player.rewards.empty());
        // Copied before the scenario is moved into the match, because MatchEnded and the sum of
        // rewards still need it afterwards.
        const devmatch::Scenario played = *scenario;
        // The clock stands still at 0: the match is never played here, its end is reported by
        // calling MatchEnded directly.
        devmatch::Match match(std::move(*scenario), [] { return 0.0; });
        devworld::DevEdge edge(store, world, match, nullptr);

        EXPECT_TRUE(edge.MatchEnded(played).empty()) << "nobody seated, nobody paid";

        const auto signedIn = Utility::Get<LoginResult>(world.AnswerWorld(Make(Packet::Type::Login, Login{})).at(0));
        ASSERT_TRUE(signedIn);
        // Read after the sign-in and before the payment, so the difference is the match's alone.
        const std::int64_t coinsBefore = store.Player(signedIn->snsID)->private_->gameMoney;
        LoginEdge login;
        login.snsID = signedIn->snsID;
        edge.Answer(Make(Packet::Type::LoginEdge, login));

        const std::vector<Packet> pushes = edge.MatchEnded(played);
        ASSERT_EQ(pushes.size(), 1u);
        const auto updated = Utility::Get<PlayerUpdated>(pushes[0]);
        ASSERT_TRUE(updated && updated->player);
        std::int64_t paid = 0;
        // Adds up just the coin rewards, since gameMoney is what gets compared; other cards in the
        // list are passed over.
        for (const devmatch::Scenario::Card& reward : played.player.rewards) {
            if (reward.dataID == devworld::PlayerStore::kCoinDataID) paid += reward.count;
        }
        // Without this, a scenario that pays no coins would let the two comparisons below hold
        // with nothing paid.
        EXPECT_GT(paid, 0);
        EXPECT_EQ(updated->player->private_->gameMoney, coinsBefore + paid);
        EXPECT_EQ(store.Player(signedIn->snsID)->private_->gameMoney, coinsBefore + paid);
    }
    std::filesystem::remove_all(folder);
}

// Six matches of the development scenario (30 rank points and 40 pass
// experience each) move the header's level and experience and the season pass.
TEST(DevEdgeTest, MatchesMoveTheLevelTheExperienceAndTheSeasonPass) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("devedge_levels_" + std::to_string(::getpid()));
    {
        devworld::PlayerStore store(folder / "players.json",
                                    *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR
                                                                         "/resources/EmbeddedResources/Items.xml"));
        devworld::DevWorld world(store, {});
        std::optional<devmatch::Scenario> scenario =
            devmatch::Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json");
        ASSERT_TRUE(scenario);
        const devmatch::Scenario played = *scenario;
        devmatch::Match match(std::move(*scenario), [] { return 0.0; });
        devworld::DevEdge edge(store, world, match, nullptr);
        const auto signedIn = Utility::Get<LoginResult>(world.AnswerWorld(Make(Packet::Type::Login, Login{})).at(0));
        ASSERT_TRUE(signedIn && signedIn->player);
        EXPECT_EQ(signedIn->player->public_->level, 1);
        EXPECT_EQ(signedIn->player->private_->exp, 0);
        EXPECT_EQ(signedIn->player->private_->maxEXP, 100) << "the next level's rank points, not 0/0";
        LoginEdge login;
        login.snsID = signedIn->snsID;
        edge.Answer(Make(Packet::Type::LoginEdge, login));

        std::optional<PlayerUpdated> updated;
        // Each call pays the same scenario again on top of the last, and the push kept is the
        // sixth, with the totals. Inside the loop, match is the counter and hides the match
        // object.
        for (int match = 0; match < 6; ++match) updated = Utility::Get<PlayerUpdated>(edge.MatchEnded(played).at(0));
        ASSERT_TRUE(updated && updated->player);
        const TPlayer& player = *updated->player;
        // 6 x 30 = 180 rank points: past the 100 of level 2, short of the 200 of level 3. exp
        // stays the running total and maxEXP the next threshold, unlike the pass below, whose exp
        // starts again at each level.
        EXPECT_EQ(player.public_->rankEXP, 180);
        EXPECT_EQ(player.public_->level, 2);
        EXPECT_EQ(player.private_->exp, 180);
        EXPECT_EQ(player.private_->maxEXP, 200);
        const auto pass = std::ranges::find(player.privateBag->items, 10001, &TItem::dataID);
        ASSERT_NE(pass, player.privateBag->items.end());
        EXPECT_EQ(pass->level, 2) << "240 experience: 100 for level 2, 140 towards the 200 of level 3";
        EXPECT_EQ(pass->exp, 140);
    }
    std::filesystem::remove_all(folder);
}

TEST(DevLevelTest, TheLevelIsTheLastRankThresholdReached) {
    // The entry at index i is the rank points at which level i + 1 begins, so this table has four
    // levels.
    const std::vector<std::int32_t> thresholds{0, 100, 200, 450};
    struct Case {
        std::int32_t rankEXP;
        devworld::Level level;
    };
    // A threshold counts as reached when met exactly: 99 is level 1 and 100 is level 2. maxEXP is
    // the next level's threshold, 450 for 449 points. At the last level there is no next one, so
    // it stays 450 and exp may pass it, as 9000 does.
    for (const Case& c : std::vector<Case>{{0, {1, 0, 100}},
                                           {99, {1, 99, 100}},
                                           {100, {2, 100, 200}},
                                           {449, {3, 449, 450}},
                                           {450, {4, 450, 450}},
                                           {9000, {4, 9000, 450}}}) {
        const devworld::Level level = devworld::LevelOf(c.rankEXP, thresholds);
        EXPECT_EQ(level.level, c.level.level) << c.rankEXP;
        EXPECT_EQ(level.exp, c.level.exp) << c.rankEXP;
        EXPECT_EQ(level.maxEXP, c.level.maxEXP) << c.rankEXP;
    }
    EXPECT_EQ(devworld::LevelOf(70, {}).level, 1) << "without levels everybody is level 1";
}

}  // namespace
