#include "devworld/Bulletin.h"
#include "devworld/PlayerStore.h"
#include "net/schema/UtilityPacket.h"
#include "update_server/RankingBoard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kItems = CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml";

// The streak the push of a sign-in carries; none without a push.
std::optional<int> PushedDay(devworld::Bulletin& bulletin) {
    std::vector<Packet> pushes = bulletin.TakeAttendance();
    if (pushes.empty()) return std::nullopt;
    EXPECT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].type, Packet::Type::ShowEventAttendance);
    return Utility::Get<ShowEventAttendance>(pushes[0])->dayContinued;
}

TEST(DevBulletinTest, TheFirstSignInOfADayMovesTheStreakOn) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "devbulletin_players.json";
    std::filesystem::remove(file);
    devworld::PlayerStore store(file, *devworld::StarterKit::FromItemsFile(kItems));
    std::string snsID;
    store.SignIn(snsID);
    devworld::Bulletin bulletin;
    struct Step {
        std::int64_t day;
        std::optional<int> pushed;
    };
    const Step steps[] = {
        {100, 1}, {100, std::nullopt},  // the same day again: nothing
        {101, 2}, {102, 3}, {104, 1},   // a missed day starts again
        {105, 2}, {106, 3}, {107, 4}, {108, 5}, {109, 6}, {110, 7},
        {111, 1},                       // past the card's last day
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.day);
        bulletin.SignedIn(store, snsID, step.day);
        EXPECT_EQ(PushedDay(bulletin), step.pushed);
        EXPECT_EQ(PushedDay(bulletin), std::nullopt);  // taken once
    }
    // The streak is kept with the player, across a restart of the world.
    devworld::PlayerStore again(file, *devworld::StarterKit::FromItemsFile(kItems));
    devworld::Bulletin restarted;
    restarted.SignedIn(again, snsID, 112);
    EXPECT_EQ(PushedDay(restarted), 2);
    std::filesystem::remove(file);
}

TEST(DevBulletinTest, TheRankingBoardAnswersEachTab) {
    const nlohmann::json players = nlohmann::json::parse(loopback::RankingBoard("tab=0&language=English"));
    EXPECT_EQ(players["columns"], nlohmann::json({"Rank", "Player", "Kills", "Reward"}));
    ASSERT_FALSE(players["players"].empty());
    EXPECT_TRUE(players["players"][0].contains("level"));

    const nlohmann::json clans = nlohmann::json::parse(loopback::RankingBoard("tab=1&language=Korean"));
    EXPECT_EQ(clans["columns"][1], "클랜");
    EXPECT_FALSE(clans["players"][0].contains("level"));

    // A tab it does not know, or no query at all, is the players' board.
    EXPECT_EQ(nlohmann::json::parse(loopback::RankingBoard("tab=x"))["players"], players["players"]);
    EXPECT_EQ(nlohmann::json::parse(loopback::RankingBoard(""))["columns"], players["columns"]);
}

TEST(DevBulletinTest, TheDevelopmentWorldsPlayersRankAmongTheRivals) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "devbulletin_ranked.json";
    std::filesystem::remove(file);
    EXPECT_TRUE(loopback::ReadDevPlayers(file).empty());  // no file yet
    {
        devworld::PlayerStore store(file, *devworld::StarterKit::FromItemsFile(kItems));
        std::string snsID;
        const std::int64_t id = store.SignIn(snsID).id;
        store.Update(snsID, [](nlohmann::json& record) { record["rankEXP"] = 4100; });
        const std::vector<loopback::RankingEntrant> entrants = loopback::ReadDevPlayers(file);
        ASSERT_EQ(entrants.size(), 1u);
        EXPECT_EQ(entrants[0].id, id);
        EXPECT_EQ(entrants[0].score, 4100);

        // Second on the players' board, between the first two rivals; not on the clans'.
        const nlohmann::json board = nlohmann::json::parse(loopback::RankingBoard("tab=0", entrants));
        EXPECT_EQ(board["players"][1]["id"], id);
        EXPECT_EQ(board["players"][1]["kills"], 4100);
        const nlohmann::json clans = nlohmann::json::parse(loopback::RankingBoard("tab=1", entrants));
        for (const nlohmann::json& clan : clans["players"]) EXPECT_NE(clan["id"], id);
    }
    // A file that is not the world's reads as nobody.
    std::ofstream(file) << "{\"players\": [1, 2]}";
    EXPECT_TRUE(loopback::ReadDevPlayers(file).empty());
    std::ofstream(file) << "not json";
    EXPECT_TRUE(loopback::ReadDevPlayers(file).empty());
    std::filesystem::remove(file);
}

}  // namespace
