/*
 * Opens the match history and wave reward popups and checks the rows their tables draw. History
 * data travels the whole road: the popup asks over the world connection, a loopback handler
 * answers with prepared records, and frames are pumped until the table has filled. The reward
 * popup is driven without a server, by calling Initialize with a room mode. Both are read back
 * through labels and panels looked up by name inside each row.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "popups/Panel_Deck.h"
#include "popups/Popup_ModeHistory.h"
#include "popups/Popup_ModeRewardInfo.h"

namespace results_testing {
namespace {

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};

// Builds one record with the fields the rows show. Without an opponent the local player is the
// single entry, which is how a match played alone is described here.
TPlayerHistory History(int mode, bool isWin, int wave, bool withOpponent) {
    TPlayerHistory history;
    history.mode = mode;
    history.isWin = isWin;
    history.wave = wave;
    if (withOpponent) history.players.push_back(MakePlayer(kOther, kOtherDeck, kOtherTeam, "Rival"));
    history.players.push_back(MakePlayer(kMe, kMyDeck, kMyTeam, "Me"));  // not first: found by id
    return history;
}

class ModeListsTest : public ResultsTest {
protected:
    // The lists are as tall as their scene less a margin: the bare test
    // scene is given a phone's screen.
    ModeListsTest() { Current()->Transform().SetSizeDelta({720, 1280}); }

    // The name has to exist in the row and carry a label, because the result of the lookup is
    // dereferenced at once.
    static const engine::Label& Label(engine::SceneObject& row, const char* name) {
        return *Utility::Get<engine::Label>(row, name);
    }
    static Panel_Deck& Deck(engine::SceneObject& row, const char* name) { return *Utility::Get<Panel_Deck>(row, name); }

    loopback::LoopbackServer world_;
};

TEST_F(ModeListsTest, WithoutAReplyTheHistoryShowsAnEmptyTable) {
    SignIn();  // the world connection is down: the request is answered with nothing
    auto* history = GameManager::Get().ShowPopup<Popup_ModeHistory>();
    ASSERT_NE(history, nullptr);
    // The contents stay off until the request has ended, so this wait also proves that a request
    // without an answer does not leave the popup blank for good.
    ASSERT_TRUE(FramesUntil([&] { return history->contents->ActiveSelf(); }));
    EXPECT_EQ(history->table->Count(), 0);
    EXPECT_TRUE(history->table->emptyCell->ActiveSelf());
}

TEST_F(ModeListsTest, EachMatchOfTheHistoryShowsItsOutcomeAndBothSides) {
    world_.SetHandler([](const Packet& request) {
        std::vector<Packet> answer;
        if (request.type != Packet::Type::GetPlayHistory) return answer;
        GetPlayHistory::Result result;
        result.status = -1;  // not examined
        result.histories.push_back(History(RoomMode::PVP, false, 0, true));
        result.histories.push_back(History(RoomMode::COOPERATIVE, false, 7, true));
        result.histories.push_back(History(RoomMode::SINGLE, true, 12, false));
        Packet reply;
        // The reply carries the id of the request it answers; requests of other types get an empty
        // list of packets.
        reply.id = request.id;
        reply.type = Packet::Type::GetPlayHistoryResult;
        Utility::AppendValue(reply, result);
        answer.push_back(std::move(reply));
        return answer;
    });
    // The connection must be up before the popup opens. Opened without one, its request ends with
    // no records, as in the test above.
    WorldClient::Get().Connect("127.0.0.1", world_.port());
    ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    SignIn();
    auto* history = GameManager::Get().ShowPopup<Popup_ModeHistory>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return history->table->Count() == 3; }));
    EXPECT_TRUE(history->contents->ActiveSelf());
    const std::vector<engine::SceneObject*> rows = history->table->cells();
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_EQ(Label(*rows[0], "Mode").text, "PvP");
    EXPECT_EQ(Label(*rows[0], "VS").text, "Defeat");
    EXPECT_EQ(Label(*rows[0], "VS").color, kRed);
    EXPECT_EQ(Deck(*rows[0], "My").txtName->text, "Me");
    EXPECT_EQ(Deck(*rows[0], "Opponent").txtName->text, "Rival");

    EXPECT_EQ(Label(*rows[1], "VS").text, "Wave 7");  // whatever the outcome
    EXPECT_EQ(Label(*rows[1], "VS").color, kWhite);

    // This match was won and the one above was lost, yet both rows show the wave reached: only the
    // PvP row names an outcome.
    EXPECT_EQ(Label(*rows[2], "VS").text, "Wave 12");
    EXPECT_EQ(Deck(*rows[2], "Opponent").tplayer(), nullptr);  // played alone
    EXPECT_FALSE(Deck(*rows[2], "Opponent").panelName->ActiveSelf());
}

TEST_F(ModeListsTest, TheWaveRewardsOfAModeListEachGroupOfItsMap) {
    auto* info = GameManager::Get().ShowPopup<Popup_ModeRewardInfo>();
    ASSERT_NE(info, nullptr);
    info->Initialize(RoomMode::COOPERATIVE);
    Frame(2);
    EXPECT_EQ(info->table->Count(), 10);
    const std::vector<engine::SceneObject*> rows = info->table->cells();
    // Count is the number of entries and cells() the row objects. The test needs rows only up to
    // index 4, so it asks for five and not for all ten.
    ASSERT_GE(rows.size(), 5u);
    engine::SceneObject& fifth = *rows[4];  // 250 coins, and a box at a quarter's chance
    EXPECT_EQ(Label(fifth, "Wave").text, "5");
    engine::SceneObject* coins = Utility::Get(fifth, "RewardCell_0");
    engine::SceneObject* box = Utility::Get(fifth, "RewardCell_1");
    EXPECT_TRUE(coins->ActiveSelf());
    EXPECT_EQ(Label(*coins, "Count").text, "250");
    EXPECT_TRUE(box->ActiveSelf());
    EXPECT_EQ(Label(*box, "Count").text, "0 ~ 1");
    EXPECT_FALSE(Utility::Get(fifth, "RewardCell_2")->ActiveSelf());
    EXPECT_FALSE(Utility::Get(*rows[0], "RewardCell_1")->ActiveSelf());

    // The same popup is initialized a second time, so the ten rows of the first mode have to go
    // and not merely stay undrawn over.
    info->Initialize(RoomMode::PVP);  // its map has no rewards
    Frame(2);
    EXPECT_EQ(info->table->Count(), 0);
}

}  // namespace
}  // namespace results_testing
