/*
 * Runs the development world behind a real loopback connection and plays a client's session
 * against it: sign-in, purchases, the daily shop, boxes, upgrades, the tutorial, achievements and
 * mail. Ask sends a request and pumps the client until the reply is in, while store_ is the same
 * store the server uses, so tests set up a player's record directly and check afterwards what a
 * request did to it. Start replaces the server over the same data folder, which is how tests show
 * that something was saved. Requests name no player: they act for the one who signed in last.
 */
#include "devworld/DevWorld.h"
#include "data/ItemIDs.h"
#include "devworld/PlayerStore.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <thread>

namespace {

using loopback::LoopbackServer;

const std::filesystem::path kItems = CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml";
constexpr int ItemIDsBox = 10000;  // the card box of the built-in data

// A development world on loopback over a data folder of the test's own.
class DevWorldTest : public ::testing::Test {
protected:
    // A folder left by an interrupted run is wiped before Start, since its players would otherwise
    // be loaded.
    DevWorldTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("devworld_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        std::filesystem::remove_all(folder_);
        Start();
    }
    ~DevWorldTest() override {
        client_.CloseSilently();
        std::filesystem::remove_all(folder_);
    }

    // A new server process, as the next development run.
    void Start() {
        // The parts are taken down from the outside in, because the server's handler calls dev_
        // and dev_ works on the store. The old store is gone before a new one opens the same
        // players file. The value of today_ is kept across a restart.
        client_.CloseSilently();
        world_.reset();
        dev_.reset();
        store_.reset();
        store_ = std::make_unique<devworld::PlayerStore>(folder_ / "players.json", *devworld::StarterKit::FromItemsFile(kItems));
        // The day is given as a function, so a test can advance today_ and the running world sees
        // the new day without a restart.
        dev_ = std::make_unique<devworld::DevWorld>(
            *store_, devworld::DevWorld::Settings{.edgePort = 7999, .today = [this] { return today_.load(); }});
        world_ = std::make_unique<LoopbackServer>(LoopbackServer::Settings{.role = LoopbackServer::Role::World});
        world_->SetHandler([this](const Packet& request) { return dev_->AnswerWorld(request); });
        // The port is asked of the server, so no fixed port has to be free on the machine.
        client_.Connect("127.0.0.1", world_->port());
        ASSERT_TRUE(client_.connected());
    }

    // The reply to one request, or none after 5 s.
    template <class Result>
    std::optional<Result> Ask(Packet::Type type, const WireObject& request) {
        // The result stays empty both when nothing arrives within five seconds and when the
        // callback gets a null reply; in the second case answered is still set, so the wait ends
        // at once. The loop has to keep calling Pump, as that is what lets the client handle
        // incoming packets.
        std::optional<Result> result;
        bool answered = false;
        client_.SendPacket(type, request, [&](const Client::PacketPtr& reply) {
            answered = true;
            if (reply) result = Utility::Get<Result>(*reply);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            client_.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }

    // An empty id asks for a new guest, a known one resumes that player. Later requests on the
    // connection then act for whoever signed in here.
    LoginResult SignIn(const std::string& snsID) {
        Login login;
        login.snsID = snsID;
        std::optional<LoginResult> result = Ask<LoginResult>(Packet::Type::Login, login);
        EXPECT_TRUE(result.has_value());
        return result ? std::move(*result) : LoginResult{};
    }

    std::filesystem::path folder_;
    // The world's day (since 1970-01-01 UTC), for the test to move on.
    std::atomic<std::int64_t> today_{20000};
    // Members are destroyed in reverse order: the client first, then the server, the handler it
    // calls, and last the store that handler uses.
    std::unique_ptr<devworld::PlayerStore> store_;
    std::unique_ptr<devworld::DevWorld> dev_;
    std::unique_ptr<LoopbackServer> world_;
    WorldClient client_;
};

TEST_F(DevWorldTest, AGuestGetsAStarterRecordAndIsResumedByItsIdInTheNextRun) {
    LoginResult first = SignIn("");
    ASSERT_EQ(first.status, StatusCode::SUCCESS);
    EXPECT_TRUE(first.didSignup);
    EXPECT_FALSE(first.snsID.empty());
    ASSERT_EQ(first.edgeServers.size(), 1u);
    EXPECT_EQ(first.edgeServers[0].id, 0);
    // The port comes from the edgePort setting. The login merely announces it; this test opens no
    // connection to it.
    EXPECT_EQ(first.edgeServers[0].host, "127.0.0.1:7999");
    ASSERT_TRUE(first.player && first.player->privateBag && first.player->gameDeck && first.player->private_);
    EXPECT_FALSE(first.player->privateBag->items.empty());
    EXPECT_EQ(first.player->gameDeck->items.size(), 5u);
    EXPECT_GT(first.player->private_->gameMoney, 0);
    // The lobby shows the deck as the cards of the equipped hero.
    ASSERT_TRUE(first.player->public_ && first.player->public_->avatar);
    EXPECT_NE(first.player->public_->avatar->dataID, 0);
    ASSERT_EQ(first.player->public_->avatar->cards.size(), 5u);
    EXPECT_EQ(first.player->public_->avatar->cards[4].dataID, first.player->gameDeck->items[4].dataID);

    // The deck change survives a restart of the server.
    SetDeckCard set;
    // Slots count from zero, so this change is looked for at index 2 after the restart.
    set.slotID = 2;
    set.cardDataID = first.player->privateBag->items.back().dataID;
    // This request is sent without waiting for a reply. The friends request after it serves as a
    // barrier: once that is answered, the deck change has been handled too, and Start cannot cut
    // it off.
    client_.SendPacket(Packet::Type::SetDeckCard, set);
    ASSERT_TRUE(Ask<GetFriends::Result>(Packet::Type::GetFriends, GetFriends{}).has_value());  // after the set, in order

    Start();
    LoginResult again = SignIn(first.snsID);
    EXPECT_EQ(again.snsID, first.snsID);
    EXPECT_EQ(again.player->id, first.player->id);
    EXPECT_EQ(again.player->gameDeck->items[2].dataID, set.cardDataID);
    ASSERT_TRUE(again.player->public_ && again.player->public_->avatar);
    EXPECT_EQ(again.player->public_->avatar->cards[2].dataID, set.cardDataID) << "the hero carries the changed deck";

    // Another empty id is another guest.
    EXPECT_NE(SignIn("").player->id, first.player->id);
}

TEST_F(DevWorldTest, LobbyRequestsAreAnsweredWithWhatTheyAskedFor) {
    const LoginResult login = SignIn("");
    std::optional<GetRankings::Result> rankings = Ask<GetRankings::Result>(Packet::Type::GetRankings, GetRankings{});
    // The world has a single player, so the ranking has one row, and it is the player's own.
    ASSERT_TRUE(rankings && rankings->rankings.size() == 1u);
    EXPECT_EQ(rankings->rankings[0].player->id, login.player->id);
    EXPECT_EQ(Ask<ListChat::Result>(Packet::Type::ListChat, ListChat{})->status, StatusCode::SUCCESS);
    EXPECT_EQ(Ask<GetMailbox::Result>(Packet::Type::GetMailbox, GetMailbox{})->status, StatusCode::SUCCESS);
}

// The purses of a record, as a purchase finds and leaves them.
struct Purses {
    int coins = 0, rubies = 0, clanTokens = 0;
    bool operator==(const Purses&) const = default;
};

// Reads private_ without a check, so it must be given a player that has its private part, as those
// read from the store here do.
Purses PursesOf(const TPlayer& player) {
    return {player.private_->gameMoney, player.private_->cashMoney, player.private_->clanMoney};
}

// An item that is missing and one with a count of zero both give 0. The search stops at the first
// line with the data id.
int CountInBag(const TPlayer& player, int dataID) {
    for (const TItem& item : player.privateBag->items) {
        if (item.dataID == dataID) return item.count;
    }
    return 0;
}

TEST_F(DevWorldTest, APurchaseIsChargedAndGrantedOrRefusedWithNothingChanged) {
    const std::string snsID = SignIn("").snsID;
    // One guest goes through the cases in turn. The purses are set anew each time, but the bag
    // keeps what earlier cases put there, so gains are measured against a count taken just before
    // the purchase.
    struct Case {
        const char* name;
        int itemID;
        const char* receipt;
        Purses before;
        int status;
        Purses after;
        // A line the result must show and the bag must have gained: data id, least and most count.
        std::tuple<int, int, int> granted{0, 0, 0};
        // For the pass, a value of 1 asks for the upgrade to the paid one.
        int param1 = 0;
    };
    const int kBox = 10010, kPass = 10001;
    // Each row gives the purses as coins, rubies and clan tokens. In the first, 30 rubies buy 1000
    // coins: 1100 and 100 become 2100 and 70. The clan goods turn 50 tokens into 2000 coins, and
    // the pass upgrade costs 500 rubies, so 499 falls one short. Box contents are drawn, hence a
    // range of 2 to 4 copies.
    const std::vector<Case> cases{
        {"coins for rubies", 6001, "", {1100, 100, 0}, StatusCode::SUCCESS, {2100, 70, 0}, {-1, 1000, 1000}},
        {"too few rubies", 6001, "", {1100, 10, 0}, StatusCode::NOT_ENOUGH_CASH_MONEY, {1100, 10, 0}},
        {"a 20,000-coin box with 1,100 coins", kBox, "", {1100, 100, 0}, StatusCode::NOT_ENOUGH_GAME_MONEY, {1100, 100, 0}},
        {"the coin box, opened at once", kBox, "", {25000, 0, 0}, StatusCode::SUCCESS, {5000, 0, 0}, {1008, 2, 4}},
        {"clan goods without tokens", 6201, "", {1100, 100, 0}, StatusCode::NOT_ENOUGH_CLAN_MONEY, {1100, 100, 0}},
        {"clan goods", 6201, "", {0, 0, 60}, StatusCode::SUCCESS, {2000, 0, 10}, {-1, 2000, 2000}},
        {"store rubies with the receipt", 6101, "receipt", {0, 5, 0}, StatusCode::SUCCESS, {0, 65, 0}, {-2, 60, 60}},
        {"store rubies without it", 6101, "", {0, 5, 0}, StatusCode::FAILED, {0, 5, 0}},
        {"an emoticon, itself", 3003, "", {0, 50, 0}, StatusCode::SUCCESS, {0, 0, 0}, {3003, 1, 1}},
        {"an unknown item", 5000, "receipt", {10, 10, 10}, StatusCode::FAILED, {10, 10, 10}},
        {"the pass upgrade short of rubies", kPass, "", {0, 499, 0}, StatusCode::NOT_ENOUGH_CASH_MONEY, {0, 499, 0}, {}, 1},
        {"the pass upgrade", kPass, "", {0, 600, 0}, StatusCode::SUCCESS, {0, 100, 0}, {}, 1},
    };
    for (const Case& c : cases) {
        store_->Update(snsID, [&c](nlohmann::json& record) {
            record["gameMoney"] = c.before.coins;
            record["cashMoney"] = c.before.rubies;
            record["clanMoney"] = c.before.clanTokens;
        });
        const auto [grantedID, least, most] = c.granted;
        const int bagBefore = CountInBag(*store_->Player(snsID), grantedID);
        BuyCashItem buy;
        buy.itemID = c.itemID;
        buy.receipt = c.receipt;
        buy.param1 = c.param1;
        const std::optional<BuyCashItem::Result> result = Ask<BuyCashItem::Result>(Packet::Type::BuyCashItem, buy);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        const TPlayer after = *store_->Player(snsID);
        EXPECT_EQ(PursesOf(after), c.after) << c.name;
        // A granted id of 0 covers the refusals and also the pass upgrade, which succeeds but
        // changes the pass without listing an item.
        if (grantedID == 0) {
            EXPECT_TRUE(result->addItems.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(result->itemDataID, c.itemID) << c.name;
        const auto line = std::ranges::find(result->addItems, grantedID, &TItem::dataID);
        ASSERT_NE(line, result->addItems.end()) << c.name;
        EXPECT_GE(line->count, least) << c.name;
        EXPECT_LE(line->count, most) << c.name;
        // Negative ids are money, not bag lines: -1 is coins and -2 rubies. Those gains were
        // already checked through the purses.
        if (grantedID > 0) {
            EXPECT_EQ(CountInBag(after, grantedID), bagBefore + line->count) << c.name;
        }
        // Both sides are true when the item sold is not the one granted, as with box 10010 and
        // card 1008, and both are false for the emoticon 3003, which has to be listed itself.
        EXPECT_EQ(std::ranges::find(result->addItems, c.itemID, &TItem::dataID) == result->addItems.end(), grantedID != c.itemID)
            << c.name << ": a box or a package shows what it held, not itself";
    }
    // The upgrade marks the player's pass as paid.
    const TPlayer player = *store_->Player(snsID);
    // The upgrade was the last case, so the pass must now be in the bag, whether or not the player
    // had one before.
    const auto pass = std::ranges::find(player.privateBag->items, kPass, &TItem::dataID);
    ASSERT_NE(pass, player.privateBag->items.end());
    EXPECT_EQ(pass->param1, 1);
}

// The daily slots and the package offer sell what their bag records name.
TEST_F(DevWorldTest, TheShopsOffersSellWhatTheBagNamesOnce) {
    const std::string snsID = SignIn("").snsID;
    store_->Update(snsID, [](nlohmann::json& record) {
        record["gameMoney"] = 30;
        record["cashMoney"] = 0;
        // The sign-in has already put the daily slots in the bag. Overwriting one replaces its
        // drawn offer with known numbers, so the sums below are exact.
        nlohmann::json& slot = *devworld::PlayerStore::BagItem(record, 7501);
        slot["param1"] = 1002;  // five of the frost card for 40 coins
        slot["param2"] = 5;
        slot["param3"] = 40;
        slot["param4"] = 0;
        (*devworld::PlayerStore::BagItem(record, 7502))["param1"] = 0;
        TItem package;
        package.dataID = 7507;
        package.param1 = 7600;  // the starter package, a store product sold once
        record["items"].push_back(devworld::FromItem(package));
    });
    // A purchase names the slot, not the card in it; the server looks up what the slot offers.
    const auto buy = [this](int itemID, const char* receipt) {
        BuyCashItem request;
        request.itemID = itemID;
        request.receipt = receipt;
        return Ask<BuyCashItem::Result>(Packet::Type::BuyCashItem, request)->status;
    };
    const int frostBefore = CountInBag(*store_->Player(snsID), 1002);
    // The slot costs 40 coins and the player has 30. The refusal must not mark the slot as bought,
    // or the purchase after the top-up to 50 would fail; that one leaves 10 coins.
    EXPECT_EQ(buy(7501, ""), StatusCode::NOT_ENOUGH_GAME_MONEY);
    store_->Update(snsID, [](nlohmann::json& record) { record["gameMoney"] = 50; });
    EXPECT_EQ(buy(7501, ""), StatusCode::SUCCESS);
    EXPECT_EQ(CountInBag(*store_->Player(snsID), 1002), frostBefore + 5);
    EXPECT_EQ(store_->Player(snsID)->private_->gameMoney, 10);
    EXPECT_EQ(buy(7501, ""), StatusCode::FAILED) << "a slot sells once";
    EXPECT_EQ(buy(7502, ""), StatusCode::FAILED) << "an empty slot sells nothing";

    EXPECT_EQ(buy(7507, ""), StatusCode::FAILED) << "the package is paid in the store";
    EXPECT_EQ(buy(7507, "receipt"), StatusCode::SUCCESS);
    const TPlayer after = *store_->Player(snsID);
    // The package adds 5000 coins to the 10 left over, and 300 rubies.
    EXPECT_EQ(PursesOf(after), (Purses{5010, 300, 0}));
    EXPECT_EQ(CountInBag(after, 10000), 2) << "the boxes of a package wait in the bag";
    EXPECT_EQ(CountInBag(after, 7600), 1) << "the bag keeps what is sold once";
    // A valid receipt does not help the second time: the line for 7600 in the bag marks the
    // package as already sold.
    EXPECT_EQ(buy(7507, "receipt"), StatusCode::FAILED);
}

// A daily slot as the shop page reads it.
struct Offer {
    // The slot's bag line holds these in param1 to param4, in this order, and bought in exp.
    int card = 0, copies = 0, coins = 0, rubies = 0, bought = 0;
    bool operator==(const Offer&) const = default;
};

// The pointer leads into the given player's bag, so the player has to outlive it. An item not in
// the bag gives null.
const TItem* BagItemOf(const TPlayer& player, int dataID) {
    const auto found = std::ranges::find(player.privateBag->items, dataID, &TItem::dataID);
    return found == player.privateBag->items.end() ? nullptr : &*found;
}

// A slot missing from the bag still adds an empty offer, so an index always matches its slot:
// index 0 is RANDOM_SHOP_1.
std::vector<Offer> OffersOf(const TPlayer& player) {
    std::vector<Offer> offers;
    for (int slot = ItemIDs::RANDOM_SHOP_1; slot <= ItemIDs::RANDOM_SHOP_END; ++slot) {
        const TItem* item = BagItemOf(player, slot);
        offers.push_back(item ? Offer{item->param1, item->param2, item->param3, item->param4, item->exp} : Offer{});
    }
    return offers;
}

TEST_F(DevWorldTest, TheDailyShopIsStockedEachDayAndDrawnAfreshByOneVideoADay) {
    constexpr std::int64_t kDay = 86400;
    const LoginResult first = SignIn("");
    const std::string snsID = first.snsID;
    const std::vector<Offer> offers = OffersOf(*first.player);
    const TItem* state = BagItemOf(*first.player, ItemIDs::RANDOM_SHOP);
    ASSERT_NE(state, nullptr);
    // On day 20000 the shop runs until 20001 times 86,400 seconds, which is 1,728,086,400.
    EXPECT_EQ(state->untilAt, static_cast<std::uint32_t>((today_ + 1) * kDay)) << "the countdown runs to midnight";
    EXPECT_EQ(state->param1, 0) << "the reset is offered";
    for (int slot = ItemIDs::RANDOM_SHOP_1; slot <= ItemIDs::RANDOM_SHOP_END; ++slot) {
        EXPECT_EQ(BagItemOf(*first.player, slot)->untilAt, state->untilAt) << slot << ": each offer ends with the day";
    }
    std::vector<int> cards;
    int coinSlots = 0, rubySlots = 0;
    for (const Offer& offer : offers) {
        const ResourceItem* card = dev_->items().Find(offer.card);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->type, ResourceItem::Type::CARD);
        EXPECT_GE(offer.copies, 1);
        EXPECT_EQ(offer.bought, 0);
        // Comparing two truth values for inequality demands that exactly one of them holds, so an
        // offer with both prices or with none fails.
        EXPECT_NE(offer.coins >= 1, offer.rubies >= 1) << offer.card << ": one price, in coins or in rubies";
        coinSlots += offer.coins >= 1;
        rubySlots += offer.rubies >= 1;
        cards.push_back(offer.card);
    }
    EXPECT_GT(coinSlots, 0);
    EXPECT_GT(rubySlots, 0);
    // Sorting has to come first, because unique drops only neighbouring duplicates. The range it
    // returns holds the leftovers, so it starts at the end when there were none.
    std::ranges::sort(cards);
    EXPECT_EQ(std::ranges::unique(cards).begin(), cards.end()) << "six different cards";

    // Buying a slot spends its price and marks it bought for the rest of the day.
    const auto buy = [this](int itemID) {
        BuyCashItem request;
        request.itemID = itemID;
        return Ask<BuyCashItem::Result>(Packet::Type::BuyCashItem, request)->status;
    };
    // Which slots cost rubies depends on the draw, so the test searches for one. Its position
    // gives the slot id: the third offer, index 2, is RANDOM_SHOP_1 + 2.
    const auto ruby = std::ranges::find_if(offers, [](const Offer& offer) { return offer.rubies >= 1; });
    const int rubySlot = ItemIDs::RANDOM_SHOP_1 + static_cast<int>(ruby - offers.begin());
    // The purse gets the price and 7 more, so a remainder of exactly 7 shows that the right amount
    // was taken.
    store_->Update(snsID, [&](nlohmann::json& record) { record["cashMoney"] = ruby->rubies + 7; });
    const int copiesBefore = CountInBag(*store_->Player(snsID), ruby->card);
    EXPECT_EQ(buy(rubySlot), StatusCode::SUCCESS);
    const TPlayer bought = *store_->Player(snsID);
    EXPECT_EQ(bought.private_->cashMoney, 7);
    EXPECT_EQ(CountInBag(bought, ruby->card), copiesBefore + ruby->copies);
    // The expected shop is the first one with a single flag changed, so comparing the whole list
    // also catches a change to a neighbouring slot.
    std::vector<Offer> expected = offers;
    expected[static_cast<std::size_t>(ruby - offers.begin())].bought = 1;
    EXPECT_EQ(OffersOf(bought), expected);
    EXPECT_EQ(buy(rubySlot), StatusCode::FAILED);

    // The same day signs in to the same offers, the bought one still bought.
    EXPECT_EQ(OffersOf(*SignIn(snsID).player), expected);

    // The video draws six others, once a day, and takes the reset away.
    EXPECT_EQ(buy(ItemIDs::RANDOM_SHOP), StatusCode::SUCCESS);
    const TPlayer reset = *store_->Player(snsID);
    const std::vector<Offer> redrawn = OffersOf(reset);
    EXPECT_NE(redrawn, offers);
    EXPECT_TRUE(std::ranges::all_of(redrawn, [](const Offer& offer) { return offer.card != 0 && offer.bought == 0; }));
    EXPECT_EQ(BagItemOf(reset, ItemIDs::RANDOM_SHOP)->param1, 1);
    // A new draw does not extend the offers; they still end at the same midnight.
    EXPECT_EQ(BagItemOf(reset, ItemIDs::RANDOM_SHOP)->untilAt, state->untilAt);
    EXPECT_EQ(buy(ItemIDs::RANDOM_SHOP), StatusCode::FAILED);
    EXPECT_EQ(OffersOf(*SignIn(snsID).player), redrawn);

    // The next day stocks the shop again and offers the reset again.
    ++today_;
    // The server is still running; the sign-in is what notices the new day and stocks the shop.
    const LoginResult next = SignIn(snsID);
    const std::vector<Offer> tomorrow = OffersOf(*next.player);
    EXPECT_NE(tomorrow, offers);
    EXPECT_NE(tomorrow, redrawn);
    EXPECT_TRUE(std::ranges::all_of(tomorrow, [](const Offer& offer) { return offer.card != 0 && offer.bought == 0; }));
    EXPECT_EQ(BagItemOf(*next.player, ItemIDs::RANDOM_SHOP)->param1, 0);
    EXPECT_EQ(BagItemOf(*next.player, ItemIDs::RANDOM_SHOP)->untilAt, static_cast<std::uint32_t>((today_ + 1) * kDay));

    // The draw is the player's and the day's: a shop stocked again on the same day is stocked alike.
    store_->Update(snsID, [](nlohmann::json& record) {
        (*devworld::PlayerStore::BagItem(record, ItemIDs::RANDOM_SHOP))["untilAt"] = 0;
    });
    // Setting untilAt to 0 makes the stored shop look expired although the day has not moved on.
    // The sign-in therefore draws again, and has to arrive at the same offers.
    EXPECT_EQ(OffersOf(*SignIn(snsID).player), tomorrow);
}

TEST_F(DevWorldTest, ABoxOpensIntoCardsAndTheSameDrawGivesTheSameCards) {
    // Opens a box for a new guest and returns the drawn lines as pairs of data id and count. It
    // runs once in each of two worlds, so it signs in its own guest and relies on nothing from
    // outside.
    const auto openFirstBox = [this] {
        const std::string snsID = SignIn("").snsID;
        store_->AddItem(snsID, ItemIDsBox, 1);
        OpenCardBox open;
        open.itemDataID = ItemIDsBox;
        std::optional<OpenCardBox::Result> opened = Ask<OpenCardBox::Result>(Packet::Type::OpenCardBox, open);
        EXPECT_TRUE(opened && opened->status == StatusCode::SUCCESS);
        const TPlayer after = *store_->Player(snsID);
        EXPECT_EQ(CountInBag(after, ItemIDsBox), 0);
        std::vector<std::pair<int, int>> lines;
        if (opened) {
            for (const TItem& line : opened->addItems) {
                if (line.dataID > 0) {
                    // The bag may already have held copies of a drawn card, so its count can
                    // exceed the line's. Lines with a negative id are money and have no place in
                    // the bag.
                    EXPECT_GE(CountInBag(after, line.dataID), line.count) << line.dataID;
                }
            }
        }
        bool card = false;
        if (!opened) return lines;
        for (const TItem& line : opened->addItems) {
            lines.emplace_back(line.dataID, line.count);
            // Card data ids are taken to lie between 1000 and 1999.
            card = card || (line.dataID >= 1000 && line.dataID < 2000);
        }
        EXPECT_TRUE(card) << "a card box holds a card";
        // The second open finds no box.
        EXPECT_EQ(Ask<OpenCardBox::Result>(Packet::Type::OpenCardBox, open)->status, StatusCode::NOT_ENOUGH_ITEM);
        return lines;
    };
    const std::vector<std::pair<int, int>> first = openFirstBox();
    EXPECT_FALSE(first.empty());
    // Without this, Start would load the saved players again, and the next guest would be the
    // second of an old world, not the first of a new one.
    std::filesystem::remove_all(folder_);
    Start();
    EXPECT_EQ(openFirstBox(), first) << "a new world's first guest draws alike";
}

TEST_F(DevWorldTest, TheSeasonPassRewardsAreClaimedInOrderUpToItsLevel) {
    const std::string snsID = SignIn("").snsID;
    std::int64_t passID = 0;
    store_->Update(snsID, [&passID](nlohmann::json& record) {
        // AddTo returns the line it filled, and its id is kept because a claim names the bag line,
        // not the data id.
        passID = devworld::PlayerStore::AddTo(record, 10001, 1).id;
        (*devworld::PlayerStore::BagItem(record, 10001))["level"] = 2;
        record["gameMoney"] = 0;
        record["cashMoney"] = 0;
    });
    // The argument picks the column of rewards, 0 for the free one and 1 for the paid one.
    const auto claim = [&](int paid) {
        UseCashItem use;
        use.itemID = passID;
        use.param1 = paid;
        return Ask<UseCashItem::Result>(Packet::Type::UseCashItem, use)->status;
    };
    EXPECT_EQ(claim(1), StatusCode::FAILED) << "the paid column needs the paid pass";
    EXPECT_EQ(claim(0), StatusCode::SUCCESS);
    // The purses began empty, so they show which rewards were paid and in what order: first 500
    // coins, then 10 rubies on top.
    EXPECT_EQ(PursesOf(*store_->Player(snsID)), (Purses{500, 0, 0}));
    EXPECT_EQ(claim(0), StatusCode::SUCCESS);
    EXPECT_EQ(PursesOf(*store_->Player(snsID)), (Purses{500, 10, 0}));
    EXPECT_EQ(claim(0), StatusCode::FAILED) << "level 2 has two free rewards";
}

TEST_F(DevWorldTest, ACardUpgradeTakesTheCopiesAndCoinsOfItsLevel) {
    const std::string snsID = SignIn("").snsID;
    struct Case {
        const char* name;
        // The columns are the state put into the record before the request and, after the status,
        // the state expected to be left. A levelAfter of 0 means that the card must not be in the
        // bag.
        int dataID, level, copies, coins;
        int status;
        int levelAfter, copiesAfter, coinsAfter;
    };
    // The dagger's first level needs 2 copies and 5 coins, its top level is 10.
    const std::vector<Case> cases{
        {"too few copies", 1000, 1, 1, 100, StatusCode::NOT_ENOUGH_ITEM, 1, 1, 100},
        {"too few coins", 1000, 1, 2, 4, StatusCode::NOT_ENOUGH_GAME_MONEY, 1, 2, 4},
        {"enough of both", 1000, 1, 3, 10, StatusCode::SUCCESS, 2, 1, 5},
        {"at the top level", 1000, 10, 900, 99999, StatusCode::FAILED, 10, 900, 99999},
        {"a card not owned", 1010, 1, 0, 99999, StatusCode::FAILED, 0, 0, 99999},
    };
    for (const Case& c : cases) {
        store_->Update(snsID, [&c](nlohmann::json& record) {
            record["gameMoney"] = c.coins;
            // BagItem gives null for a card the player does not own, so the last case sets the
            // coins and leaves the bag without card 1010.
            if (nlohmann::json* card = devworld::PlayerStore::BagItem(record, c.dataID)) {
                (*card)["level"] = c.level;
                (*card)["count"] = c.copies;
            }
        });
        UpgradeCard upgrade;
        upgrade.itemDataID = c.dataID;
        const std::optional<UpgradeCard::Result> result = Ask<UpgradeCard::Result>(Packet::Type::UpgradeCard, upgrade);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        const TPlayer after = *store_->Player(snsID);
        EXPECT_EQ(after.private_->gameMoney, c.coinsAfter) << c.name;
        const auto card = std::ranges::find(after.privateBag->items, c.dataID, &TItem::dataID);
        if (c.levelAfter == 0) {
            EXPECT_EQ(card, after.privateBag->items.end()) << c.name;
            continue;
        }
        ASSERT_NE(card, after.privateBag->items.end()) << c.name;
        // In the case that succeeds, 3 copies and 10 coins at level 1 pay 2 and 5, leaving level 2
        // with 1 copy and 5 coins. The refused cases must keep their numbers as they were.
        EXPECT_EQ(card->level, c.levelAfter) << c.name;
        EXPECT_EQ(card->count, c.copiesAfter) << c.name;
    }
}

TEST_F(DevWorldTest, UsingAnOwnedHeroEquipsItAndAnyOtherItemIsLeftToItsOwnUse) {
    const std::string snsID = SignIn("").snsID;
    // These are ids of bag lines, as opposed to the data ids 2001 and 1000 below. Being static,
    // they can be used in the Update lambda without a capture.
    static constexpr std::int64_t kSecondHero = 9001;
    static constexpr std::int64_t kCard = 9002;
    store_->Update(snsID, [](nlohmann::json& record) {
        record["items"].push_back({{"id", kSecondHero}, {"dataID", 2001}, {"count", 1}, {"level", 1}});
        record["items"].push_back({{"id", kCard}, {"dataID", 1000}, {"count", 1}, {"level", 1}});
    });
    const auto use = [this](std::int64_t id) {
        UseCashItem request;
        request.itemID = id;
        return Ask<UseCashItem::Result>(Packet::Type::UseCashItem, request)->status;
    };
    EXPECT_EQ(use(kSecondHero), StatusCode::SUCCESS);
    // The avatar must carry both the hero's data id and the id of the bag line it came from.
    EXPECT_EQ(store_->Player(snsID)->public_->avatar->dataID, 2001);
    EXPECT_EQ(store_->Player(snsID)->public_->avatar->id, kSecondHero);
    EXPECT_LT(use(kCard), 0);  // no pass: the season pass's answer
    // The refused use of a card must not have replaced the equipped hero.
    EXPECT_EQ(store_->Player(snsID)->public_->avatar->dataID, 2001);
}

TEST_F(DevWorldTest, ADamagedPlayersFileIsSetAsideAndANewOneBegun) {
    // The fixture already started a world on this folder, so its client and server are closed
    // before the file is overwritten.
    client_.CloseSilently();
    world_.reset();
    {
        std::filesystem::create_directories(folder_);
        // The text breaks off inside a list, so it cannot be parsed. The unnamed stream closes the
        // file at the end of the statement, before Start reads it.
        std::ofstream(folder_ / "players.json") << "{\"players\": [1, 2";
    }
    Start();
    EXPECT_EQ(SignIn("").status, StatusCode::SUCCESS);
    // The damaged text is moved to a file of its own, not deleted, and the sign-in above has
    // already created a fresh players file.
    EXPECT_TRUE(std::filesystem::exists(folder_ / "players.json.bad"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "players.json"));
}

}  // namespace

namespace {

// The packet keeps its default id, since it is handed to AnswerEdge directly and no reply has to
// be matched to it.
Packet JoinOf(int mode) {
    JoinRoom join;
    join.mode = mode;
    Packet packet;
    packet.type = Packet::Type::JoinRoom;
    Utility::AppendValue(packet, join);
    return packet;
}

// Gives the state of achievement 4033, or -1 while the player does not have it yet.
int FirstCoopState(const LoginResult& login) {
    for (const TAchievement& achievement : login.achievements) {
        if (achievement.id == 4033) return achievement.state;
    }
    return -1;
}

}  // namespace

TEST_F(DevWorldTest, TheLobbyTutorialsRequestsMoveTheGuestAlongItsLevels) {
    const LoginResult first = SignIn("");
    ASSERT_TRUE(first.player && first.player->public_ && first.player->public_->avatar);
    EXPECT_EQ(first.player->public_->rankEXP, 0);
    // The hero is a bag item the cards page can equip.
    EXPECT_NE(first.player->public_->avatar->id, 0);

    struct Step {
        const char* what;
        std::function<void()> request;
        int rankEXP;
        int firstCoop;  // -1: no such achievement yet
    };
    // The steps build on one another, so their order is part of the test. Two tutorial matches
    // take the guest from 0 to 50 and then 99, an ordinary room and a skip change nothing, and the
    // co-op match brings 100 along with the achievement. Edge requests go straight to dev_, as the
    // client here is connected to the world server alone.
    const Step steps[] = {
        {"first match", [&] { dev_->AnswerEdge(JoinOf(devworld::DevWorld::kPvpTutorialMode)); }, 50, -1},
        {"second match", [&] { dev_->AnswerEdge(JoinOf(devworld::DevWorld::kPvpTutorialMode)); }, 99, -1},
        {"an ordinary room", [&] { dev_->AnswerEdge(JoinOf(2)); }, 99, -1},
        {"the skip keeps a player past it", [&] { Ask<TutorialSkip::Result>(Packet::Type::TutorialSkip, TutorialSkip{}); }, 99, -1},
        {"co-op match", [&] { dev_->AnswerEdge(JoinOf(devworld::DevWorld::kCoopTutorialMode)); }, 100, 100},
    };
    for (const Step& step : steps) {
        step.request();
        // Signing in again reads the progress the way a client receives it, achievements included.
        const LoginResult now = SignIn(first.snsID);
        EXPECT_EQ(now.player->public_->rankEXP, step.rankEXP) << step.what;
        EXPECT_EQ(FirstCoopState(now), step.firstCoop) << step.what;
    }

    // The co-op ticket names the moment as its product and needs no receipt.
    BuyCashItem ticket;
    ticket.itemID = 8001;
    ticket.productID = "1798400000.250000";
    EXPECT_EQ(Ask<BuyCashItem::Result>(Packet::Type::BuyCashItem, ticket)->status, StatusCode::SUCCESS);

    GetAchievementReward reward;
    reward.id = 4033;
    std::optional<GetAchievementReward::Result> got = Ask<GetAchievementReward::Result>(Packet::Type::GetAchievementReward, reward);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, StatusCode::SUCCESS);
    EXPECT_FALSE(got->addItems.empty());
    // A state of 100 means the reward can be taken, and taking it moves the state to 101.
    EXPECT_EQ(FirstCoopState(SignIn(first.snsID)), 101);
    EXPECT_EQ(Ask<GetAchievementReward::Result>(Packet::Type::GetAchievementReward, reward)->status, StatusCode::FAILED)
        << "a reward is taken once";

    SetName rename;
    rename.name = "Ann";
    std::optional<SetName::Result> named = Ask<SetName::Result>(Packet::Type::SetName, rename);
    ASSERT_TRUE(named && named->player && named->player->public_);
    EXPECT_EQ(named->player->public_->name, "Ann");
    rename.name.clear();
    // An empty name is refused with a status of its own, not ignored.
    EXPECT_EQ(Ask<SetName::Result>(Packet::Type::SetName, rename)->status, StatusCode::FAILED);
}

TEST_F(DevWorldTest, ASkipMovesANewGuestToTheNameLevel) {
    const LoginResult first = SignIn("");
    ASSERT_EQ(Ask<TutorialSkip::Result>(Packet::Type::TutorialSkip, TutorialSkip{})->status, StatusCode::SUCCESS);
    // This is the same value a guest reaches after both tutorial matches, so a skip by that guest
    // has nothing left to raise.
    EXPECT_EQ(SignIn(first.snsID).player->public_->rankEXP, 99);
}

TEST_F(DevWorldTest, ANewGuestHasQuestsAndAchievementsUnderWayAndTakesEachRewardOnce) {
    const LoginResult first = SignIn("");
    // The pointer leads into the login result passed in, so that result has to stay alive as long
    // as the pointer is used.
    const auto find = [](const LoginResult& login, int id) -> const TAchievement* {
        for (const TAchievement& achievement : login.achievements) {
            if (achievement.id == id) return &achievement;
        }
        return nullptr;
    };
    const TAchievement* daily = find(first, 5001);
    ASSERT_NE(daily, nullptr);
    // The quest is seeded with its reward ready to take, which is why the claim below succeeds
    // without a match being played.
    EXPECT_EQ(daily->state, 100);
    EXPECT_EQ(daily->param1, 3);
    ASSERT_NE(find(first, 5102), nullptr);
    EXPECT_EQ(find(first, 5102)->param1, 1500);
    ASSERT_NE(find(first, 1999), nullptr);
    EXPECT_EQ(find(first, 3901), nullptr) << "the tutorial's goals are the tutorial's";

    GetAchievementReward reward;
    reward.id = 5001;
    EXPECT_EQ(Ask<GetAchievementReward::Result>(Packet::Type::GetAchievementReward, reward)->status, StatusCode::SUCCESS);
    // A sign-in is where missing quests could be seeded, so signing in again shows that a quest
    // already taken is left alone.
    const LoginResult again = SignIn(first.snsID);
    ASSERT_NE(find(again, 5001), nullptr);
    EXPECT_EQ(find(again, 5001)->state, 101) << "a taken reward is not seeded again";
    EXPECT_EQ(find(again, 5001)->param1, 3);
    EXPECT_EQ(Ask<GetAchievementReward::Result>(Packet::Type::GetAchievementReward, reward)->status, StatusCode::FAILED);
}

namespace {

TEST_F(DevWorldTest, MailIsSeededOnceAndReadingPaysWhatItCarries) {
    const LoginResult login = SignIn("");
    EXPECT_TRUE(login.badgeNewMails);
    // The amount is copied before any mail is read, so the payment can be checked as a difference.
    const int coins = login.player->private_->gameMoney;
    std::optional<GetMailbox::Result> box = Ask<GetMailbox::Result>(Packet::Type::GetMailbox, GetMailbox{});
    ASSERT_TRUE(box.has_value());
    ASSERT_EQ(box->mails.size(), 4u);
    EXPECT_TRUE(std::ranges::any_of(box->mails, [](const TMail& mail) { return !mail.item; })) << "one is only a message";

    ReadMail one;
    // The test relies on the first mail being the one with coins, which the check of the item's
    // data id confirms.
    one.mailID = box->mails[0].id;
    std::optional<ReadMail::Result> read = Ask<ReadMail::Result>(Packet::Type::ReadMail, one);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, StatusCode::SUCCESS);
    ASSERT_EQ(read->addItems.size(), 1u);
    EXPECT_EQ(read->addItems[0].dataID, ItemIDs::COIN);
    EXPECT_EQ(store_->Player(login.snsID)->private_->gameMoney, coins + read->addItems[0].count);
    EXPECT_EQ(Ask<ReadMail::Result>(Packet::Type::ReadMail, one)->status, StatusCode::FAILED) << "a mail is read once";

    ReadMail all;
    // An id of -1 reads whatever is still unread.
    all.mailID = -1;
    read = Ask<ReadMail::Result>(Packet::Type::ReadMail, all);
    ASSERT_TRUE(read.has_value());
    // Three of the four mails are left at this point, and one of them carries no item, so two
    // lines are paid.
    EXPECT_EQ(read->addItems.size(), 2u) << "the rubies and the card; the message pays nothing";
    EXPECT_TRUE(Ask<GetMailbox::Result>(Packet::Type::GetMailbox, GetMailbox{})->mails.empty());

    // After the restart the mailbox comes from the saved file, which has to remember that the
    // mails were seeded and read.
    Start();
    EXPECT_FALSE(SignIn(login.snsID).badgeNewMails) << "read mail does not come back in the next run";
    EXPECT_FALSE(Ask<RecommendName::Result>(Packet::Type::RecommendName, RecommendName{})->name.empty());
}

}  // namespace
