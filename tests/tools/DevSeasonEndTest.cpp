/*
 * Checks that a player is told once how the last season ended and is paid for the tier they
 * finished in. The first test calls TellSeasonEnd with a chosen clock on guests whose rank points
 * are written straight into the store. The second goes through DevWorld and checks that the news
 * travels with the first lobby request after the login, and only if the setting asks for it.
 */
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "devworld/SeasonEnd.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace {

const std::filesystem::path kItems = CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml";
// Season 9001 of the built-in data ended on 2024-01-01.
const auto kAfterSeasonOne = std::chrono::sys_days(std::chrono::year(2025) / 1 / 1);
const auto kBeforeAnySeasonEnded = std::chrono::sys_days(std::chrono::year(2023) / 1 / 1);

class DevSeasonEndTest : public ::testing::Test {
protected:
    DevSeasonEndTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("devseasonend_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        std::filesystem::remove_all(folder_);
        // The store is held by pointer so that it can be opened here, after the folder has been
        // wiped; players left by an interrupted run would otherwise be loaded.
        store_ = std::make_unique<devworld::PlayerStore>(folder_ / "players.json", *devworld::StarterKit::FromItemsFile(kItems));
    }
    ~DevSeasonEndTest() override { std::filesystem::remove_all(folder_); }

    std::string Guest(int rankEXP) {
        std::string snsID;
        // SignIn takes the empty id as a new guest and writes the id it gave them back into the
        // variable.
        store_->SignIn(snsID);
        store_->Update(snsID, [rankEXP](nlohmann::json& record) { record["rankEXP"] = rankEXP; });
        return snsID;
    }

    std::optional<devworld::SeasonEndNews> Tell(const std::string& snsID, std::chrono::system_clock::time_point now = kAfterSeasonOne) {
        return devworld::TellSeasonEnd(*store_, snsID, *devmatch::ItemCatalogue::BuiltIn(), now);
    }

    std::filesystem::path folder_;
    std::unique_ptr<devworld::PlayerStore> store_;
};

TEST_F(DevSeasonEndTest, APlayerHearsOnceOfTheTierTheirLevelFinishedInAndGetsItsRewards) {
    struct Case {
        const char* name;
        int rankEXP;
        int tierID;
        std::vector<std::pair<int, int>> rewards;
    };
    // Rewards are pairs of data id and count, with -2 for rubies and -1 for coins. They are
    // compared as a list, so their order counts too. With 500 points the player gets tier 20002,
    // 50 rubies and 2000 coins.
    const Case cases[] = {
        {"no rank points: unranked, nothing granted", 0, 20000, {}},
        {"level 5 lies in the second group", 500, 20002, {{-2, 50}, {-1, 2000}}},
        {"past every group: the last one", 99999, 20008, {{-2, 200}, {-1, 8000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string snsID = Guest(c.rankEXP);
        // A new guest may already own money, so the purses are noted first and the rewards are
        // checked as a difference.
        const std::optional<TPlayer> before = store_->Player(snsID);
        ASSERT_TRUE(before && before->private_);
        std::optional<devworld::SeasonEndNews> news = Tell(snsID);
        ASSERT_TRUE(news.has_value());
        EXPECT_EQ(news->message.tierID, c.tierID);
        EXPECT_EQ(news->message.rankEXP, c.rankEXP);
        std::vector<std::pair<int, int>> granted;
        for (const TItem& item : news->message.items) granted.emplace_back(item.dataID, item.count);
        EXPECT_EQ(granted, c.rewards);
        int coins = 0, rubies = 0;
        // The conditional picks the variable that is added to, so the second case ends with 2000
        // coins and 50 rubies.
        for (const auto& [id, count] : c.rewards) (id == -1 ? coins : rubies) += count;
        EXPECT_EQ(news->player.private_->gameMoney, before->private_->gameMoney + coins);
        EXPECT_EQ(news->player.private_->cashMoney, before->private_->cashMoney + rubies);
        // This holds for the unranked guest as well: news without rewards still counts as told.
        EXPECT_FALSE(Tell(snsID).has_value()) << "told once";
    }
    EXPECT_FALSE(Tell(Guest(500), kBeforeAnySeasonEnded).has_value());
    EXPECT_FALSE(Tell("nobody").has_value());
}

TEST_F(DevSeasonEndTest, TheLobbysFirstRequestBringsTheNewsOnlyWhenTheWorldIsAskedTo) {
    for (const bool announce : {false, true}) {
        SCOPED_TRACE(announce ? "announced" : "quiet");
        devworld::DevWorld world(*store_, {.announceSeasonEnd = announce});
        Packet login;
        login.id = 1;
        login.type = Packet::Type::Login;
        // The empty login makes a new guest in each round, so the quiet round cannot use up the
        // news of the announced one.
        Utility::AppendValue(login, Login{});
        ASSERT_FALSE(world.AnswerWorld(login).empty());
        // The friends request names no player, so the login above has to come first. The result is
        // the number of season-end packets that came along.
        const auto pushes = [&world] {
            Packet friends;
            friends.id = 2;
            friends.type = Packet::Type::GetFriends;
            Utility::AppendValue(friends, GetFriends{});
            int seasonEnds = 0;
            for (const Packet& answer : world.AnswerWorld(friends)) seasonEnds += answer.type == Packet::Type::ShowSeasonEnd;
            return seasonEnds;
        };
        EXPECT_EQ(pushes(), announce ? 1 : 0);
        EXPECT_EQ(pushes(), 0);
    }
}

}  // namespace
