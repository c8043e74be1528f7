/*
 * Drives the clan page, its card-request tab and the card picker with packets exchanged over a
 * loopback world server, and checks the widgets, the requests sent and the events raised. A test
 * signs a player in, builds the page or popup from its template, triggers a request, answers it,
 * and pumps the client until the effect shows. The hub records events, statuses and popup names,
 * and hands events on to the live page. Order matters: player state is set before the page's first
 * frame draws it, and a reply can only follow its request because it carries that request's id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../state/StateFixture.h"
#include "app/GameManager.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/widgets/InputField.h"
#include "net/WorldClient.h"
#include "popups/PopupTypes.h"
#include "social/Popup_Clan_CardRequest.h"
#include "social/SocialTypes.h"
#include "social/Tab_Team_CardRequests.h"
#include "social/Tab_Teams.h"
#include "state/ChatManager.h"
#include "state/ClanRole.h"
#include "ui/PopupParts.h"
#include "ui/RichText.h"
#include "ui/UiTypes.h"
#include "data/ItemIDs.h"
#include "net/schema/RecordCopy.h"
#include "net/schema/StatusCode.h"

namespace {

using namespace state_test;

// ClanReply puts this id in the member list, so chat lines and card requests carrying it count as
// the player's own.
constexpr std::int64_t kMe = 5;
constexpr std::int64_t kClanID = 12;

// Cards of every kind the picker judges: 1000 and 1003 offered, 1211 hidden,
// 1500 of grade 3, 1501 in beta, 1502..1510 of grade 1.
std::string PickerItems() {
    // 1000 and 1003 carry names because the request panel prints one, as in "Spark x3". They state
    // no grade and are still expected among the offers.
    std::string items = R"(<Items>
<Item ID="1000"><Type>CARD</Type><Name>Dagger</Name></Item>
<Item ID="1003"><Type>CARD</Type><Name>Spark</Name></Item>
<Item ID="1211"><Type>CARD</Type><Visible>false</Visible></Item>
<Item ID="1500"><Type>CARD</Type><Grade>3</Grade></Item>
<Item ID="1501"><Type>CARD</Type><Tag>BETA</Tag></Item>
)";
    // Nine cards of grade 1, which with 1000 and 1003 make 11 offers: two full rows of five and a
    // last row with one card.
    for (int id = 1502; id <= 1510; ++id) {
        items += "<Item ID=\"" + std::to_string(id) + "\"><Type>CARD</Type><Grade>1</Grade></Item>\n";
    }
    // The emblem is here to be passed over, since its type is not CARD.
    return items + "<Item ID=\"11000\"><Type>EMBLEM</Type></Item>\n</Items>";
}

// Fills only the public and clan parts of a player. The name follows from the id, so member 9 is
// "P9", which the sender label is checked against.
TPlayer Member(std::int64_t id, std::int32_t role, int rankEXP = 100) {
    TPlayer member;
    member.id = id;
    member.public_ = std::make_unique<TPlayerPublic>();
    member.public_->name = "P" + std::to_string(id);
    member.public_->rankEXP = rankEXP;
    member.clan = std::make_unique<TPlayerClan>();
    member.clan->role = role;
    return member;
}

// A reply with a clan of two: the player with 300 rank EXP and a plain member with 200. The status
// keeps its default, which the page takes as success. The name holds tags to show that it is
// escaped, and ranking -1 is printed as unranked. myRole decides which edits the page allows.
GetClan::Result ClanReply(std::int32_t myRole) {
    GetClan::Result reply;
    reply.clan = std::make_unique<TClan>();
    reply.clan->id = kClanID;
    reply.clan->name = "<b>Owls</b>";
    reply.clan->ranking = -1;
    reply.clan->players.push_back(Member(kMe, myRole, 300));
    reply.clan->players.push_back(Member(9, ClanRole::NORMAL, 200));
    return reply;
}

// Sender 0 makes a line the server's: even with type NORMAL it is expected in a SYSTEM row. The
// default type 0 gives an ordinary player's line.
TChatMessage Line(std::int64_t id, std::int64_t sender, std::string text, std::int32_t type = 0) {
    TChatMessage m;
    m.id = id;
    m.senderID = sender;
    m.senderName = "P" + std::to_string(sender);
    m.text = std::move(text);
    m.type = type;
    m.param2 = 1000;
    return m;
}

// The clan page built from its own template over a loopback world server,
// with a stand-in hub and a signed-in player of id 5.
class ClanPageTest : public StateTest {
protected:
    ClanPageTest() {
        // Items and strings are written before Reload and Initialize read them.
        files_.Write("Items.xml", PickerItems());
        files_.Write("Strings.xml", R"(<Strings><String Key="Rank_F">#{0}</String><String Key="CardRequestState_1">Received</String>
<String Key="Tab_Family_Support_Logs_F">Cards sent {0}/{1}</String></Strings>)");
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
        const std::filesystem::path source = CLIENT_SOURCE_DIR "/resources";
        // The layouts are copied from the source tree, so the tests see the same parts as the
        // client does. overwrite_existing lets the copy succeed when the file is already there.
        for (const char* name : {"UI/Tab_Teams.json", "UI/Tab_Team_CardRequests.json", "UI/Cell_Card.json",
                                 "UI/Panel_PopupFrame.json", "Popups/Popup_Clan_CardRequest.json"}) {
            const std::filesystem::path to = engine::Resources::Root() / name;
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(source / name, to, std::filesystem::copy_options::overwrite_existing);
        }
        RegisterUiTypes();
        RegisterPopupTypes();
        RegisterSocialTypes();
        // The pages listen to the hub, which installs itself when first
        // reached; the stand-in takes its place again and hands its events on.
        GameManager::Get();
        StateHost::Set(&hub_);
        PopupHost::Set(&hub_);
        // The page gets an event only while page_ is set, so none reaches it before Page() is
        // called or after a test clears the handle.
        hub_.onEvent = [this](GameEvent& e) {
            if (page_) page_->HandleEvent(e);
        };
        WorldClient::Get().Connect("127.0.0.1", world_.port());
    }
    // Takes the page down and steps a frame while the engine still exists, then closes the
    // connection. This body runs before the members are destroyed, so the client is closed before
    // the server it talks to goes away.
    ~ClanPageTest() override {
        if (page_) page_->Owner().Destroy();
        engine_.Step(1.0f / 60);
        WorldClient::Get().CloseSilently();
    }

    // Builds the page and runs the frame in which it first shows the player's clan, so sign in and
    // set tclan before calling this. Only one handle is kept: a test that wants a second page has
    // to destroy the first one itself.
    Tab_Teams& Page() {
        engine::SceneObject& root = engine::Template::Load("UI/Tab_Teams")->Instantiate();
        page_ = engine::Handle<Tab_Teams>(root.GetComponent<Tab_Teams>());
        engine_.Step(1.0f / 60);
        return *page_;
    }
    // Only the public record names the clan. tclan stays unset, so the clan itself has to come
    // from a GetClan reply or be put there by the test.
    MyPlayer& SignInMember(std::unique_ptr<std::vector<TItem>> bag = Bag()) {
        MyPlayer& me = SignIn(std::move(bag));
        me.tplayer().public_->clanID = kClanID;
        return me;
    }
    // Answers the newest request of that type not answered yet.
    template <class Body>
    void Reply(Packet::Type request, Packet::Type replyType, const Body& body) {
        // Waits for one request more than were there at the last reply, then answers the last one
        // received, using its id. answered_ jumps to the full count, so with two requests waiting
        // the second is answered and the first is passed over for good. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        const auto got = world_.WaitForPackets(request, answered_[request] + 1, std::chrono::seconds(5));
        ASSERT_GT(got.size(), answered_[request]);
        answered_[request] = got.size();
        ASSERT_TRUE(world_.SendPacket(*MakePacket(replyType, body, got.back()->id)));
    }
    // Whether `more` requests of that type came after `before`, waiting for them when some are expected.
    std::size_t SentSince(Packet::Type type, std::size_t before, std::size_t more) {
        // Waiting for before + more keeps earlier packets out of the result: with 2 seen before
        // and 1 expected, it waits for the third and returns 1.
        if (more > 0) world_.WaitForPackets(type, before + more, std::chrono::seconds(5));
        return Sent(type) - before;
    }
    // Counts over the server's whole packet list, which keeps growing during a test, so callers
    // compare with a count taken earlier.
    std::size_t Sent(Packet::Type type) const {
        std::size_t count = 0;
        for (const auto& packet : world_.ReceivedPackets()) count += packet->type == type ? 1 : 0;
        return count;
    }
    // Null when tabJoined holds no such page, so callers assert on the result before using it.
    static Tab_Team_CardRequests* RequestsOf(Tab_Teams& page) {
        const auto found = page.tabJoined->GetComponentsInChildren<Tab_Team_CardRequests>(true);
        return found.empty() ? nullptr : found.front();
    }
    // Events stay in hub_.raised until a test clears it. Clear it before the step whose event is
    // awaited, or an earlier event of the same type ends the wait at once.
    bool Raised(GameEventType type) const { return std::ranges::find(hub_.raised, type) != hub_.raised.end(); }
    bool Shown(std::string_view popup) const { return std::ranges::find(hub_.shown, popup) != hub_.shown.end(); }

    // Members are destroyed in reverse order, so the engine outlives the server and the page
    // handle.
    engine::Engine engine_;
    loopback::LoopbackServer world_;
    engine::Handle<Tab_Teams> page_;
    // For each request type, how many had been received when Reply last answered one; Reply waits
    // for the next beyond that.
    std::map<Packet::Type, std::size_t> answered_;
};

TEST_F(ClanPageTest, EachGetClanOutcomeSwitchesTheViewsOrLeavesThePageAsItWas) {
    // NoClan is a good reply without a clan in it, Refused is a reply with a failed status, and
    // NoReply closes the connection so that nothing comes back. The page must tell the first from
    // the other two: only NoClan may turn a player's clan view into the search view.
    enum class Outcome { NoClan, Clan, Refused, NoReply };
    const struct Case {
        const char* name;
        // Puts a clan in the player's state before the page is built. The role below goes into
        // that clan or into the reply, whichever the case uses.
        bool clanBefore;
        Outcome outcome;
        std::int32_t role;
        bool joinedShown;
        bool noticeDialog;
        bool emblemDialog;
    } cases[] = {
        {"no clan searches", false, Outcome::NoClan, ClanRole::NORMAL, false, false, false},
        {"a member sees the clan", false, Outcome::Clan, ClanRole::NORMAL, true, false, false},
        {"a sub-master edits the notice", false, Outcome::Clan, ClanRole::SUB_MASTER, true, true, false},
        {"the master edits both", false, Outcome::Clan, ClanRole::MASTER, true, true, true},
        {"a refusal keeps the clan", true, Outcome::Refused, ClanRole::MASTER, true, true, true},
        {"a refusal keeps no clan", false, Outcome::Refused, ClanRole::MASTER, false, false, false},
        {"a time-out keeps the clan", true, Outcome::NoReply, ClanRole::MASTER, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyPlayer& me = SignInMember();
        // Takes the clan out of a temporary reply, so the player starts with the same two members
        // that an answer would bring.
        if (c.clanBefore) me.tclan = std::make_unique<TClan>(std::move(*ClanReply(c.role).clan));
        Tab_Teams& page = Page();
        ASSERT_EQ(page.tabJoined->ActiveSelf(), c.clanBefore) << "the first frame shows the player's clan";
        // Drops what sign-in and the first frame recorded, so that whatever is found later came
        // from OnTabEnabled.
        hub_.raised.clear();
        hub_.statuses.clear();
        // The cases share one server and its packet list, so the checks below use the difference
        // from these counts.
        const std::size_t searches = Sent(Packet::Type::SearchClans);
        const std::size_t joins = Sent(Packet::Type::JoinChat);

        // Closed before the request goes out, so the case needs no real waiting for a time-out.
        if (c.outcome == Outcome::NoReply) WorldClient::Get().CloseSilently();
        page.OnTabEnabled();
        switch (c.outcome) {
            case Outcome::NoClan: Reply(Packet::Type::GetClan, Packet::Type::GetClanResult, GetClan::Result{}); break;
            case Outcome::Clan: Reply(Packet::Type::GetClan, Packet::Type::GetClanResult, ClanReply(c.role)); break;
            case Outcome::Refused: {
                GetClan::Result refused;
                refused.status = StatusCode::FAILED;
                refused.message = "busy";
                Reply(Packet::Type::GetClan, Packet::Type::GetClanResult, refused);
                break;
            }
            case Outcome::NoReply: break;
        }
        if (c.outcome == Outcome::NoReply) {
            // Neither an event nor a status is expected here, so there is no condition to wait
            // for.
            WorldClient::Get().Pump();
        } else {
            // Either sign ends the wait: a good reply raises the event, while a refusal only
            // reports a status.
            ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return Raised(GameEventType::MY_CLAN_UPDATED) || !hub_.statuses.empty(); }));
        }
        const bool answered = c.outcome == Outcome::NoClan || c.outcome == Outcome::Clan;
        EXPECT_EQ(Raised(GameEventType::MY_CLAN_UPDATED), answered);
        // data holds the last good reply and is null on a new page. A clan known from before
        // therefore shows in tclan and in the panels, but not here.
        EXPECT_EQ(page.data != nullptr, answered);
        EXPECT_EQ(page.tabJoined->ActiveSelf(), c.joinedShown);
        EXPECT_EQ(page.tabTeams->ActiveSelf(), !c.joinedShown);
        EXPECT_EQ(me.tclan != nullptr, c.joinedShown);
        // Without a clan the page goes on to search for clans, and with one it joins the clan's
        // chat. A refusal or a missing reply must lead to neither.
        const std::size_t searched = c.outcome == Outcome::NoClan ? 1u : 0u;
        const std::size_t chatJoined = c.outcome == Outcome::Clan ? 1u : 0u;
        EXPECT_EQ(SentSince(Packet::Type::SearchClans, searches, searched), searched);
        EXPECT_EQ(SentSince(Packet::Type::JoinChat, joins, chatJoined), chatJoined) << "the clan chat is joined";
        if (c.outcome == Outcome::Refused) {
            ASSERT_EQ(hub_.statuses.size(), 1u);
            EXPECT_EQ(hub_.statuses[0].message, "busy") << "reported, not taken as no clan";
        }
        if (c.outcome == Outcome::Clan) {
            EXPECT_EQ(page.txtTeamName->text, RichText::Escape("<b>Owls</b>") + " Lv. 0");
            // 300 + 200 gives 500. The second line is Rank_F, "#{0}", filled with a dash because
            // the ranking is -1.
            EXPECT_EQ(page.txtRankEXP->text, "500\n#-") << "the members' rank EXP summed; unranked";
        }

        hub_.shown.clear();
        // Both handlers are called whatever the role is, so it is the page that has to hold the
        // dialog back: the notice needs a sub-master or the master, the emblem the master, and
        // without a clan neither opens.
        page.OnChangeNotice();
        page.OnChangeEmblem();
        EXPECT_EQ(Shown("Popup_Input"), c.noticeDialog);
        EXPECT_EQ(Shown("Popup_SetEmblem"), c.emblemDialog);

        // The next case builds its own page, so this one is destroyed, its handle cleared and a
        // frame run first. The connection is opened again if the case closed it.
        page.Owner().Destroy();
        page_ = {};
        engine_.Step(1.0f / 60);
        if (!WorldClient::Get().connected()) WorldClient::Get().Connect("127.0.0.1", world_.port());
    }
}

TEST_F(ClanPageTest, TheClanChatTableFillsAsLinesArriveWithPlayersTextEscaped) {
    SignInMember();
    Tab_Teams& page = Page();
    // The reply to this request brings a clan, which makes the page ask for the clan chat; the
    // JoinChat reply below answers that second request.
    page.RequestGet(false);
    Reply(Packet::Type::GetClan, Packet::Type::GetClanResult, ClanReply(ClanRole::NORMAL));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return page.data != nullptr; }));
    JoinChat::Result joined;
    joined.chat = std::make_unique<TChat>();
    // This id ties the test together: the pushed lines name it, and the typed line at the end must
    // be sent to it.
    joined.chat->id = 700;
    joined.chat->type = TChat::Type::Clan;
    joined.chat->clanID = kClanID;
    joined.messages.push_back(Line(1, 0, "<color=#FF0000>Welcome</color>", ChatMessageType::NOTICE));
    joined.messages.push_back(Line(2, 9, "<b>hi</b>"));
    Reply(Packet::Type::JoinChat, Packet::Type::JoinChatResult, joined);
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return page.messages.size() == 2; }));
    UIAdvancedTableView& table = *page.tableTeamChats;
    EXPECT_TRUE(table.reverseScroll);
    // Section 0 holds one row for each chat line. Section 1 holds only the spacer, whose height is
    // added separately to the expected total below.
    EXPECT_EQ(page.NumberOfRowsInSection(1), 1) << "the spacer row";

    // Lines pushed one by one join the bottom of the table.
    const struct Arrival {
        TChatMessage line;
        // Sender and type decide the prefab together: an item request from player 9 is
        // REQUEST_OTHER, while a request reply from the player is REQUEST_MINE. A party promotion
        // gets a SPACER row instead of being left out, so row numbers stay equal to indexes in
        // messages.
        int prefab;
    } arrivals[] = {
        {Line(3, kMe, "mine"), Tab_Teams::ChatRow::MINE},
        {Line(4, 0, "server", ChatMessageType::NORMAL), Tab_Teams::ChatRow::SYSTEM},
        {Line(5, 9, "", ChatMessageType::ITEM_REQUEST), Tab_Teams::ChatRow::REQUEST_OTHER},
        {Line(6, kMe, "", ChatMessageType::ITEM_REQUEST_REPLY), Tab_Teams::ChatRow::REQUEST_MINE},
        {Line(7, 9, "come play", ChatMessageType::PARTY_PROMOTION), Tab_Teams::ChatRow::SPACER},
    };
    for (const Arrival& arrival : arrivals) {
        WriteChat push;
        push.chatID = 700;
        // Copied rather than moved, because the checks below read arrival.line again.
        push.message = std::make_unique<TChatMessage>(CopyRecord(arrival.line));
        Packet packet;
        packet.type = Packet::Type::WriteChat;
        Utility::AppendValue(packet, push);
        ASSERT_TRUE(world_.SendPacket(packet));
        // Read before pumping, because the list grows when the client pumps the push in.
        const std::size_t before = page.messages.size();
        ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return page.messages.size() == before + 1; }));
        const int row = static_cast<int>(page.messages.size()) - 1;
        EXPECT_EQ(page.messages.back().id, arrival.line.id) << "the newest line last";
        EXPECT_EQ(page.PrefabIndexForRow(0, row), arrival.prefab) << arrival.line.id;
    }
    float total = 0;
    // A row counts as the taller of its own height and its prefab's height. A line that was added
    // without being measured would make the table's total differ from this sum.
    for (int row = 0; row < page.NumberOfRowsInSection(0); ++row) total += static_cast<float>(std::max(page.GetHeightForRow(0, row), table.prefabHeights[static_cast<std::size_t>(page.PrefabIndexForRow(0, row))]));
    total += static_cast<float>(table.prefabHeights[Tab_Teams::ChatRow::SPACER]);
    EXPECT_FLOAT_EQ(table.totalRowsHeight(), total) << "every row measured";
    // A short line still takes the least text height.
    using Row = Tab_Teams::ChatRow;
    // Row 0 is the server's notice and row 1 a player's line. Both texts are short, so only the
    // padding differs. Row 4 is an item request, whose height is fixed and does not depend on
    // text.
    EXPECT_EQ(page.GetHeightForRow(0, 0), Row::Drawn(Row::kMinTextHeight + Row::kSystemPadding));
    EXPECT_EQ(page.GetHeightForRow(0, 1), Row::Drawn(Row::kMinTextHeight + Row::kPlayerPadding));
    EXPECT_EQ(page.GetHeightForRow(0, 4), Row::Drawn(Row::kRequestHeight));

    // A player's tags are shown as typed; the server's keep their colour.
    engine::SceneObject& cell = engine::SceneObject::Create("Cell");
    engine::Label& chat = engine::SceneObject::Create("Chat", &cell).AddComponent<engine::Label>();
    // The same cell is drawn for two rows in turn, which also shows that the second text replaces
    // the first, as happens when cells are reused.
    page.RefreshCellForRow(0, 0, cell);
    EXPECT_EQ(chat.text, "<color=#FF0000>Welcome</color>");
    page.RefreshCellForRow(0, 1, cell);
    EXPECT_EQ(chat.text, RichText::Escape("<b>hi</b>"));
    cell.Destroy();

    // Another player's line opens the player menu; mine, the server's and requests do not.
    // The menu opens through its own Show, which asks the hub for it; the hub
    // here has no menu template, so the ask is seen in the log.
    engine::LogCapture log;
    // Rows 2 to 5 are the player's own line, the server's line and the two requests; row 1 is the
    // ordinary line of player 9.
    for (int row : {2, 3, 4, 5}) page.RowClicked(0, row);
    EXPECT_FALSE(log.Contains("ShowPopup(Popup_PlayerMenu)"));
    page.RowClicked(0, 1);
    EXPECT_TRUE(log.Contains("ShowPopup(Popup_PlayerMenu)"));

    // A typed line goes to the clan chat and shows only when pushed back.
    page.OnChat();
    page.inputChat->SetText("  hello  ");
    // Submitting trims the text, so "  hello  " goes out as "hello", and then empties and hides
    // the field.
    page.OnSubmitChat();
    const auto writes = world_.WaitForPackets(Packet::Type::WriteChat, 1, std::chrono::seconds(5));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Utility::Get<WriteChat>(*writes[0])->text, "hello");
    EXPECT_EQ(Utility::Get<WriteChat>(*writes[0])->chatID, 700);
    EXPECT_EQ(page.inputChat->Text(), "");
    EXPECT_FALSE(page.inputChat->Owner().ActiveSelf());
    // ChatManager is reached through Get() and outlives the page, so chat 700 is dropped here to
    // keep it away from later tests.
    ChatManager::Get().chats.clear();
}

TEST_F(ClanPageTest, TheCardRequestsShowMineListOthersAndSendTakeAndCancel) {
    constexpr std::uint32_t kDay = 24 * 3600;
    // One reading of the clock serves every age below, so 6 and 8 days stay a full day clear of
    // the one-week limit on either side.
    const std::uint32_t now = static_cast<std::uint32_t>(std::time(nullptr));
    TItem cooldown = Item(90, ItemIDs::SYSTEM_CLAN_REQUEST_CARD);
    // The cooldown is an item in the bag with an end time. Ten minutes ahead is far enough that it
    // cannot run out during the test.
    cooldown.untilAt = now + 600;
    // Two copies of card 1000 are too few for a request of 5 but enough for one of 2; the row
    // colours below are checked against both.
    SignInMember(Bag(Item(1, 1000, 2), Item(2, 1003, 5), std::move(cooldown)));
    Tab_Teams& page = Page();
    GetClan::Result reply = ClanReply(ClanRole::NORMAL);
    // Adds a request to the reply by reference, so it must be called before the reply is sent. age
    // is in seconds before now. State 0 is open, 1 can be taken by its owner and 2 is closed.
    const auto request = [&](std::int64_t player, std::int32_t card, int count, int state, std::uint32_t age) {
        TClanCardRequest r;
        r.player = std::make_unique<TPlayer>(Member(player, ClanRole::NORMAL));
        r.item = std::make_unique<TItem>(Item(0, card, count));
        r.state = state;
        r.createdAt = now - age;
        reply.cardRequests.push_back(std::move(r));
    };
    // The player's own request has its own panel and is kept out of others(), so cardRequests[1]
    // is the same request as others()[0].
    request(kMe, 1003, 3, 1, 60);
    request(9, 1000, 5, 0, 8 * kDay);   // old but open: listed
    request(10, 1003, 5, 2, 8 * kDay);  // old and closed: not listed
    request(11, 1003, 5, 2, 6 * kDay);  // closed this week: listed as done
    request(12, 1003, 5, 0, 60);
    reply.cardRequests.front().sender = std::make_unique<TPlayer>(Member(9, ClanRole::NORMAL));
    reply.cardRequestCounter = 2;
    reply.cardRequestMaxCounter = 10;
    page.RequestGet(false);
    Reply(Packet::Type::GetClan, Packet::Type::GetClanResult, reply);
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return page.data != nullptr; }));

    Tab_Team_CardRequests* requests = RequestsOf(page);
    ASSERT_NE(requests, nullptr);
    ASSERT_EQ(requests->parent.Get(), &page) << "the placed page reads the clan page";
    requests->Refresh();
    EXPECT_TRUE(requests->panelExists->ActiveSelf());
    EXPECT_EQ(requests->txtMyName->text, "Spark x3");
    EXPECT_EQ(requests->txtMySender->text, "P9");
    EXPECT_EQ(requests->txtMyState->text, "Received");
    EXPECT_TRUE(requests->btMyAllow->Owner().ActiveSelf()) << "state 1 may be taken";
    EXPECT_FALSE(requests->btRequestCard->interactable()) << "the cooldown runs";
    EXPECT_EQ(requests->txtSendCounter->text, "Cards sent 2/10");
    // Five requests, less the player's own and the one closed 8 days ago, leave three in the order
    // of the reply. Age hides a request only once it is closed.
    ASSERT_EQ(requests->others().size(), 3u);
    EXPECT_EQ(requests->others()[0]->player->id, 9);
    EXPECT_EQ(requests->others()[1]->player->id, 11);
    EXPECT_EQ(requests->others()[2]->player->id, 12);

    // Rows: copies owned against those asked for, red when short; a closed one is done.
    std::vector<engine::SceneObject*> rows = requests->table->cells();
    ASSERT_GE(rows.size(), 2u);
    const auto allowCount = [](engine::SceneObject& row) { return PopupParts::ChildLabel(row, "AllowCount")->text; };
    EXPECT_EQ(allowCount(*rows[0]), RichText::Colored("2 / 5", engine::Color{1, 0.3f, 0.3f, 1}));
    EXPECT_TRUE(rows[1]->Search("Completed")->ActiveSelf());
    EXPECT_FALSE(rows[1]->Search("Allow")->ActiveSelf());
    EXPECT_FALSE(rows[0]->Search("Completed")->ActiveSelf());
    // Changes the page's data in place: index 1 is player 9's request. With 2 owned and 2 asked
    // for, the count turns from red to white.
    page.data->cardRequests[1].item->count = 2;
    requests->Refresh();
    rows = requests->table->cells();
    EXPECT_EQ(allowCount(*rows[0]), RichText::Colored("2 / 2", engine::Color{1, 1, 1, 1}));

    // Sending: the request's own numbers; the clan is fetched again even after a refusal.
    hub_.raised.clear();
    // The data was edited above, so the packet must carry 2 and not the 5 that the server first
    // sent.
    requests->SendCard(*requests->others()[0]);
    const auto sends = world_.WaitForPackets(Packet::Type::ClanSendCard, 1, std::chrono::seconds(5));
    ASSERT_EQ(sends.size(), 1u);
    const std::optional<ClanSendCard> send = Utility::Get<ClanSendCard>(*sends[0]);
    EXPECT_EQ(send->playerID, 9);
    EXPECT_EQ(send->itemDataID, 1000);
    EXPECT_EQ(send->itemCount, 2) << "the request as it stands";
    ClanSendCard::Result refused;
    refused.status = StatusCode::NOT_ENOUGH_ITEM;
    Reply(Packet::Type::ClanSendCard, Packet::Type::ClanSendCardResult, refused);
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return Raised(GameEventType::UPDATE_MY_CLAN); }));

    // Taking opens the reward reveal with the card; cancelling asks without it.
    hub_.raised.clear();
    requests->OnReceiveMyCard();
    requests->OnCancelRequestCard();
    const auto accepts = world_.WaitForPackets(Packet::Type::ClanAcceptCard, 2, std::chrono::seconds(5));
    ASSERT_EQ(accepts.size(), 2u);
    // One packet type serves both buttons: reply is true for taking the card and false for
    // cancelling the request.
    EXPECT_TRUE(Utility::Get<ClanAcceptCard>(*accepts[0])->reply);
    EXPECT_FALSE(Utility::Get<ClanAcceptCard>(*accepts[1])->reply);
    // Both requests are already out, so they are answered by number, the taking first and the
    // cancel second. Reply would have answered only the newest.
    ASSERT_TRUE(Answer(world_, Packet::Type::ClanAcceptCard, 1, Packet::Type::ClanAcceptCardResult, ClanAcceptCard::Result{}));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return Raised(GameEventType::UPDATE_MY_CLAN); }));
    EXPECT_TRUE(Shown("Popup_GotItems_Simple"));
    hub_.shown.clear();
    ClanAcceptCard::Result cancelRefused;
    cancelRefused.status = StatusCode::FAILED;
    hub_.raised.clear();
    // A refused cancel raises no event to wait for, so the wait is on one more status than before.
    // Events and popups were cleared first, so that those of the taking are not mistaken for the
    // cancel's.
    const std::size_t reported = hub_.statuses.size();
    ASSERT_TRUE(Answer(world_, Packet::Type::ClanAcceptCard, 2, Packet::Type::ClanAcceptCardResult, cancelRefused));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.statuses.size() == reported + 1; }));
    EXPECT_EQ(hub_.statuses.back().status, StatusCode::FAILED);
    EXPECT_FALSE(Raised(GameEventType::UPDATE_MY_CLAN)) << "a refused cancel changes nothing";
    EXPECT_FALSE(Shown("Popup_GotItems_Simple"));
}

TEST_F(ClanPageTest, ThePickerOffersLowGradeVisibleCardsFiveARowAndAsksForOne) {
    SignInMember();
    // Candidates is static and judges the loaded items, so no popup is needed yet. Of the items
    // written, 1211 is hidden, 1500 has too high a grade, 1501 is in beta and 11000 is no card;
    // the rest are expected in order of id.
    const std::vector<const ResourceItem*> candidates = Popup_Clan_CardRequest::Candidates();
    std::vector<std::int32_t> ids;
    for (const ResourceItem* item : candidates) ids.push_back(item->id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1000, 1003, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510}));

    engine::SceneObject& root = engine::Template::Load("Popups/Popup_Clan_CardRequest")->Instantiate();
    // Gone however the test ends, so that no later test meets it.
    const std::unique_ptr<engine::SceneObject, void (*)(engine::SceneObject*)> held(&root, [](engine::SceneObject* o) { o->Destroy(); });
    auto& picker = *root.GetComponent<Popup_Clan_CardRequest>();
    engine_.Step(1.0f / 60);
    engine_.Step(1.0f / 60);
    const std::vector<engine::SceneObject*> rows = picker.table->cells();
    ASSERT_EQ(rows.size(), 3u);
    // The 11th card stands alone in the last row, so its slot 0 is shown and the four unused slots
    // must be hidden.
    EXPECT_TRUE(rows[2]->Search("0")->ActiveSelf());
    for (const char* hidden : {"1", "2", "3", "4"}) EXPECT_FALSE(rows[2]->Search(hidden)->ActiveSelf()) << hidden;
    EXPECT_EQ(picker.table->Count(), 3) << "11 cards, five a row";

    hub_.raised.clear();
    // The popup hides as soon as the request is made, before the server answers. Only the good
    // reply raises the event that has the clan fetched again.
    picker.Request(1003);
    EXPECT_TRUE(picker.IsHidden());
    const auto asks = world_.WaitForPackets(Packet::Type::ClanRequestCard, 1, std::chrono::seconds(5));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(Utility::Get<ClanRequestCard>(*asks[0])->dataID, 1003);
    Reply(Packet::Type::ClanRequestCard, Packet::Type::ClanRequestCardResult, ClanRequestCard::Result{});
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return Raised(GameEventType::UPDATE_MY_CLAN); }));
}

TEST_F(ClanPageTest, RequestsWithoutAReplyChangeNothing) {
    MyPlayer& me = SignInMember(Bag(Item(1, 1000, 2)));
    // The page starts on the joined view because of this clan, and the MASTER role lets
    // OnChangeNotice get past its role check.
    me.tclan = std::make_unique<TClan>(std::move(*ClanReply(ClanRole::MASTER).clan));
    Tab_Teams& page = Page();
    Tab_Team_CardRequests* requests = RequestsOf(page);
    ASSERT_NE(requests, nullptr);
    // Closed before the first request, so none of the calls below can get an answer.
    WorldClient::Get().CloseSilently();
    hub_.raised.clear();
    // Built by hand, because page.data is still null in this test and so gives no request to send
    // a card for.
    TClanCardRequest other;
    other.player = std::make_unique<TPlayer>(Member(9, ClanRole::NORMAL));
    other.item = std::make_unique<TItem>(Item(0, 1000, 1));
    const struct {
        const char* name;
        std::function<void()> send;
    } requestsSent[] = {
        {"GetClan", [&] { page.RequestGet(true); }},
        {"SearchClans", [&] { page.OnSearchClan(); }},
        {"ClanAttendance", [&] { page.OnAttendance(); }},
        {"ClanSendCard", [&] { requests->SendCard(other); }},
        {"ClanAcceptCard", [&] { requests->OnReceiveMyCard(); }},
        {"ClanRequestCard", [&] {
             engine::Template::Load("Popups/Popup_Clan_CardRequest")->Instantiate().GetComponent<Popup_Clan_CardRequest>()->Request(1000);
         }},
        {"ChangeClanNotice", [&] {
             // The hub now returns no popup, so OnChangeNotice also has to cope with a dialog that
             // does not come up.
             hub_.showPopup = [](std::string_view) { return nullptr; };
             page.OnChangeNotice();
         }},
    };
    for (const auto& request : requestsSent) {
        SCOPED_TRACE(request.name);
        request.send();
        // Pumped after each call, so that anything the client still has to deliver arrives before
        // the checks. The records are not cleared between calls, so after a failure the first name
        // in the trace is the one to look at.
        WorldClient::Get().Pump();
        EXPECT_TRUE(hub_.statuses.empty());
        EXPECT_TRUE(hub_.raised.empty());
    }
    // No reply means no data, yet the clan held before must survive, and with it the joined view.
    EXPECT_EQ(page.data, nullptr);
    ASSERT_NE(me.tclan, nullptr);
    EXPECT_EQ(me.tclan->id, kClanID);
    EXPECT_TRUE(page.tabJoined->ActiveSelf());
}

}  // namespace
