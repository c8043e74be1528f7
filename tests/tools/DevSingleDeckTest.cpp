/*
 * Checks the deck for single play and the sale of video tickets by calling the world server's
 * handler directly. The fixture's starter kit is sized to a full single deck, and cards_ is filled
 * from the new guest's bag, so the tests can build valid and invalid decks from what the player
 * really owns. Requests go through Answer, and the results are read both from the packets and from
 * the store.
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

// The world server's answers to the single-play lobby and the mode picker's
// video tickets, asked of the handler directly, with a guest of ten cards.
class DevSingleDeckTest : public ::testing::Test {
protected:
    DevSingleDeckTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("devsingle_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store_(folder_ / "players.json",
                 *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml",
                                                      devworld::PlayerStore::kSingleDeckSize)),
          dev_(store_, {}) {
        Login login;
        // The login creates the guest whose bag is read below, so it has to come before the store
        // lookup.
        const auto answer = dev_.AnswerWorld(Make(Packet::Type::Login, login));
        snsID_ = Utility::Get<LoginResult>(answer.at(0))->snsID;
        const std::optional<TPlayer> player = store_.Player(snsID_);
        // The bag holds the starting hero and the daily shop beside the cards.
        for (const TItem& item : player->privateBag->items) {
            // Find gives null for a data id without a definition, and such a line is skipped like
            // one that is not a card.
            const ResourceItem* definition = dev_.items().Find(item.dataID);
            if (definition != nullptr && definition->type == ResourceItem::Type::CARD) cards_.push_back(item.dataID);
        }
    }
    ~DevSingleDeckTest() override { std::filesystem::remove_all(folder_); }

    static Packet Make(Packet::Type type, const WireObject& body) {
        Packet packet;
        packet.id = 5;
        packet.type = type;
        Utility::AppendValue(packet, body);
        return packet;
    }
    std::vector<Packet> Answer(Packet::Type type, const WireObject& body) { return dev_.AnswerWorld(Make(type, body)); }

    // Cards are named by data id alone. Matching them to the lines of the bag is left to the
    // server, which the check for ids above zero relies on.
    std::vector<Packet> SetDeck(const std::vector<int>& dataIDs) {
        SetSingleDeck set;
        for (const int dataID : dataIDs) {
            TItem item;
            item.dataID = dataID;
            set.items.push_back(std::move(item));
        }
        return Answer(Packet::Type::SetSingleDeck, set);
    }

    std::filesystem::path folder_;
    devworld::PlayerStore store_;
    devworld::DevWorld dev_;
    std::string snsID_;
    std::vector<int> cards_;
};

TEST_F(DevSingleDeckTest, TenDifferentOwnedCardsAreKeptAndPushedAnythingElseIsRefused) {
    ASSERT_EQ(cards_.size(), 10u);
    // Each refused deck breaks one rule: nine is a card short, twice has ten cards with the first
    // one repeated, and foreign has ten with one the player does not own.
    std::vector<int> nine(cards_.begin(), cards_.end() - 1);
    std::vector<int> twice = nine;
    twice.push_back(cards_.front());
    std::vector<int> foreign = nine;
    foreign.push_back(999999);
    for (const auto& refused : {nine, twice, foreign}) {
        const auto answer = SetDeck(refused);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_LT(Utility::Get<SetSingleDeck::Result>(answer[0])->status, 0);
    }
    // Three refusals have left the stored deck untouched, not partly filled.
    EXPECT_TRUE(store_.Player(snsID_)->private_->singleCards.empty());

    // The reversed order differs from the bag's, so the final comparison shows that the server
    // keeps the order sent and does not fall back on its own.
    std::vector<int> reversed(cards_.rbegin(), cards_.rend());
    const auto answer = SetDeck(reversed);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(Utility::Get<SetSingleDeck::Result>(answer[0])->status, StatusCode::SUCCESS);
    EXPECT_EQ(answer[0].id, 5u);
    ASSERT_EQ(answer[1].type, Packet::Type::PlayerUpdated);
    const auto pushed = Utility::Get<PlayerUpdated>(answer[1]);
    std::vector<int> single;
    for (const TItem& item : pushed->player->private_->singleCards) {
        EXPECT_GT(item.id, 0);  // the bag's own card
        single.push_back(item.dataID);
    }
    EXPECT_EQ(single, reversed);
}

TEST_F(DevSingleDeckTest, OnlyTheVideoTicketsAreSoldWithoutAReceipt) {
    struct Case {
        int itemID;
        bool sold;
    };
    // The three requests have the same product text and no receipt, so the item id alone decides
    // the outcome.
    for (const Case c : {Case{8001, true}, Case{8005, true}, Case{8002, false}}) {
        SCOPED_TRACE(c.itemID);
        BuyCashItem buy;
        buy.itemID = c.itemID;
        buy.productID = "1798000000.25";
        const auto answer = Answer(Packet::Type::BuyCashItem, buy);
        ASSERT_FALSE(answer.empty());
        // A status of zero or more counts as sold and a negative one as refused, whatever the
        // exact code.
        EXPECT_EQ(Utility::Get<BuyCashItem::Result>(answer[0])->status >= 0, c.sold);
    }
}

}  // namespace
