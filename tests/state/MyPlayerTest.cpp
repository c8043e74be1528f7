/*
 * Checks the signed-in player's state: queries over the bag, the clan and the achievements, and
 * the changes made by pushed packets and by using an item. Push tests hand a packet straight to
 * the player and then compare the stored records with the sequence of events on the fake hub. The
 * two tables start from a small fixed state, so a row tells only what is pushed and what must be
 * left afterwards. Item use goes through a loopback server instead, and its outcome appears only
 * once the client has been pumped.
 */
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "engine/Log.h"
#include "net/WorldClient.h"
#include "state/ClanRole.h"
#include "state/NewCardList.h"

namespace {

using namespace state_test;
using Events = std::vector<GameEventType>;
constexpr auto MY_PLAYER_UPDATED = GameEventType::MY_PLAYER_UPDATED;
constexpr auto MY_ACHIEVEMENT_UPDATED = GameEventType::MY_ACHIEVEMENT_UPDATED;
constexpr auto NEW_CARD = GameEventType::TAB_ITEMS_NEW_CARD_UPDATED;

std::vector<std::int64_t> Ids(const std::vector<TItem>& items) {
    std::vector<std::int64_t> ids;
    for (const TItem& item : items) ids.push_back(item.id);
    return ids;
}

TPlayer Member(std::int64_t id, std::int32_t role) {
    TPlayer member;
    member.id = id;
    member.clan = std::make_unique<TPlayerClan>();
    member.clan->role = role;
    return member;
}

using SignedInPlayerTest = StateTest;

TEST_F(SignedInPlayerTest, BagQueriesWalkTheBagInOrder) {
    MyPlayer& player = SignIn(Bag(Item(1, 1003, 2), Item(2, 1000, 3), Item(3, 1211), Item(4, 1003, 5), Item(5, 3000, 7),
                                  Item(6, 4444)));
    std::vector<std::int64_t> cards;
    for (const TItem* card : player.allCards()) cards.push_back(card->id);
    // The hidden card 1211, the coin 3000 and the undefined 4444 are left out. Records 1 and 4
    // share data id 1003, so a stable order matters: 1 stands before 4 as in the bag.
    EXPECT_EQ(cards, (std::vector<std::int64_t>{2, 1, 4})) << "visible cards by data id, equal ids in bag order";

    EXPECT_TRUE(player.HasItem(1003));
    // Two kinds of id are in play: this lookup takes a data id and returns the first matching
    // record, while GetItem takes the id of the record itself.
    EXPECT_EQ(player.GetItemByItemID(1003)->id, 1);
    EXPECT_EQ(player.GetItem(4)->dataID, 1003);
    EXPECT_EQ(player.GetItem(99), nullptr);
    // The counts of both records are added, 2 + 5, so a stack split over several records still
    // counts as a whole.
    EXPECT_EQ(player.CountItems(1003), 7);
    EXPECT_EQ(player.CountItems(2000), 0);

    const TItem made = player.GetOrCreateItem(2000);
    EXPECT_EQ(made.dataID, 2000);
    EXPECT_EQ(made.count, 0);
    EXPECT_FALSE(player.HasItem(2000)) << "a made item is not put into the bag";

    const TItem* replaced = player.UpdateMyItem(Item(4, 1003, 9));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(player.GetItem(4)->count, 9);
    // Matching goes by record id: 77 is unknown, so nothing is stored even though the bag holds
    // another item with data id 1000. Adding new records is left to the push handler.
    EXPECT_EQ(player.UpdateMyItem(Item(77, 1000)), nullptr);
    EXPECT_EQ(Ids(player.tplayer().privateBag->items), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(player.IsEquipped(1));
    EXPECT_FALSE(player.IsEquippedByDataID(1003));
}

TEST_F(SignedInPlayerTest, AMissingBagOrPublicPartReadsAsEmpty) {
    MyPlayer& player = SignIn(nullptr);
    // The public part is removed by hand to reach the null branch of the tutorial check; a later
    // rank level of 1 is enough to count as cleared.
    player.tplayer().public_.reset();
    EXPECT_FALSE(player.HasItem(1000));
    EXPECT_TRUE(player.allCards().empty());
    EXPECT_EQ(player.UpdateMyItem(Item(1, 1000)), nullptr);
    EXPECT_FALSE(player.IsTutorialCleared());
    player.tplayer().public_ = std::make_unique<TPlayerPublic>();
    player.tplayer().public_->rankLevel = 1;
    EXPECT_TRUE(player.IsTutorialCleared());
}

TEST_F(SignedInPlayerTest, TheClanRoleComesFromTheFetchedClanOnly) {
    MyPlayer& player = SignIn(Bag());
    player.tplayer().clan = std::make_unique<TPlayerClan>();
    // The player's own record claims MASTER, but the role is read from the member list of tclan.
    // This value must therefore have no effect on the results below.
    player.tplayer().clan->role = ClanRole::MASTER;
    EXPECT_EQ(player.clanRole(), ClanRole::NORMAL) << "no fetched clan";
    EXPECT_EQ(player.clanMaster(), nullptr);

    player.tclan = std::make_unique<TClan>();
    player.tclan->players.push_back(Member(8, ClanRole::SUB_MASTER));
    player.tclan->players.push_back(Member(9, ClanRole::MASTER));
    player.tclan->players.push_back(Member(10, ClanRole::SUB_MASTER));
    EXPECT_EQ(player.clanRole(), ClanRole::NORMAL) << "not a member";
    EXPECT_EQ(player.clanMaster()->id, 9);
    // Members 8 and 10 both hold the role; the first in list order is returned.
    EXPECT_EQ(player.clanSubMaster()->id, 8);
    // The signed-in player has id 5, so only with this entry does the lookup find a role of its
    // own.
    player.tclan->players.push_back(Member(5, ClanRole::SUB_MASTER));
    EXPECT_EQ(player.clanRole(), ClanRole::SUB_MASTER);
}

TEST_F(SignedInPlayerTest, AchievementQueriesTellCompletedFromRewarded) {
    MyPlayer& player = SignIn(Bag(), Achievements(Achievement(50, 100), Achievement(51, 101), Achievement(60, 0)));
    EXPECT_TRUE(player.IsAchievementCompleted(50));
    EXPECT_FALSE(player.IsAchievementGotReward(50));
    // The two queries exclude each other: state 100 is completed with the reward still open, and
    // 101 is rewarded and no longer reported as completed. Code that wants "done in either way"
    // has to ask both.
    EXPECT_FALSE(player.IsAchievementCompleted(51));
    EXPECT_TRUE(player.IsAchievementGotReward(51));
    EXPECT_FALSE(player.IsAchievementCompleted(60));
    EXPECT_EQ(player.GetAchievement(99), nullptr);
}

TEST_F(SignedInPlayerTest, TheCriticalPercentAddsOwnedHeroesAndVisibleCards) {
    // Hero 2000 at level 3 gives 6; the beta hero and the hidden card give
    // nothing; cards 1000 twice and 1003 once give 1.5 + 1.5 + 0.25.
    MyPlayer& player = SignIn(Bag(Item(1, 2000, 1, 3), Item(2, 2001), Item(3, 1000), Item(4, 1000), Item(5, 1003),
                                  Item(6, 1211), Item(7, 3000)));
    // The total is 9.25. Each record of card 1000 contributes by itself, so duplicates add up, and
    // the coin 3000 gives nothing.
    EXPECT_FLOAT_EQ(player.GetCriticalPercent(), 6 + 1.5f + 1.5f + 0.25f);
    EXPECT_FLOAT_EQ(SignIn(Bag()).GetCriticalPercent(), 0);
}

// One pushed item and the state it must leave behind. The name becomes part of the test's name, so
// it has to be unique in the table and made of letters and digits. Both bagAfter and events are
// compared in order.
struct CashCase {
    const char* name;
    bool hasBag;
    std::int64_t pushedID;
    std::int32_t dataID;
    std::vector<std::int64_t> bagAfter;
    std::string newCardsAfter;
    Events events;
};

class CashItemUpdatedTest : public StateTest, public ::testing::WithParamInterface<CashCase> {};

TEST_P(CashItemUpdatedTest, UpdatesTheBagAndMarksNewCards) {
    const CashCase& c = GetParam();
    MyPlayer& player = SignIn(c.hasBag ? Bag(Item(1, 1000), Item(2, 3000)) : nullptr);
    CashItemUpdated push;
    push.item = std::make_unique<TItem>(Item(c.pushedID, c.dataID, 4));
    Push(player, Packet::Type::CashItemUpdated, push);

    // Must stop the test on failure, because the next line dereferences the bag. In the row that
    // starts without one, the push itself has to create it.
    ASSERT_NE(player.tplayer().privateBag, nullptr);
    EXPECT_EQ(Ids(player.tplayer().privateBag->items), c.bagAfter);
    EXPECT_EQ(player.GetItem(c.pushedID)->count, 4);
    EXPECT_EQ(NewCardList::GetNewCardsPrefs(), c.newCardsAfter);
    EXPECT_EQ(hub_.raised, c.events);
}

// A known record id is replaced and marks nothing; an unknown one is appended, and marked only if
// it is a card or a hero that is not also a card. NEW_CARD stands before MY_PLAYER_UPDATED because
// marking happens before the append, so a listener to the first event does not yet find the item
// in the bag.
INSTANTIATE_TEST_SUITE_P(
    Pushes, CashItemUpdatedTest,
    ::testing::Values(CashCase{"OwnedItemReplacedInPlace", true, 1, 1000, {1, 2}, "", {MY_PLAYER_UPDATED}},
                      CashCase{"NewCardMarkedThenAppended", true, 3, 1003, {1, 2, 3}, "1003", {NEW_CARD, MY_PLAYER_UPDATED}},
                      CashCase{"NewHeroMarked", true, 3, 2000, {1, 2, 3}, "2000", {NEW_CARD, MY_PLAYER_UPDATED}},
                      CashCase{"HeroThatIsACardNotMarked", true, 3, 2002, {1, 2, 3}, "", {MY_PLAYER_UPDATED}},
                      CashCase{"CoinNotMarked", true, 3, 3000, {1, 2, 3}, "", {MY_PLAYER_UPDATED}},
                      CashCase{"UndefinedItemStillAppended", true, 3, 4444, {1, 2, 3}, "", {MY_PLAYER_UPDATED}},
                      CashCase{"NoBagMakesOne", false, 3, 3000, {3}, "", {MY_PLAYER_UPDATED}}),
    [](const ::testing::TestParamInfo<CashCase>& info) { return info.param.name; });

TEST_F(SignedInPlayerTest, AListenerThatReplacesTheBagDuringTheBadgeLeavesNothingDangling) {
    MyPlayer& player = SignIn(Bag(Item(1, 1000)));
    hub_.onEvent = [&](GameEvent& e) {
        // SetTPlayer below raises MY_PLAYER_UPDATED, which comes back into this listener; the
        // check ends that inner call.
        if (e.type != NEW_CARD) return;
        TPlayer update;
        update.privateBag = std::make_unique<TPlayerPrivateBag>();
        player.SetTPlayer(std::move(update));
    };
    CashItemUpdated push;
    push.item = std::make_unique<TItem>(Item(3, 1003));
    Push(player, Packet::Type::CashItemUpdated, push);
    EXPECT_EQ(Ids(player.tplayer().privateBag->items), std::vector<std::int64_t>{3}) << "appended to the new bag";
    // The first player update comes from SetTPlayer inside the listener, the second from the
    // handler once it has appended. A bag pointer fetched before NEW_CARD was raised would point
    // to freed memory by then, so the bag has to be looked up again afterwards.
    EXPECT_EQ(hub_.raised, (Events{NEW_CARD, MY_PLAYER_UPDATED, MY_PLAYER_UPDATED}));
}

TEST_F(SignedInPlayerTest, PushesWithoutTheirRecordOrUnreadableAreLoggedAndChangeNothing) {
    MyPlayer& player = SignIn(Bag(Item(1, 1000)));
    engine::LogCapture log;
    Push(player, Packet::Type::CashItemUpdated, CashItemUpdated{});
    Push(player, Packet::Type::AchievementUpdated, AchievementUpdated{});
    // Push encodes a proper record, so a body that cannot be read is put together by hand and
    // handed over as the socket event. The handler has to absorb the failure: an exception leaving
    // HandleEvent would fail the test.
    auto broken = std::make_shared<Packet>();
    broken->type = Packet::Type::CashItemUpdated;
    broken->GetExtensionObject(true)->bytes = {0xB2, 0x13, 0x10, 0x0A};  // field 310, length past the end
    GameEvent::Handle event = GameEvent::Get(GameEventType::SOCKET_GOT_PACKET, Client::PacketPtr(broken));
    player.HandleEvent(*event);
    EXPECT_EQ(player.tplayer().privateBag->items.size(), 1u);
    EXPECT_TRUE(hub_.raised.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CashItemUpdated without an item"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MyPlayer packet"));
}

struct AchievementCase {
    const char* name;
    std::int32_t id;
    std::int32_t state;
    std::vector<std::pair<std::int32_t, std::int32_t>> after;  // id, state
    std::vector<std::string> toasts;
};

class AchievementUpdatedTest : public StateTest, public ::testing::WithParamInterface<AchievementCase> {};

TEST_P(AchievementUpdatedTest, StoresOrRemovesTheRecordToastsCompletionAndAlwaysRaisesTheEvent) {
    const AchievementCase& c = GetParam();
    MyPlayer& player = SignIn(Bag(), Achievements(Achievement(50, 0), Achievement(60, 100)));
    AchievementUpdated push;
    push.achievement = std::make_unique<TAchievement>(Achievement(c.id, c.state));
    Push(player, Packet::Type::AchievementUpdated, push);

    std::vector<std::pair<std::int32_t, std::int32_t>> after;
    for (const TAchievement& a : player.achievements) after.emplace_back(a.id, a.state);
    // Positions count too: a replaced record keeps its place and a new one goes to the end.
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(hub_.toasts, c.toasts);
    EXPECT_EQ(hub_.raised, Events{MY_ACHIEVEMENT_UPDATED});
}

// State 100 toasts on each push, even for 60, which was at 100 already and has neither name nor
// description, hence the bare "Done: ". State -1 removes the record if there is one. The last row
// changes nothing and must still raise the event.
INSTANTIATE_TEST_SUITE_P(
    Pushes, AchievementUpdatedTest,
    ::testing::Values(
        AchievementCase{"ProgressReplaces", 50, 3, {{50, 3}, {60, 100}}, {}},
        AchievementCase{"NewIsAppended", 51, 0, {{50, 0}, {60, 100}, {51, 0}}, {}},
        AchievementCase{"CompletionToastsTheName", 50, 100, {{50, 100}, {60, 100}}, {"Done: First blood"}},
        AchievementCase{"NoNameToastsTheDescription", 51, 100, {{50, 0}, {60, 100}, {51, 100}}, {"Done: Win twice"}},
        AchievementCase{"CompletedAgainToastsAgain", 60, 100, {{50, 0}, {60, 100}}, {"Done: "}},
        AchievementCase{"UndefinedIsStoredWithoutToast", 99, 100, {{50, 0}, {60, 100}, {99, 100}}, {}},
        AchievementCase{"DisabledIsRemoved", 50, -1, {{60, 100}}, {}},
        AchievementCase{"DisabledAndAbsentChangesNothing", 51, -1, {{50, 0}, {60, 100}}, {}}),
    [](const ::testing::TestParamInfo<AchievementCase>& info) { return info.param.name; });

TEST_F(SignedInPlayerTest, UsingAnItemReportsTheReplyAndRunsOnSuccess) {
    loopback::LoopbackServer world;
    WorldClient::Get().Connect("127.0.0.1", world.port());
    MyPlayer& player = SignIn(Bag(Item(41, 30001)));
    // Refused locally: the two packets counted at the end are those of the later uses.
    EXPECT_FALSE(player.UseCashItemByDataID(30002, 0, 0, {}, false, true)) << "not owned";

    int successes = 0;
    // The data id is resolved before sending, so the packet carries record id 41 and not 30001.
    // The final argument asks for a silent use.
    ASSERT_TRUE(player.UseCashItemByDataID(30001, 3, 4, [&] { ++successes; }, false, false));
    UseCashItem::Result ok;
    ok.message = "used";
    ASSERT_TRUE(Answer(world, Packet::Type::UseCashItem, 1, Packet::Type::UseCashItemResult, ok));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.statuses.size() == 1; }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(hub_.statuses[0].message, "") << "a silent use clears the message";
    EXPECT_FALSE(hub_.statuses[0].verbose);

    // This use is not silent, and the text of the refusal reaches the status while the success
    // action is left out.
    player.UseCashItem(41, 0, 0, [&] { ++successes; }, false, true);
    UseCashItem::Result refused;
    refused.status = -1;
    refused.message = "no";
    ASSERT_TRUE(Answer(world, Packet::Type::UseCashItem, 2, Packet::Type::UseCashItemResult, refused));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.statuses.size() == 2; }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(hub_.statuses[1].message, "no");

    const auto sent = world.WaitForPackets(Packet::Type::UseCashItem, 2, std::chrono::seconds(5));
    ASSERT_EQ(sent.size(), 2u);
    const auto first = Utility::Get<UseCashItem>(*sent[0]);
    EXPECT_EQ(first->itemID, 41);
    EXPECT_EQ(first->param1, 3);
    EXPECT_EQ(first->param2, 4);
    // Closes the shared client while the local server still exists, and leaves no connection to
    // later tests.
    WorldClient::Get().CloseSilently();
}

}  // namespace
