/*
 * Drives the rankings page against a loopback world server and checks both the requests it sends
 * and the rows it draws from the replies. A test connects, signs a player in locally or through
 * the world's login, opens the page, then runs frames until a reply has been drawn. While board_
 * holds a list, the server handler answers ranking requests from it; otherwise they go to the
 * development world. Requests are counted over the whole test, so expected counts only grow, and a
 * board has to be in place before the request that should see it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "DevWorldSceneTest.h"
#include "app/components/SceneComponentTypes.h"
#include "data/Localizer.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Scenes.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Label.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Rankings.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "ui/AnimatedButton.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"

namespace {

using loopback::LoopbackServer;
using LocalizerUtility::L;

// The offline player and its board record share this id, and that is what lets the page pick out
// the own row.
constexpr std::int64_t kMe = 7;
constexpr std::int64_t kMyClan = 900;

// A clanID of 0 leaves the clan pointer null, so a record without a clan differs from one whose
// clan has some id.
TRanking Record(std::int64_t playerID, const std::string& name, int rankEXP, std::int64_t clanID = 0) {
    TRanking record;
    record.player = std::make_unique<TPlayer>();
    record.player->id = playerID;
    record.player->public_ = std::make_unique<TPlayerPublic>();
    record.player->public_->rankLevel = 3;
    record.name = name;
    record.rankEXP = rankEXP;
    if (clanID != 0) {
        record.clan = std::make_unique<TClanStub>();
        record.clan->id = clanID;
    }
    return record;
}

std::string Text(engine::SceneObject& row, std::string_view child) {
    engine::SceneObject* found = row.Search(child);
    engine::Label* label = found ? found->GetComponent<engine::Label>() : nullptr;
    return label ? label->text : "<none>";
}

class RankingsTabTest : public scene_test::DevWorldSceneTest {
protected:
    RankingsTabTest() : DevWorldSceneTest("rankings_tab") {
        // A scripted board stands in for the development world's when set.
        world_.SetHandler([this](const Packet& request) -> std::vector<Packet> {
            // board_ is looked at for each request, so a test may set or replace it after the
            // handler is installed.
            if (request.type != Packet::Type::GetRankings || !board_) return dev_.AnswerWorld(request);
            GetRankings::Result result;
            result.status = StatusCode::SUCCESS;
            // A record owns its player and clan through unique_ptr and cannot be copied plainly.
            // CopyRecord leaves board_ intact for later requests and for the comparisons in the
            // tests.
            for (const TRanking& record : *board_) result.rankings.push_back(CopyRecord(record));
            Packet reply;
            reply.id = request.id;
            reply.type = Packet::Type::GetRankingsResult;
            Utility::AppendValue(reply, result);
            // Building the vector from an initializer list would copy the packet, so it is moved
            // in instead.
            std::vector<Packet> replies;
            replies.push_back(std::move(reply));
            return replies;
        });
    }
    // WorldClient and GameManager are singletons, so the connection, player and login result would
    // otherwise carry over into the next test. The last frame runs after all of them have been let
    // go.
    ~RankingsTabTest() override {
        WorldClient::Get().CloseSilently();
        world_.DisconnectClients();
        GameManager::Get().DestroyMyPlayer();
        if (GameManager::Get().loginResult) GameManager::Get().loginResult.reset();
        Frame();
    }

    void Connect() {
        if (engine::Scenes::Get().ActiveName() != "Scene_Lobby") Enter("Scene_Lobby");
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        // ASSERT macros return from the function they stand in, which is why this helper is void.
        // A failure ends the helper, not the test that called it.
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }
    // A player of our own making; the scripted board answers for the server.
    void SignInOffline(std::int64_t clanID) {
        LoginResult lr;
        lr.status = StatusCode::SUCCESS;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = kMe;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->name = "Me";
        // These values fill the own row when the board does not list the player: 1234 is then
        // drawn as "1,234".
        lr.player->public_->rankEXP = 1234;
        lr.player->public_->rankLevel = 2;
        lr.player->public_->clanID = clanID;
        GameManager::Get().HandleLoginResult(std::move(lr));
    }
    void SignInToWorld() {
        Login login;
        login.snsID = "guest-rankings";
        bool answered = false;
        WorldClient::Get().SendPacket(Packet::Type::Login, login, [&](const Client::PacketPtr& reply) {
            // This is set even for a reply without a LoginResult, so the wait ends on any answer
            // and the check on MyPlayer then tells whether the login succeeded.
            answered = true;
            if (auto lr = Utility::Get<LoginResult>(*reply)) GameManager::Get().HandleLoginResult(std::move(*lr));
        });
        ASSERT_TRUE(FramesUntil([&] { return answered; }));
        ASSERT_NE(MyPlayer::Get(), nullptr);
    }

    // The tab as the lobby places it: on a bare page object, finding its own layout.
    Tab_Rankings& OpenRankings() {
        // Two separate Tab_Rankings components are involved: page_ keeps the one added to the
        // page, while the returned reference is the one on the layout below it, whose widgets the
        // tests read.
        engine::SceneObject& page = engine::SceneObject::Create("Page_Rankings", &Current()->Owner());
        page.Transform().SetSizeDelta({720, 1280});  // rows get cells only inside a visible window
        page_ = engine::Handle<Tab_Rankings>(&page.AddComponent<Tab_Rankings>());
        Frame();
        Frame();
        Frame();
        engine::SceneObject* layout = page.FindChild(Tab_Rankings::kLayoutName);
        EXPECT_NE(layout, nullptr);
        return *layout->GetComponent<Tab_Rankings>();
    }

    // Packets are kept in order of arrival, so back() is the latest ranking request.
    std::vector<GetRankings> Requests() const {
        std::vector<GetRankings> sent;
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type == Packet::Type::GetRankings) sent.push_back(*Utility::Get<GetRankings>(*packet));
        }
        return sent;
    }
    // Waits for the reply of the n-th request to be drawn.
    void AwaitReply(std::size_t n, const std::function<bool()>& drawn) {
        // n counts requests since the test began. Both conditions are needed, because a cell still
        // visible from an earlier reply would satisfy drawn() on its own.
        ASSERT_TRUE(FramesUntil([&] { return Requests().size() >= n && drawn(); }));
    }
    static engine::SceneObject& Row(UITableView& table, std::size_t i) { return *table.cells().at(i); }

    // Unset means the development world answers; set but empty means an empty board.
    std::optional<std::vector<TRanking>> board_;
    engine::Handle<Tab_Rankings> page_;
};

// Tiers run from 20000 to 20008. The lowest stands for all tiers and is sent as 0, the others are
// sent as they are.
TEST_F(RankingsTabTest, TierStepsStayWithinTheTiersAndEachAsksAgain) {
    Connect();
    SignInOffline(0);
    board_.emplace();
    Tab_Rankings& tab = OpenRankings();
    page_->OnTabEnabled();  // the pager talks to the page object's component
    // The count is polled for exactly one, so enabling the page has to ask once, not twice.
    ASSERT_TRUE(FramesUntil([&] { return Requests().size() == 1; }));
    EXPECT_EQ(Requests().back().rankTier, 0);
    EXPECT_FALSE(Requests().back().isClanRankings);
    EXPECT_EQ(tab.txtSelectedRankTier->text, ResourceItem::Get(Tab_Rankings::kAllTiersLabel)->name.value_or(""));
    EXPECT_FALSE(tab.btCursorLeft->Owner().ActiveSelf());
    EXPECT_TRUE(tab.btCursorRight->Owner().ActiveSelf());

    struct Step {
        int cursor;
        int tier;  // selected afterwards
        int sent;  // rankTier of the request
        bool left, right;
    };
    // Steps past either end keep the tier but still send a request: -1 at 20000 stays at 20000 and
    // sends 0, and +1 at 20008 stays there. The last step jumps from 20008 by -8 straight back to
    // 20000. An arrow is hidden when nothing lies on its side.
    const Step steps[] = {
        {-1, 20000, 0, false, true},    {1, 20001, 20001, true, true}, {1, 20002, 20002, true, true},
        {1, 20003, 20003, true, true},  {1, 20004, 20004, true, true}, {1, 20005, 20005, true, true},
        {1, 20006, 20006, true, true},  {1, 20007, 20007, true, true}, {1, 20008, 20008, true, false},
        {1, 20008, 20008, true, false}, {-8, 20000, 0, false, true},
    };
    std::size_t expected = 1;
    for (const Step& step : steps) {
        tab.OnCursorRankTier(step.cursor);
        ++expected;
        ASSERT_TRUE(FramesUntil([&] { return Requests().size() == expected; })) << step.tier;
        EXPECT_EQ(tab.selectedRankTier(), step.tier);
        EXPECT_EQ(Requests().back().rankTier, step.sent) << step.tier;
        EXPECT_EQ(tab.btCursorLeft->Owner().ActiveSelf(), step.left) << step.tier;
        EXPECT_EQ(tab.btCursorRight->Owner().ActiveSelf(), step.right) << step.tier;
    }
    // The arrows are wired to one tier each way.
    tab.btCursorRight->onClick().Invoke();
    // The table ended on 20000, so one click to the right gives 20001, at once and without a frame
    // in between.
    EXPECT_EQ(tab.selectedRankTier(), 20001);
}

TEST_F(RankingsTabTest, TheOwnPlayerRowInsideAndOutsideTheBoard) {
    struct Case {
        const char* what;
        bool listed;
        std::string ownRank;
        std::string ownName;
        std::string ownEXP;
    };
    // The record's name and points differ from the player's own, so the expected texts show which
    // source the row was drawn from.
    const Case cases[] = {
        {"listed first", true, L("Rank_F", 1), "Me on board", "5,000"},
        {"not listed", false, "-", "Me", "1,234"},
    };
    Connect();
    SignInOffline(0);
    Tab_Rankings& tab = OpenRankings();
    std::size_t sent = 0;
    for (const Case& c : cases) {
        board_.emplace();
        if (c.listed) board_->push_back(Record(kMe, "Me on board", 5000));
        board_->push_back(Record(2, "Bea", 4000));
        board_->push_back(Record(3, "Cid", 3000));
        // Hidden by hand so that the wait sees a fresh draw; otherwise the second case would be
        // satisfied by the row left from the first.
        tab.cellPlayer->SetActive(false);
        tab.OnTabEnabled();
        AwaitReply(++sent, [&] { return tab.cellPlayer->ActiveSelf(); });
        UITableView& table = *tab.tablePlayers;
        ASSERT_EQ(table.Count(), static_cast<int>(board_->size())) << c.what;
        // Rank follows the position on the board, so the first row has rank 1 in both cases, once
        // for the own player and once for Bea.
        EXPECT_EQ(Text(Row(table, 0), "Rank"), L("Rank_F", 1)) << c.what;
        EXPECT_EQ(Text(Row(table, 0), "Name"), (*board_)[0].name) << c.what;
        EXPECT_FALSE(Row(table, 0).Search("Panel_SeasonReward")->ActiveSelf()) << c.what;
        EXPECT_EQ(Text(*tab.cellPlayer, "Rank"), c.ownRank) << c.what;
        EXPECT_EQ(Text(*tab.cellPlayer, "Name"), c.ownName) << c.what;
        EXPECT_EQ(Text(*tab.cellPlayer, "RankEXP"), c.ownEXP) << c.what;
        EXPECT_FALSE(tab.cellRanking->ActiveSelf()) << c.what;
    }
}

TEST_F(RankingsTabTest, TheClanKindAsksForClansAndShowsTheOwnClanRow) {
    struct Case {
        const char* what;
        std::int64_t myClan;
        std::string ownRank;
        std::string ownName;
        std::string ownEXP;
    };
    // The own clan is second on the board, which gives rank 2 and its 700 points. Without a clan
    // the row still appears, with a dash, an empty name and zero.
    const Case cases[] = {
        {"clan listed second", kMyClan, L("Rank_F", 2), "Ours", "700"},
        {"no clan", 0, "-", "", "0"},
    };
    Connect();
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SignInOffline(c.myClan);
        board_.emplace();
        // Here 900 is the points and 901 the clan id, so only the second record matches kMyClan.
        board_->push_back(Record(2, "Theirs", 900, 901));
        board_->push_back(Record(3, "Ours", 700, kMyClan));
        Tab_Rankings& tab = OpenRankings();
        // Each case sends two requests, so the player replies are the 1st and 3rd and the clan
        // replies the 2nd and 4th.
        ++sent;  // the visit asks for players first
        tab.OnTabEnabled();
        AwaitReply(sent, [&] { return tab.cellPlayer->ActiveSelf(); });
        // A click on the clans tab asks again, for clans.
        tab.tabBar->buttons[1]->onClick.Invoke();
        AwaitReply(++sent, [&] { return tab.cellRanking->ActiveSelf(); });
        EXPECT_TRUE(Requests().back().isClanRankings) << c.what;
        EXPECT_FALSE(tab.cellPlayer->ActiveSelf()) << c.what;
        ASSERT_EQ(tab.tableRankings->Count(), 2) << c.what;
        EXPECT_EQ(Text(Row(*tab.tableRankings, 1), "Name"), "Ours") << c.what;
        EXPECT_EQ(Text(*tab.cellRanking, "Rank"), c.ownRank) << c.what;
        EXPECT_EQ(Text(*tab.cellRanking, "Name"), c.ownName) << c.what;
        EXPECT_EQ(Text(*tab.cellRanking, "RankEXP"), c.ownEXP) << c.what;
        // The next case opens a new page for a new player, so the old page and player are removed
        // first.
        page_->Owner().Destroy();
        GameManager::Get().DestroyMyPlayer();
        Frame();
    }
}

// board_ stays unset, so the list comes from the development world, and a rank other than the dash
// proves that the guest was found on it.
TEST_F(RankingsTabTest, TheDevelopmentWorldsBoardListsTheSignedInGuest) {
    Connect();
    SignInToWorld();
    Tab_Rankings& tab = OpenRankings();
    tab.OnTabEnabled();
    AwaitReply(1, [&] { return tab.cellPlayer->ActiveSelf(); });
    ASSERT_GE(tab.tablePlayers->Count(), 1);
    const std::string myName = MyPlayer::Get()->tplayer().public_->name;
    EXPECT_EQ(Text(*tab.cellPlayer, "Name"), myName);
    EXPECT_NE(Text(*tab.cellPlayer, "Rank"), "-");
}

}  // namespace
