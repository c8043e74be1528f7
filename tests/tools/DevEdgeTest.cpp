#include "devworld/DevEdge.h"

#include "devmatch/Scenario.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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
        const devmatch::Scenario played = *scenario;
        devmatch::Match match(std::move(*scenario), [] { return 0.0; });
        devworld::DevEdge edge(store, world, match, nullptr);

        EXPECT_TRUE(edge.MatchEnded(played).empty()) << "nobody seated, nobody paid";

        const auto signedIn = Utility::Get<LoginResult>(world.AnswerWorld(Make(Packet::Type::Login, Login{})).at(0));
        ASSERT_TRUE(signedIn);
        const std::int64_t coinsBefore = store.Player(signedIn->snsID)->private_->gameMoney;
        LoginEdge login;
        login.snsID = signedIn->snsID;
        edge.Answer(Make(Packet::Type::LoginEdge, login));

        const std::vector<Packet> pushes = edge.MatchEnded(played);
        ASSERT_EQ(pushes.size(), 1u);
        const auto updated = Utility::Get<PlayerUpdated>(pushes[0]);
        ASSERT_TRUE(updated && updated->player);
        std::int64_t paid = 0;
        for (const devmatch::Scenario::Card& reward : played.player.rewards) {
            if (reward.dataID == devworld::PlayerStore::kCoinDataID) paid += reward.count;
        }
        EXPECT_GT(paid, 0);
        EXPECT_EQ(updated->player->private_->gameMoney, coinsBefore + paid);
        EXPECT_EQ(store.Player(signedIn->snsID)->private_->gameMoney, coinsBefore + paid);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
