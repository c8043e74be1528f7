/*
 * Drives finished rooms into the result popups and checks what the player sees, hears and has
 * reported to analytics. End joins a running room, sets its outcome and start time, and then
 * signals ENDED, after which the tests fetch the popup from GameManager and read its widgets. One
 * test skips End and initialises the popup by hand to watch a gauge from its starting value. The
 * deck view has its own fixture, which refreshes an instance of its template directly with no
 * room, and the play time text is checked through a plain function call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityTime.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "engine/Template.h"
#include "popups/Panel_Deck.h"
#include "ui/Cell_Card.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GameResult_SinglePlay.h"
#include "popups/Popup_GameResult_Statistics.h"

namespace results_testing {
namespace {

constexpr int kHero = 2000;  // needs 4 copies at level 3

// The spawn count of 3 is the same for each entry, so a statistics row that reads 3 has found the
// entry of its card, while a card without one reads 0.
TPlayerGameStat Stat(int dataID, int damage, int kills = 0, int bossKills = 0) {
    TPlayerGameStat stat;
    stat.card = std::make_unique<TItem>(Item(dataID));
    stat.spawnCnt = 3;
    stat.maxLevel = 2;
    stat.totalDamage = damage;
    stat.killNotBoss = kills;
    stat.killBoss = bossKills;
    return stat;
}

// A player whose hero carries the five cards 1000..1004 and who played them.
TPlayer Fighter(std::int64_t id, std::uint32_t deck, std::uint32_t team, const std::string& name, int rankEXP,
                bool bot = false) {
    TPlayer player = MakePlayer(id, deck, team, name, rankEXP);
    player.public_->isBot = bot;
    // One copy at level 3, the level at which this hero needs 4 copies.
    player.public_->avatar = std::make_unique<TItem>(Item(kHero, 1, 3));
    // The order of the cards sets their cells: 1000 lands in cell 0 and 1004 in cell 4. The marker
    // and statistics checks index cells by this order.
    for (int card = 1000; card < 1005; ++card) player.public_->avatar->cards.push_back(Item(card));
    return player;
}

class ResultPopupsTest : public ResultsTest {
protected:
    // The room of `mode` ends as given: the player's and the other side's
    // records arrive with their statistics, then the room reaches ENDED.
    Room& End(int mode, int wave, std::uint32_t winners, TPlayer me, std::optional<TPlayer> other,
              std::uint32_t createdAgo = 61) {
        // Without another player this list stays empty and the room holds only the signed-in
        // player.
        std::vector<TPlayer> others;
        if (other) others.push_back(CopyRecord(*other));
        // The room is joined while still PLAYING, so that ENDED arrives as a change of state. The
        // wave, the winner and the start time must be set between the two, because the result is
        // built from them.
        Room& room = Join(mode, RoomState::PLAYING, CopyRecord(me), std::move(others));
        room.troom.wave = wave;
        room.troom.winnerTeamTag = winners;
        // The arithmetic is unsigned and wraps, so a negative age cast to uint32 puts the start of
        // the room after the present time.
        room.troom.createdAt = static_cast<std::uint32_t>(Utility::GetTime()) - createdAgo;
        // Both players are frozen before the state change, while the room still lists them.
        room.myTroomPlayerFreezed = room.myTRoomPlayer();
        room.otherTroomPlayerFreezed = room.otherTRoomPlayer();
        room.HandleStateChanged(RoomState::ENDED);
        Frame();
        return room;
    }

    // A null handle counts as not shown, so a missing part and an inactive one give the same
    // answer. A test that must tell them apart checks the handle itself.
    static bool Shown(const engine::Handle<engine::SceneObject>& part) { return part && part->ActiveSelf(); }
};

// Walks through the room modes and outcomes in one signed-in session, ending a new room for each
// case and closing its popup before the next.
TEST_F(ResultPopupsTest, EachRoomEndingShowsItsResultAndReportsGameEnd) {
    struct Case {
        const char* name;
        int mode;
        int wave;
        // The winning team's tag, or 0 when no team won. The co-op and single play cases pass 0
        // and are decided by the wave alone.
        std::uint32_t winners;
        bool singlePlay;
        bool won;
        std::string banner;
        std::string gameEnd;
    };
    // The cleared count is one less than the wave reached: wave 6 gives "Wave 5 cleared!" and
    // Wave=5, while wave 1 gives 0 and counts as a failure. In PVP only the player's own team tag
    // is a win, so a tag of 0 reads as a defeat.
    const Case cases[] = {
        {"pvp won", RoomMode::PVP, 3, kMyTeam, false, true, "Victory",
         "Mode=1,IsWin=True,IsBot=True,PlayerRank=900,OtherRank=1200"},
        {"pvp lost", RoomMode::PVP, 3, kOtherTeam, false, false, "Defeat",
         "Mode=1,IsWin=False,IsBot=True,PlayerRank=900,OtherRank=1200"},
        {"nobody won", RoomMode::PVP, 3, 0, false, false, "Defeat",
         "Mode=1,IsWin=False,IsBot=True,PlayerRank=900,OtherRank=1200"},
        {"co-op wave 6", RoomMode::COOPERATIVE, 6, 0, false, true, "Wave 5 cleared!",
         "Mode=2,Wave=5,IsBot=True,PlayerRank=900,OtherRank=1200"},
        {"co-op failed", RoomMode::COOPERATIVE, 1, 0, false, false, "Failed",
         "Mode=2,Wave=0,IsBot=True,PlayerRank=900,OtherRank=1200"},
        {"single play wave 4", RoomMode::SINGLE, 4, 0, true, true, "Wave 3 cleared!",
         "Mode=5,Wave=3,IsBot=True,PlayerRank=900,OtherRank=1200"},
        {"limited single failed", RoomMode::SINGLE_LIMITED, 1, 0, true, false, "Failed",
         "Mode=9,Wave=0,IsBot=True,PlayerRank=900,OtherRank=1200"},
    };
    SignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders keep adding up within a test. Emptying them lets the exact comparisons
        // below prove one sound and one event per ending.
        Analytics().events.clear();
        resultSounds_.clear();
        // The opponent is flagged as a bot, which the IsBot=True in the expected events depends
        // on.
        End(c.mode, c.wave, c.winners, Fighter(kMe, kMyDeck, kMyTeam, "Me", 1200),
            Fighter(kOther, kOtherDeck, kOtherTeam, "Bot", 900, true));
        auto* result = GameManager::Get().GetPopup<Popup_GameResult>();
        auto* single = GameManager::Get().GetPopup<Popup_GameResult_SinglePlay>();
        // Exactly one of the two popups may exist. These checks are fatal because the branches
        // below dereference whichever was found.
        ASSERT_EQ(result != nullptr, !c.singlePlay);
        ASSERT_EQ(single != nullptr, c.singlePlay);
        EXPECT_EQ(resultSounds_, std::vector<std::string>{c.won ? "win" : "lose"});
        EXPECT_EQ(GameEnds(), std::vector<std::string>{c.gameEnd});
        if (result) {
            EXPECT_EQ(Shown(result->goWin), c.won);
            EXPECT_EQ(Shown(result->goLose), !c.won);
            EXPECT_EQ((c.won ? result->txtWin : result->txtLose)->text, c.banner);
            // The special font size is expected for a failed co-op run, whose label reads
            // "Failed", and not checked for a PVP defeat.
            if (!RoomMode::isPVP(c.mode) && !c.won) {
                EXPECT_EQ(result->txtLose->fontSize, Popup_GameResult::kFailedFontSize);
            }
            // 61 s since the start, give or take the second that may tick meanwhile.
            EXPECT_THAT(result->txtPlayTime->text, ::testing::AnyOf("1m 1s", "1m 2s"));
            EXPECT_EQ(result->opponentDeck->txtName->text, "Bot");
            EXPECT_TRUE(GameManager::Get().BackPopup());  // swallowed: the way out is the lobby button
            EXPECT_FALSE(result->IsHidden());
            // Closed here, with a frame run at the end of the loop, so that the next case looks up
            // its own popup.
            result->Hide();
        } else {
            EXPECT_EQ(single->txtWave->text, c.banner);
            EXPECT_EQ(single->myDeck->txtName->text, "Me");
            EXPECT_EQ(single->myDeck2->txtName->text, "Bot");
            EXPECT_EQ(single->myDeck->imgHeroPortraitIcon->material.greyscale, !c.won);
            single->Hide();
        }
        Frame();
    }
}

// Combines three gaps in one ending: a hero missing from the bag, no second player, and a room
// start that lies in the future.
TEST_F(ResultPopupsTest, WithoutHeroCopiesOrAnOpponentOrATrueClockTheResultStillHolds) {
    SignIn();  // owns no copy of the hero: no count to grow
    TPlayer me = Fighter(kMe, kMyDeck, kMyTeam, "Me", 1200);
    // Two rewards of different kinds: copies of the hero, which get no cell in the reward row, and
    // coins, which do.
    me.game->rewards = ItemList(Item(kHero, 2), Item(-1, 150));
    // Alone in the room, and the device clock an hour behind the room's start.
    End(RoomMode::COOPERATIVE, 3, 0, std::move(me), std::nullopt, static_cast<std::uint32_t>(-3600));
    auto* result = GameManager::Get().GetPopup<Popup_GameResult>();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(Shown(result->panel_heroExp));
    EXPECT_EQ(result->txtPlayTime->text, "0s");
    EXPECT_FALSE(result->goAddFriend);  // no opponent: no friend to add
    EXPECT_FALSE(result->imgCharacter->Enabled()) << "a hero without a picture leaves no blank block";
    EXPECT_EQ(result->opponentDeck->tplayer(), nullptr);
    EXPECT_EQ(result->opponentDeck->txtName->text, "");
    // Wave 3 was reached, so 2 are reported as cleared. With no opponent, IsBot falls back to
    // False.
    EXPECT_EQ(GameEnds(), std::vector<std::string>{"Mode=2,Wave=2,IsBot=False,PlayerRank=0,OtherRank=1200"});
    // The hero's copies are kept from the row; the coins get a cell.
    engine::SceneObject* row = result->rewardCellTemplate->Parent();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->ActiveSelf());
    // The template stays in the row as a child, so a count of 2 means the template and one coin
    // cell.
    EXPECT_EQ(row->ChildCount(), 2u);
    result->OnAddFriend();  // nothing to send, nothing breaks

    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(result->canvasGroup->Alpha(), 1.0f);  // faded in
    // Leaving for the town gives up the room, so this step comes after the checks that need the
    // popup.
    result->OnTown();
    EXPECT_EQ(GameManager::Get().room(), nullptr);
}

// Follows the hero gauge from its starting text to its final one: 4 owned copies plus 2 rewarded
// ones make 6, against the 4 needed.
TEST_F(ResultPopupsTest, TheHeroGaugeGrowsByTheRewardedCopies) {
    SignIn(ItemList(Item(kHero, 4, 3)));
    TPlayer me = Fighter(kMe, kMyDeck, kMyTeam, "Me", 0);
    me.game->rewards = ItemList(Item(kHero, 2));  // only copies: an empty but visible reward row
    std::vector<TPlayer> none;
    Room& room = Join(RoomMode::COOPERATIVE, RoomState::PLAYING, std::move(me), std::move(none));
    room.troom.wave = 2;
    // The popup is shown and initialised directly instead of through End, and no frame runs before
    // the first checks. They therefore see the gauge before its animation moves it.
    auto& result = *GameManager::Get().ShowPopup<Popup_GameResult>();
    result.Initialize(room, 4);
    engine::SceneObject* gauge = Utility::Get(*result.panel_heroExp, "Panel_Count");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(Shown(result.panel_heroExp));
    EXPECT_EQ(Utility::Get<engine::Label>(*gauge, "Text")->text, "4 / 4");
    EXPECT_EQ(Utility::Get<engine::Label>(*gauge, "Level")->text, "3");
    EXPECT_EQ(Utility::Get<engine::Image>(*gauge, "Fill_On")->color, (engine::Color{1, 1, 1, 1}));  // full from the start
    EXPECT_TRUE(result.rewardCellTemplate->Parent()->ActiveSelf());
    // Only the template is in the row, since the hero's copies feed the gauge and get no cell.
    EXPECT_EQ(result.rewardCellTemplate->Parent()->ChildCount(), 1u);
    for (int i = 0; i < 4 * 60; ++i) Frame();  // the delay and the tween
    EXPECT_EQ(Utility::Get<engine::Label>(*gauge, "Text")->text, "6 / 4");
    // The text goes past the need, but the slider stops at its full value: 6 / 4 would be 1.5 and
    // is held at 1.
    EXPECT_FLOAT_EQ(gauge->GetComponent<engine::Slider>()->Value(), 1.0f);
}

TEST_F(ResultPopupsTest, TheBestDamageMarkerTakesTheFirstOfTheTopCardsOnEachSide) {
    SignIn();
    TPlayer me = Fighter(kMe, kMyDeck, kMyTeam, "Me", 0);
    // 1001 and 1003 tie at the top; 1004 has no entry.
    for (auto [card, damage] : {std::pair{1000, 10}, {1001, 500}, {1002, 20}, {1003, 500}}) {
        // Four entries with 2 kills and 1 boss kill each give the totals of 8 and 4 read below.
        // The opponent's entry uses the defaults of 0 for both.
        me.game->stats.push_back(Stat(card, damage, 2, 1));
    }
    TPlayer other = Fighter(kOther, kOtherDeck, kOtherTeam, "Op", 0);
    other.game->stats.push_back(Stat(1004, 100));  // below our top: the maximum is each side's own
    Room& room = End(RoomMode::PVP, 2, kMyTeam, std::move(me), std::move(other));
    auto* result = GameManager::Get().GetPopup<Popup_GameResult>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->txtUnitKill->text, "8");
    EXPECT_EQ(result->txtBossKill->text, "4");
    // Finds the marker by name inside the given deck and compares positions exactly, so it must
    // sit on the cell itself and not merely near it.
    auto markerAt = [](Panel_Deck& deck, std::size_t cell) {
        const engine::SceneObject* marker = Utility::Get(deck, "Best_ef");
        // Behind the cards, which stay readable over it.
        return marker->SiblingIndex() == 0 &&
               marker->Transform().Position() == deck.cards[cell]->Owner().Transform().Position();
    };
    // Cells 1 and 3 tie at 500 damage and the earlier one takes the marker. On the other side 1004
    // has the only entry, so its cell 4 wins with just 100.
    EXPECT_TRUE(markerAt(*result->myDeck, 1));
    EXPECT_TRUE(markerAt(*result->opponentDeck, 4));
    EXPECT_TRUE(result->myDeck2->cards[0]->bt->interactable);

    result->OnStatistics();
    auto* statistics = GameManager::Get().GetPopup<Popup_GameResult_Statistics>();
    ASSERT_NE(statistics, nullptr);
    Frame(2);  // the rows fill a frame later
    // Reads a label by name. The row and the label are dereferenced unchecked, so both must exist.
    auto text = [](const engine::Handle<engine::SceneObject>& row, const char* name) {
        return Utility::Get<engine::Label>(*row, name)->text;
    };
    EXPECT_EQ(text(statistics->goMyStats[1], "Damage"), "500");
    EXPECT_EQ(text(statistics->goMyStats[1], "Count"), "3");
    // Card 1004 has no entry on this side, so its row reads count 0, level 1 and damage 0, joined
    // here as "010".
    EXPECT_EQ(text(statistics->goMyStats[4], "Count") + text(statistics->goMyStats[4], "Level") +
                  text(statistics->goMyStats[4], "Damage"),
              "010");
    // The markers are placed on the card cell inside a row, not on the row, so that cell's
    // position is the one to compare.
    const auto cellOf = [](const engine::Handle<engine::SceneObject>& row) {
        return Utility::Get(*row, "Cell_Card")->Transform().Position();
    };
    EXPECT_EQ(statistics->goMyBest->Transform().Position(), cellOf(statistics->goMyStats[1]));
    EXPECT_EQ(statistics->goOpBest->Transform().Position(), cellOf(statistics->goOpStats[4]));
    // The field is a component, so its owner is wrapped in a handle to suit Shown.
    EXPECT_FALSE(Shown(engine::Handle<engine::SceneObject>(&statistics->myHeroDamage->Owner())));
    EXPECT_TRUE(Shown(statistics->goAddFriend));
    // Opening the result and the statistics must leave the player in the same room.
    EXPECT_EQ(&room, GameManager::Get().room());
}

TEST_F(ResultPopupsTest, TheAddFriendControlIsOfferedOnlyForAStrangerOutsideTheTutorial) {
    SignIn();
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "no tutorial");
        // The fixture's hook reads this flag when it is called, so it has to be set before End
        // brings up the result.
        tutorialAvailable_ = tutorial;
        End(RoomMode::PVP, 2, kMyTeam, Fighter(kMe, kMyDeck, kMyTeam, "Me", 0),
            Fighter(kOther, kOtherDeck, kOtherTeam, "Op", 0));
        auto* result = GameManager::Get().GetPopup<Popup_GameResult>();
        ASSERT_NE(result, nullptr);
        // Checks the handle and not Shown: in the tutorial the control must be gone, not just
        // inactive.
        EXPECT_EQ(static_cast<bool>(result->goAddFriend), !tutorial);
        result->Hide();
        Frame();
    }
}

// The deck view as its own template shows it.
class DeckViewTest : public ResultsTest {
protected:
    // The base fixture is constructed first and registers the component types and loads the data,
    // which creating the panel from its template relies on.
    DeckViewTest() : deck_(*engine::Template::Load("UI/Panel_Deck")->Instantiate().GetComponent<Panel_Deck>()) {}
    std::vector<int> Cards() const {
        std::vector<int> ids;
        // An empty cell is listed as 0, so the result shows gaps and order as well as the cards.
        for (const engine::Handle<Cell_Card>& cell : deck_.cards) ids.push_back(cell->titem() ? cell->titem()->dataID : 0);
        return ids;
    }
    Panel_Deck& deck_;
};

TEST_F(DeckViewTest, ItShowsTheUpgradeDeckWhenAskedAndThereIsOneElseTheHerosCards) {
    TPlayer player = Fighter(kMe, kMyDeck, kMyTeam, "Me", 12345);
    deck_.Refresh(&player, true, false);  // no upgrade deck: the hero's cards
    EXPECT_EQ(Cards(), (std::vector<int>{1000, 1001, 1002, 1003, 1004}));
    EXPECT_EQ(deck_.txtRankEXP->text, "12,345");
    // The player's public level and the hero's level are both 3 here, so either source gives this
    // text.
    EXPECT_EQ(deck_.txtLevel->text, "3");
    player.game->upgradeDeck = std::make_unique<TPlayerDeck>();
    // Two items for five cells: the other three must be emptied and not keep the hero's cards from
    // the refresh before.
    player.game->upgradeDeck->items = ItemList(Item(1010), Item(1011));
    deck_.Refresh(&player, true, false);
    EXPECT_EQ(Cards(), (std::vector<int>{1010, 1011, 0, 0, 0}));
    // The upgrade deck is still set on the player. With the flag off it must be ignored.
    deck_.Refresh(&player, false, false);  // the room lobby's view
    EXPECT_EQ(Cards(), (std::vector<int>{1000, 1001, 1002, 1003, 1004}));
    EXPECT_EQ(deck_.playerID(), kMe);
}

// Fills the view with a player before clearing it, so that anything left over from that player
// would show up in the checks.
TEST_F(DeckViewTest, WithNobodyItIsEmptyButTheThumbnailKeepsItsPicture) {
    TPlayer player = Fighter(kMe, kMyDeck, kMyTeam, "Me", 5);
    deck_.Refresh(&player, false, false);
    // A recognisable sprite is set by hand, so the check below can tell a kept picture from a
    // reloaded one.
    deck_.imgHeroThumbIcon->sprite = engine::Sprite("earlier");
    deck_.imgHeroThumbIcon->SetEnabled(true);
    deck_.Refresh(nullptr, false, false);
    EXPECT_EQ(deck_.tplayer(), nullptr);
    EXPECT_EQ(deck_.playerID(), 0);
    EXPECT_FALSE(deck_.panelName->ActiveSelf());
    EXPECT_EQ(deck_.txtName->text, "");
    EXPECT_EQ(deck_.txtRankEXP->text, "");
    EXPECT_FALSE(deck_.imgHeroIcon->Enabled());
    EXPECT_FALSE(deck_.imgHeroPortraitIcon->Enabled());
    EXPECT_TRUE(deck_.imgHeroThumbIcon->Enabled());
    EXPECT_EQ(deck_.imgHeroThumbIcon->sprite.name, "earlier");
    EXPECT_EQ(Cards(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(PlayTimeTextTest, MinutesAppearFromTheFirstFullMinuteAndAClockBehindReadsZero) {
    // 61 splits into 1 * 60 + 1, and 120 keeps its zero seconds as "2m 0s". Below a full minute
    // the minutes are left out, and a negative time is raised to 0.
    const std::pair<long long, const char*> cases[] = {{0, "0s"}, {59, "59s"}, {61, "1m 1s"}, {120, "2m 0s"}, {-30, "0s"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Popup_GameResult::PlayTimeText(seconds), text) << seconds;
}

}  // namespace
}  // namespace results_testing
