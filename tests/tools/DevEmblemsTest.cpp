/*
 * Calls the world server's packet handler directly, with no network, to check what using a bag
 * item does. The fixture signs in a new guest over a player store in a temporary folder. The tests
 * send their requests through Answer and then read the same store under snsID_, so they see both
 * the packets sent back and what was kept. One test buys an emblem and wears it; the other claims
 * season-pass rewards with the same UseCashItem request.
 */
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCrown = 11002;

// The world server's answer to the emblem chooser, asked of the handler
// directly, with a guest who buys the shop's emblem.
class DevEmblemsTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so two tests never share a players file. The
    // login belongs in the body because it goes through dev_, and the snsID_ it yields is the key
    // for the later store lookups.
    DevEmblemsTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("devemblems_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store_(folder_ / "players.json",
                 *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml")),
          dev_(store_, {}) {
        const auto answer = Answer(Packet::Type::Login, Login{});
        snsID_ = Utility::Get<LoginResult>(answer.at(0))->snsID;
    }
    ~DevEmblemsTest() override { std::filesystem::remove_all(folder_); }

    std::vector<Packet> Answer(Packet::Type type, const WireObject& body) {
        Packet packet;
        packet.id = 5;
        packet.type = type;
        Utility::AppendValue(packet, body);
        return dev_.AnswerWorld(packet);
    }

    std::vector<Packet> Use(std::int64_t itemID) {
        UseCashItem use;
        use.itemID = itemID;
        return Answer(Packet::Type::UseCashItem, use);
    }

    // Declaration order matters here: the store's path is built from folder_, and dev_ is built
    // from store_.
    std::filesystem::path folder_;
    devworld::PlayerStore store_;
    devworld::DevWorld dev_;
    std::string snsID_;
};

TEST_F(DevEmblemsTest, AnOwnedEmblemIsWornAndPushedAndAnythingElseIsNoEmblemUse) {
    EXPECT_EQ(store_.Player(snsID_)->public_->emblemDataID, 0);
    // No emblem in the bag: the use is taken for a season-pass claim, which has nothing to give.
    std::vector<Packet> refused = Use(4242);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_LT(Utility::Get<UseCashItem::Result>(refused[0])->status, 0);

    store_.AddItem(snsID_, devworld::PlayerStore::kRubyDataID, 500);
    BuyCashItem buy;
    buy.itemID = kCrown;
    const std::vector<Packet> bought = Answer(Packet::Type::BuyCashItem, buy);
    ASSERT_FALSE(bought.empty());
    ASSERT_EQ(Utility::Get<BuyCashItem::Result>(bought[0])->status, StatusCode::SUCCESS);
    // A use request names the bag line's own id, not its data id, so the id is looked up after the
    // purchase. Zero stands for not found and stops the test below.
    std::int64_t crownItem = 0;
    const std::optional<TPlayer> buyer = store_.Player(snsID_);
    for (const TItem& item : buyer->privateBag->items) {
        if (item.dataID == kCrown) crownItem = item.id;
    }
    ASSERT_NE(crownItem, 0);

    const std::vector<Packet> worn = Use(crownItem);
    // The reply comes first and carries the request's id 5. The changed player follows as a
    // separate PlayerUpdated packet.
    ASSERT_EQ(worn.size(), 2u);
    EXPECT_EQ(Utility::Get<UseCashItem::Result>(worn[0])->status, StatusCode::SUCCESS);
    EXPECT_EQ(worn[0].id, 5u);
    ASSERT_EQ(worn[1].type, Packet::Type::PlayerUpdated);
    EXPECT_EQ(Utility::Get<PlayerUpdated>(worn[1])->player->public_->emblemDataID, kCrown);
    EXPECT_EQ(store_.Player(snsID_)->public_->emblemDataID, kCrown);  // kept
}

TEST_F(DevEmblemsTest, APlayerWithoutAPassItemClaimsTheFirstFreeRewardWithTheDefaultOne) {
    UseCashItem claim;  // item id 0: the default pass item
    const std::vector<Packet> answer = Answer(Packet::Type::UseCashItem, claim);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(Utility::Get<UseCashItem::Result>(answer[0])->status, StatusCode::SUCCESS);
    const TItem* pass = nullptr;
    // The player is kept in a local variable because pass points into its bag and is read after
    // the loop.
    const std::optional<TPlayer> player = store_.Player(snsID_);
    for (const TItem& item : player->privateBag->items) {
        if (item.dataID == 10001) pass = &item;
    }
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->param2, 1);
    // The level holds one reward: the second claim has nothing to give.
    const std::vector<Packet> again = Answer(Packet::Type::UseCashItem, claim);
    EXPECT_LT(Utility::Get<UseCashItem::Result>(again.at(0))->status, 0);
}

}  // namespace
