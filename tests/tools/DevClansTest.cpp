/*
 * Sends request packets to devworld::Clans and judges it by the packets that come back, by what
 * the PlayerStore holds afterwards and by the files on disk. The fixture signs one player in to a
 * store and builds a handler over it whose clock reads now_, so a test passes time by adding to
 * that field. Ask sends a request as that player, and the other request helpers are built on it.
 * Steps within a test share the player's clan, cards and clock, so their order matters: a clan
 * must be left before another can be joined or founded. The closing test goes through DevWorld
 * instead.
 */
#include "devworld/Clans.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "data/ItemIDs.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "state/ClanRole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kItems = CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml";

// The development world's clans, asked of the handler directly by a guest
// whose clock the test moves.
class DevClansTest : public ::testing::Test {
protected:
    DevClansTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("devclans_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store_(folder_ / "players.json", *devworld::StarterKit::FromItemsFile(kItems)),
          items_(devworld::DevWorld::Settings{}.items) {
        std::filesystem::remove_all(folder_);
        // The sign-in comes first because snsID_ is what the next line looks the player up by, and
        // what Ask later sends requests as.
        store_.SignIn(snsID_);
        id_ = store_.Player(snsID_)->id;
        // Built after the folder is emptied, so there is no clans.json to read and the clans start
        // from the seeds. The clock lambda reads now_ through this at each call, so a test can
        // move time without building a new handler.
        clans_ = std::make_unique<devworld::Clans>(store_, folder_ / "clans.json", items_, [this] { return now_; });
    }
    ~DevClansTest() override { std::filesystem::remove_all(folder_); }

    // An unanswered request and an empty answer both come back as an empty vector. A test that has
    // to tell them apart calls clans_->Answer itself, as the chat test does.
    std::vector<Packet> Ask(Packet::Type type, const WireObject& body) {
        Packet packet;
        packet.id = 9;
        packet.type = type;
        Utility::AppendValue(packet, body);
        std::optional<std::vector<Packet>> answer = clans_->Answer(packet, snsID_);
        return answer ? std::move(*answer) : std::vector<Packet>{};
    }
    // Takes the first packet for the reply, which suits requests whose reply leads, such as
    // ClanAcceptCard; Mine reads the last one instead. The two made-up numbers show in a failed
    // expectation what went wrong: 99 for no packet at all, 98 for a first packet that yields no
    // Result.
    template <class Result>
    std::int32_t StatusOf(Packet::Type type, const WireObject& body) {
        const std::vector<Packet> answer = Ask(type, body);
        if (answer.empty()) return 99;
        const std::optional<Result> result = Utility::Get<Result>(answer.front());
        return result ? result->status : 98;
    }
    // The reply comes last, after the player's record when it changed.
    GetClan::Result Mine() { return std::move(*Utility::Get<GetClan::Result>(Ask(Packet::Type::GetClan, GetClan{}).back())); }
    // With its defaults the search filters nothing: an empty keyword, level 0 and an empty
    // language give back the three seeded clans. An unanswered search throws at at(0) and fails
    // the test there.
    std::vector<TClanStub> Search(std::string keyword, int minLevel = 0, std::string language = {}) {
        SearchClans search;
        search.keyword = std::move(keyword);
        search.minJoinLevel = minLevel;
        search.language = std::move(language);
        return std::move(Utility::Get<SearchClans::Result>(Ask(Packet::Type::SearchClans, search).at(0))->clans);
    }
    // Search also matches parts of names and ignores case, so the exact comparison picks the clan
    // meant. 0 means no such clan, the same value a player's record carries without one.
    std::int64_t ClanNamed(const std::string& name) {
        for (const TClanStub& stub : Search(name)) {
            if (stub.name == name) return stub.id;
        }
        return 0;
    }
    std::int32_t Join(std::int64_t clanID) {
        JoinClan join;
        join.id = clanID;
        return StatusOf<JoinClan::Result>(Packet::Type::JoinClan, join);
    }
    // An emblem of 0 leaves the choice to the handler, which then gives CLAN_EMBLEM_1.
    std::int32_t Create(std::string name, std::int32_t emblem = 0) {
        CreateClan create;
        create.name = std::move(name);
        create.clanLogoID = emblem;
        return StatusOf<CreateClan::Result>(Packet::Type::CreateClan, create);
    }
    // Reads the store afresh at each call, so a count taken before a request can be compared with
    // one taken after it. An item without an entry in the bag counts as 0.
    int Owned(int dataID) {
        // The record is a copy: held here, so the loop does not outlive it.
        const std::optional<TPlayer> player = store_.Player(snsID_);
        for (const TItem& item : player->privateBag->items) {
            if (item.dataID == dataID) return item.count;
        }
        return 0;
    }

    // The order of these members matters: store_ is built from folder_, and clans_ stands after
    // the store and the items it is given, so it is destroyed before them.
    std::filesystem::path folder_;
    devworld::PlayerStore store_;
    std::shared_ptr<const devmatch::ItemCatalogue> items_;
    std::unique_ptr<devworld::Clans> clans_;
    std::string snsID_;
    std::int64_t id_ = 0;
    // Counted in seconds; tests add 10 for a short wait, the cooldown constant, or 24 * 3600 to
    // reach the next day.
    std::uint32_t now_ = 1'800'000'000;
};

TEST_F(DevClansTest, NoClanIsASuccessWithoutOneAndTheSeedsAreFoundByKeywordLevelAndLanguage) {
    const GetClan::Result none = Mine();
    // Having no clan is an ordinary answer, told by the empty clan and not by the status.
    EXPECT_EQ(none.status, StatusCode::SUCCESS);
    EXPECT_FALSE(none.clan);

    EXPECT_EQ(Search("").size(), 3u);
    const std::vector<TClanStub> wolves = Search("wOLV");
    ASSERT_EQ(wolves.size(), 1u);
    EXPECT_EQ(wolves[0].name, "Iron Wolves");
    EXPECT_EQ(wolves[0].players, 2);
    EXPECT_GT(wolves[0].totalRankEXP, 0);
    // Level and language each narrow the three seeds to one, so a change to the seeded clans can
    // change these counts.
    EXPECT_EQ(Search("", 10).size(), 1u);
    EXPECT_EQ(Search("", 0, "Korean").size(), 1u);
    // Strongest first.
    const std::vector<TClanStub> all = Search("");
    EXPECT_GE(all[0].totalRankEXP, all[1].totalRankEXP);
    EXPECT_GE(all[1].totalRankEXP, all[2].totalRankEXP);
}

TEST_F(DevClansTest, CreatingMakesTheFounderMasterWithTheFirstEmblemAndRefusesBadNames) {
    // The refusals are tried while the player has no clan, because a founder's next Create answers
    // FAILED whatever the name. "Thirteen char" is 13 characters and too long, yet "  Night Owls "
    // is also 13 with its spaces and passes: the name is trimmed to 10 before it is measured.
    // "dawn guard" clashes with the seeded Dawn Guard, so case does not make a name new.
    EXPECT_EQ(Create("   "), StatusCode::BAD_REQUEST);
    EXPECT_EQ(Create("Thirteen char"), StatusCode::NAME_TOO_LONG);
    EXPECT_EQ(Create("dawn guard"), StatusCode::ALREADY_EXIST_NAME);
    ASSERT_EQ(Create("  Night Owls "), StatusCode::SUCCESS);
    EXPECT_EQ(Create("Other"), StatusCode::FAILED);  // one clan a player

    const GetClan::Result mine = Mine();
    ASSERT_TRUE(mine.clan);
    EXPECT_EQ(mine.clan->name, "Night Owls");
    EXPECT_EQ(mine.clan->emblemID, ItemIDs::CLAN_EMBLEM_1);
    EXPECT_EQ(mine.clan->masterPlayerID, id_);
    ASSERT_EQ(mine.clan->players.size(), 1u);
    EXPECT_EQ(store_.Player(snsID_)->public_->clanID, mine.clan->id) << "the record names the clan";
    EXPECT_EQ(mine.clan->players[0].clan->role, ClanRole::MASTER);
    EXPECT_FALSE(mine.clan->players[0].privateBag);  // members carry their public side only

    // The last member to leave takes the clan with them.
    EXPECT_EQ(StatusOf<LeaveClan::Result>(Packet::Type::LeaveClan, LeaveClan{}), StatusCode::SUCCESS);
    // Leaving changed the player's record, so this answer has two packets: the record with clan 0
    // first, then the reply without a clan.
    const std::vector<Packet> left = Ask(Packet::Type::GetClan, GetClan{});
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].type, Packet::Type::PlayerUpdated);
    EXPECT_EQ(Utility::Get<PlayerUpdated>(left[0])->player->public_->clanID, 0);
    EXPECT_FALSE(Utility::Get<GetClan::Result>(left[1])->clan);
    EXPECT_EQ(ClanNamed("Night Owls"), 0);
}

TEST_F(DevClansTest, RolesDecideWhoMayChangeTheClan) {
    // Joining makes the guest an ordinary member, who is refused the notice, the kick and the
    // destruction below.
    ASSERT_EQ(Join(ClanNamed("Dawn Guard")), StatusCode::SUCCESS);
    EXPECT_EQ(Join(ClanNamed("Iron Wolves")), StatusCode::FAILED);
    ChangeClanNotice notice;
    notice.text = "Mine now";
    EXPECT_EQ(StatusOf<ChangeClanNotice::Result>(Packet::Type::ChangeClanNotice, notice), StatusCode::FAILED);
    KickClanPlayer kick;
    kick.playerID = 800003;
    EXPECT_EQ(StatusOf<KickClanPlayer::Result>(Packet::Type::KickClanPlayer, kick), StatusCode::FAILED);
    EXPECT_EQ(StatusOf<DestroyClan::Result>(Packet::Type::DestroyClan, DestroyClan{}), StatusCode::FAILED);
    // The guest and the three seeded members: the refused kick removed nobody and the refused
    // destruction left the clan standing.
    EXPECT_EQ(Mine().clan->players.size(), 4u);
    EXPECT_EQ(Mine().clan->master, "Aria");

    // Leaving has to come before founding, as a player can be in one clan at a time. As master,
    // the same player then gets SUCCESS for the very notice refused above.
    ASSERT_EQ(StatusOf<LeaveClan::Result>(Packet::Type::LeaveClan, LeaveClan{}), StatusCode::SUCCESS);
    ASSERT_EQ(Create("Owls"), StatusCode::SUCCESS);
    EXPECT_EQ(StatusOf<ChangeClanNotice::Result>(Packet::Type::ChangeClanNotice, notice), StatusCode::SUCCESS);
    ChangeClanEmblem emblem;
    emblem.emblemDataID = ItemIDs::CLAN_EMBLEM_1 + 2;
    EXPECT_EQ(StatusOf<ChangeClanEmblem::Result>(Packet::Type::ChangeClanEmblem, emblem), StatusCode::SUCCESS);
    emblem.emblemDataID = 1001;  // a card is no emblem
    EXPECT_EQ(StatusOf<ChangeClanEmblem::Result>(Packet::Type::ChangeClanEmblem, emblem), StatusCode::BAD_REQUEST);
    EditClan edit;
    edit.desc = "Night birds";
    edit.minLevel = 4;
    edit.language = "Spanish";
    EXPECT_EQ(StatusOf<EditClan::Result>(Packet::Type::EditClan, edit), StatusCode::SUCCESS);
    const GetClan::Result mine = Mine();
    EXPECT_EQ(mine.clan->notice, "Mine now");
    EXPECT_EQ(mine.clan->emblemID, ItemIDs::CLAN_EMBLEM_1 + 2);  // an edit without an emblem keeps it
    EXPECT_EQ(mine.clan->desc, "Night birds");
    EXPECT_EQ(mine.clan->minLevel, 4);
    EXPECT_EQ(StatusOf<DestroyClan::Result>(Packet::Type::DestroyClan, DestroyClan{}), StatusCode::SUCCESS);
    EXPECT_FALSE(Mine().clan);
}

TEST_F(DevClansTest, ACardRequestIsAnsweredTakenAndThenCoolsDown) {
    ASSERT_EQ(Join(ClanNamed("Dawn Guard")), StatusCode::SUCCESS);
    ClanRequestCard ask;
    ask.dataID = 1011;  // grade 3: not offered
    EXPECT_EQ(StatusOf<ClanRequestCard::Result>(Packet::Type::ClanRequestCard, ask), StatusCode::BAD_REQUEST);
    ask.dataID = 1001;
    ASSERT_EQ(StatusOf<ClanRequestCard::Result>(Packet::Type::ClanRequestCard, ask), StatusCode::SUCCESS);
    // A second request is refused while the first is still open.
    EXPECT_EQ(StatusOf<ClanRequestCard::Result>(Packet::Type::ClanRequestCard, ask), StatusCode::CANNOT_DO_NOW);

    // The pointer leads into the result passed in, so that result must be kept in a variable for
    // as long as the request is read. Requests can come without a player, hence the check before
    // the id.
    const auto own = [this](const GetClan::Result& result) -> const TClanCardRequest* {
        for (const TClanCardRequest& r : result.cardRequests) {
            if (r.player && r.player->id == id_) return &r;
        }
        return nullptr;
    };
    ClanAcceptCard take;
    take.reply = true;
    // Nobody has answered the request yet, so there is nothing to take.
    EXPECT_EQ(StatusOf<ClanAcceptCard::Result>(Packet::Type::ClanAcceptCard, take), StatusCode::CANNOT_DO_NOW);
    {
        const GetClan::Result waiting = Mine();
        ASSERT_NE(own(waiting), nullptr);
        EXPECT_EQ(own(waiting)->state, 0);
    }
    // Ten seconds on the clock are enough for the request to go from state 0 to state 1 with a
    // sender; no other player has to act in the test.
    now_ += 10;
    const GetClan::Result answered = Mine();
    ASSERT_NE(own(answered), nullptr);
    EXPECT_EQ(own(answered)->state, 1);
    ASSERT_TRUE(own(answered)->sender);
    // Counted before the take, so the check below compares the gain with the count the request
    // itself names, not with a fixed number.
    const int before = Owned(1001);
    const std::vector<Packet> taken = Ask(Packet::Type::ClanAcceptCard, take);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(Utility::Get<ClanAcceptCard::Result>(taken[0])->status, StatusCode::SUCCESS);
    EXPECT_EQ(taken[1].type, Packet::Type::PlayerUpdated);
    EXPECT_EQ(Owned(1001), before + own(answered)->item->count);
    EXPECT_EQ(own(Mine()), nullptr);

    // The request is gone from the list, but the cooldown still runs, so asking again is refused.
    EXPECT_EQ(StatusOf<ClanRequestCard::Result>(Packet::Type::ClanRequestCard, ask), StatusCode::CANNOT_DO_NOW);
    // Comes on top of the earlier 10 seconds, so the wait is over whether it runs from the request
    // or from the taking.
    now_ += devworld::Clans::kRequestCooldownSeconds;
    EXPECT_EQ(StatusOf<ClanRequestCard::Result>(Packet::Type::ClanRequestCard, ask), StatusCode::SUCCESS);
}

TEST_F(DevClansTest, SendingACardTakesTheCopiesAndCountsTheDay) {
    ASSERT_EQ(Join(ClanNamed("Dawn Guard")), StatusCode::SUCCESS);
    ClanSendCard send;
    send.playerID = 800003;  // Cleo asks for three Archers
    send.itemDataID = 1001;
    send.itemCount = 3;
    // Sets the stock to 2 whatever the starter kit gave, one short of the three asked for. The
    // refusal takes nothing: 2 + 2 added - 3 sent leaves the 1 checked below.
    store_.Update(snsID_, [](nlohmann::json& record) { (*devworld::PlayerStore::BagItem(record, 1001))["count"] = 2; });
    EXPECT_EQ(StatusOf<ClanSendCard::Result>(Packet::Type::ClanSendCard, send), StatusCode::NOT_ENOUGH_ITEM);
    store_.AddItem(snsID_, 1001, 2);
    ASSERT_EQ(StatusOf<ClanSendCard::Result>(Packet::Type::ClanSendCard, send), StatusCode::SUCCESS);
    EXPECT_EQ(Owned(1001), 1);
    EXPECT_EQ(StatusOf<ClanSendCard::Result>(Packet::Type::ClanSendCard, send), StatusCode::FAILED);  // answered
    const GetClan::Result mine = Mine();
    // One accepted send counts as 1; the refusals before and after it add nothing.
    EXPECT_EQ(mine.cardRequestCounter, 1u);
    EXPECT_EQ(mine.cardRequestMaxCounter, static_cast<std::uint32_t>(devworld::Clans::kCardRequestMaxCounter));
    // A full day lands on the next date whatever the hour, and the counter is back at 0 without
    // another send.
    now_ += 24 * 3600;
    EXPECT_EQ(Mine().cardRequestCounter, 0u);
}

TEST_F(DevClansTest, AttendanceOncePerDayPaysClanTokens) {
    EXPECT_EQ(StatusOf<ClanAttendance::Result>(Packet::Type::ClanAttendance, ClanAttendance{}), StatusCode::NOT_JOINED_CLAN);
    ASSERT_EQ(Join(ClanNamed("Dawn Guard")), StatusCode::SUCCESS);
    EXPECT_EQ(Mine().lastAttendanceDate, 0);
    EXPECT_EQ(StatusOf<ClanAttendance::Result>(Packet::Type::ClanAttendance, ClanAttendance{}), StatusCode::SUCCESS);
    EXPECT_EQ(Mine().lastAttendanceDate, devworld::Clans::DateOf(now_));
    // The amount is left open, so the check holds for any positive payment.
    EXPECT_GT(store_.Player(snsID_)->private_->clanMoney, 0);
    EXPECT_EQ(StatusOf<ClanAttendance::Result>(Packet::Type::ClanAttendance, ClanAttendance{}), StatusCode::FAILED);
}

TEST_F(DevClansTest, TheClanChatJoinsWithItsLinesAndPushesWhatIsWritten) {
    JoinChat join;
    join.clanID = ClanNamed("Dawn Guard");
    // Chat refusals are checked by sign, not by a particular StatusCode.
    EXPECT_LT(Utility::Get<JoinChat::Result>(Ask(Packet::Type::JoinChat, join).at(0))->status, 0);  // not a member
    ASSERT_EQ(Join(join.clanID), StatusCode::SUCCESS);
    const std::optional<JoinChat::Result> joined = Utility::Get<JoinChat::Result>(Ask(Packet::Type::JoinChat, join).at(0));
    ASSERT_TRUE(joined && joined->chat);
    EXPECT_EQ(joined->chat->type, TChat::Type::Clan);
    EXPECT_FALSE(joined->messages.empty());

    WriteChat write;
    write.chatID = joined->chat->id;
    write.text = "  hello clan  ";
    const std::vector<Packet> pushed = Ask(Packet::Type::WriteChat, write);
    // Writing is answered by the WriteChat push itself, with the text trimmed and the sender
    // filled in, though the request named none.
    ASSERT_EQ(pushed.size(), 1u);
    const std::optional<WriteChat> line = Utility::Get<WriteChat>(pushed[0]);
    ASSERT_TRUE(line && line->message);
    EXPECT_EQ(line->message->text.value_or(""), "hello clan");
    EXPECT_EQ(line->message->senderID, id_);

    // Other chats and other requests are not the clans' to answer.
    JoinChat edge;
    edge.edgeServerID = 1;
    // Asked of the handler directly, because an empty optional, meaning the request is not its
    // own, would look like an empty answer through Ask.
    Packet other;
    other.type = Packet::Type::JoinChat;
    Utility::AppendValue(other, edge);
    EXPECT_FALSE(clans_->Answer(other, snsID_).has_value());
    other.type = Packet::Type::ListChat;
    EXPECT_FALSE(clans_->Answer(other, snsID_).has_value());
}

TEST_F(DevClansTest, ClansOutliveTheServerAndABadFileIsSetAside) {
    ASSERT_EQ(Create("Keepers"), StatusCode::SUCCESS);
    // The new handler is built before the assignment destroys the old one, so the clan it finds
    // must have been saved when it was created, not at shutdown.
    clans_ = std::make_unique<devworld::Clans>(store_, folder_ / "clans.json", items_, [this] { return now_; });
    ASSERT_TRUE(Mine().clan);
    EXPECT_EQ(Mine().clan->name, "Keepers");

    clans_.reset();
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the next handler opens the file.
    std::ofstream(folder_ / "clans.json") << "{ not json";
    clans_ = std::make_unique<devworld::Clans>(store_, folder_ / "clans.json", items_, [this] { return now_; });
    EXPECT_TRUE(std::filesystem::exists(folder_ / "clans.json.bad"));
    EXPECT_FALSE(Mine().clan);
    EXPECT_EQ(Search("").size(), 3u);  // seeded again
}

TEST_F(DevClansTest, TheWorldHandsClanRequestsOn) {
    devworld::DevWorld world(store_, {});
    Login login;
    login.snsID = snsID_;
    Packet packet;
    packet.type = Packet::Type::Login;
    Utility::AppendValue(packet, login);
    // The search below names no player, so the login goes first to tell the world who is asking.
    world.AnswerWorld(packet);
    // Starts again from an empty packet, so that the search is not appended behind the login's
    // body.
    packet = Packet{};
    packet.id = 3;
    packet.type = Packet::Type::SearchClans;
    Utility::AppendValue(packet, SearchClans{});
    const std::vector<Packet> answer = world.AnswerWorld(packet);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].type, Packet::Type::SearchClansResult);
    EXPECT_EQ(Utility::Get<SearchClans::Result>(answer[0])->clans.size(), 3u);
}

}  // namespace
