#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using loopback::LoopbackServer;

const std::filesystem::path kItems = CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml";

// A development world on loopback over a data folder of the test's own.
class DevWorldTest : public ::testing::Test {
protected:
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
        client_.CloseSilently();
        world_.reset();
        dev_.reset();
        store_.reset();
        store_ = std::make_unique<devworld::PlayerStore>(folder_ / "players.json", *devworld::StarterKit::FromItemsFile(kItems));
        dev_ = std::make_unique<devworld::DevWorld>(*store_, devworld::DevWorld::Settings{.edgePort = 7999});
        world_ = std::make_unique<LoopbackServer>(LoopbackServer::Settings{.role = LoopbackServer::Role::World});
        world_->SetHandler([this](const Packet& request) { return dev_->AnswerWorld(request); });
        client_.Connect("127.0.0.1", world_->port());
        ASSERT_TRUE(client_.connected());
    }

    // The reply to one request, or none after 5 s.
    template <class Result>
    std::optional<Result> Ask(Packet::Type type, const WireObject& request) {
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

    LoginResult SignIn(const std::string& snsID) {
        Login login;
        login.snsID = snsID;
        std::optional<LoginResult> result = Ask<LoginResult>(Packet::Type::Login, login);
        EXPECT_TRUE(result.has_value());
        return result ? std::move(*result) : LoginResult{};
    }

    std::filesystem::path folder_;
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
    set.slotID = 2;
    set.cardDataID = first.player->privateBag->items.back().dataID;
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
    BuyCashItem buy;
    buy.itemID = 5000;
    buy.productID = "ruby_pack";
    buy.receipt = "scripted-receipt";
    std::optional<BuyCashItem::Result> bought = Ask<BuyCashItem::Result>(Packet::Type::BuyCashItem, buy);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->status, StatusCode::SUCCESS);
    EXPECT_EQ(bought->itemDataID, 5000);
    ASSERT_EQ(bought->addItems.size(), 1u);
    EXPECT_EQ(bought->addItems[0].dataID, 5000);

    buy.receipt.clear();  // a store product without the store's receipt
    EXPECT_EQ(Ask<BuyCashItem::Result>(Packet::Type::BuyCashItem, buy)->status, StatusCode::FAILED);

    std::optional<OpenCardBox::Result> box = Ask<OpenCardBox::Result>(Packet::Type::OpenCardBox, OpenCardBox{});
    ASSERT_TRUE(box);
    EXPECT_EQ(box->status, StatusCode::SUCCESS);
    EXPECT_EQ(box->addItems.size(), 1u);

    std::optional<GetRankings::Result> rankings = Ask<GetRankings::Result>(Packet::Type::GetRankings, GetRankings{});
    ASSERT_TRUE(rankings && rankings->rankings.size() == 1u);
    EXPECT_EQ(rankings->rankings[0].player->id, login.player->id);
    EXPECT_EQ(Ask<ListChat::Result>(Packet::Type::ListChat, ListChat{})->status, StatusCode::SUCCESS);
    EXPECT_EQ(Ask<GetMailbox::Result>(Packet::Type::GetMailbox, GetMailbox{})->status, StatusCode::SUCCESS);
}

TEST_F(DevWorldTest, ADamagedPlayersFileIsSetAsideAndANewOneBegun) {
    client_.CloseSilently();
    world_.reset();
    {
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "players.json") << "{\"players\": [1, 2";
    }
    Start();
    EXPECT_EQ(SignIn("").status, StatusCode::SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "players.json.bad"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "players.json"));
}

}  // namespace

namespace {

Packet JoinOf(int mode) {
    JoinRoom join;
    join.mode = mode;
    Packet packet;
    packet.type = Packet::Type::JoinRoom;
    Utility::AppendValue(packet, join);
    return packet;
}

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
    const Step steps[] = {
        {"first match", [&] { dev_->AnswerEdge(JoinOf(devworld::DevWorld::kPvpTutorialMode)); }, 50, -1},
        {"second match", [&] { dev_->AnswerEdge(JoinOf(devworld::DevWorld::kPvpTutorialMode)); }, 99, -1},
        {"an ordinary room", [&] { dev_->AnswerEdge(JoinOf(2)); }, 99, -1},
        {"the skip keeps a player past it", [&] { Ask<TutorialSkip::Result>(Packet::Type::TutorialSkip, TutorialSkip{}); }, 99, -1},
        {"co-op match", [&] { dev_->AnswerEdge(JoinOf(devworld::DevWorld::kCoopTutorialMode)); }, 100, 100},
    };
    for (const Step& step : steps) {
        step.request();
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
    EXPECT_EQ(FirstCoopState(SignIn(first.snsID)), 101);
    EXPECT_EQ(Ask<GetAchievementReward::Result>(Packet::Type::GetAchievementReward, reward)->status, StatusCode::FAILED)
        << "a reward is taken once";

    SetName rename;
    rename.name = "Ann";
    std::optional<SetName::Result> named = Ask<SetName::Result>(Packet::Type::SetName, rename);
    ASSERT_TRUE(named && named->player && named->player->public_);
    EXPECT_EQ(named->player->public_->name, "Ann");
    rename.name.clear();
    EXPECT_EQ(Ask<SetName::Result>(Packet::Type::SetName, rename)->status, StatusCode::FAILED);
}

TEST_F(DevWorldTest, ASkipMovesANewGuestToTheNameLevel) {
    const LoginResult first = SignIn("");
    ASSERT_EQ(Ask<TutorialSkip::Result>(Packet::Type::TutorialSkip, TutorialSkip{})->status, StatusCode::SUCCESS);
    EXPECT_EQ(SignIn(first.snsID).player->public_->rankEXP, 99);
}
