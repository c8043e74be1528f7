/*
 * Drives the chat window against the loopback server: which chat a tab shows, how rows get their
 * template and height, what a submitted line sends, and how a failed join ends. The server answers
 * the chat list with three chats, while the channel's chat is put straight into the store by the
 * tests that need it, before they open the window. Tests then select tabs or click rows and
 * compare the window's state with the packets the server received.
 */
#include "CommunityFixture.h"

#include "app/UtilitySceneGraph.h"
#include "engine/Time.h"
#include "engine/widgets/Label.h"
#include "ui/AnimatedButton.h"
#include "engine/widgets/CanvasGroup.h"
#include "social/Popup_Community.h"
#include "social/Popup_PlayerInfo.h"

namespace community_test {
namespace {

using Tab = Popup_Community;

constexpr std::int64_t kChannel = 50;
constexpr std::int64_t kFriendA = 21;
constexpr std::int64_t kFriendB = 22;

// The player is the sender and the other person the target. The target's name travels in the
// record and is what the window shows: Mira in the list, @Mira on the tab.
TChat Direct(std::int64_t id, std::int64_t target, const std::string& name) {
    TChat chat;
    chat.id = id;
    chat.type = TChat::Type::Direct;
    chat.senderID = kMe;
    chat.targetID = target;
    chat.targetName = name;
    chat.lastMessage = "see you";
    return chat;
}

// Counts the list's reloads: each asks its source for the sections once.
class CountingSource : public UIAdvancedTableViewDelegate {
public:
    explicit CountingSource(Popup_Community& popup) : popup_(popup) {}
    int reloads = 0;

    void RefreshCellForRow(int s, int r, engine::SceneObject& o) override { popup_.RefreshCellForRow(s, r, o); }
    void RowClicked(int s, int r) override { popup_.RowClicked(s, r); }
    // Only this call is counted. The rest pass straight through, so the table draws what it would
    // draw with the popup as its source.
    int NumberOfSections() override {
        ++reloads;
        return popup_.NumberOfSections();
    }
    int NumberOfRowsInSection(int s) override { return popup_.NumberOfRowsInSection(s); }
    int PrefabIndexForRow(int s, int r) override { return popup_.PrefabIndexForRow(s, r); }
    int GetHeightForRow(int s, int r) override { return popup_.GetHeightForRow(s, r); }

private:
    Popup_Community& popup_;
};

class ChatWindowTest : public CommunityTest {
protected:
    ChatWindowTest() {
        // The server's list: two one-to-one chats and the clan's.
        On(Packet::Type::ListChat, [](const Packet& request) {
            ListChat::Result list;
            list.chats.push_back(Direct(11, kFriendA, "Mira"));
            list.chats.push_back(Direct(12, kFriendB, "Jun"));
            TChat clan;
            clan.id = 13;
            clan.type = TChat::Type::Clan;
            clan.clanID = 99;
            list.chats.push_back(std::move(clan));
            return Reply(request, Packet::Type::ListChatResult, list);
        });
    }

    // The channel's chat with these lines.
    static void Channel(std::vector<TChatMessage> lines) {
        // Needs no request: the chat replaces the channel's chat in the store at once, and an
        // empty list gives a chat without lines.
        TChat record;
        record.id = kChannel;
        record.type = TChat::Type::Edge;
        record.edgeServerID = 3;
        auto chat = std::make_shared<ChatManager::Chat>(std::move(record));
        for (const TChatMessage& line : lines) chat->AddMessage(line);
        ChatManager::Get().edgeServerChat = chat;
    }

    Popup_Community& OpenWithList() {
        Popup_Community& community = Open<Popup_Community>();
        // All three chats have to be in the store, the clan's included, although only two of them
        // are listed among friends. The extra frame lets the window take them in before a test
        // reads it.
        EXPECT_TRUE(FramesUntil([] { return ChatManager::Get().chats.size() == 3; }));
        Frame();
        return community;
    }

    static std::vector<std::int64_t> Ids(const Popup_Community& community) {
        std::vector<std::int64_t> ids;
        for (const ChatManager::ChatMessage& message : community.chatMessages()) ids.push_back(message.id);
        return ids;
    }

    static void Select(Popup_Community& community, int tab) { community.tabBar->SetSelected(tab); }

    static std::string Typed(const Popup_Community& community) { return community.inputChat->Text(); }
};

TEST_F(ChatWindowTest, EachTabShowsItsChatAndRedrawsAsLinesArrive) {
    Channel(ItemList(Line(1, kFriendA, "hello"), Line(2, kMe, "hi")));
    // The room's chat also gets a line with id 1. Its tab must show {1} alone, which tells it
    // apart from the channel's {1, 2}.
    ChatManager::Get().OpenFakeRoomChat(77);
    ChatManager::Get().fakeRoomChat->AddMessage(Line(1, kFriendB, "in the room"));
    Popup_Community& community = OpenWithList();

    EXPECT_EQ(community.tab(), Tab::TAB_ALL);
    EXPECT_EQ(Ids(community), (std::vector<std::int64_t>{1, 2}));

    ::WriteChat push;
    // Chat 50 is the channel's chat in the store, so the line joins 1 and 2 there. The packet
    // answers no request and carries no request's id.
    push.chatID = kChannel;
    push.message = std::make_unique<TChatMessage>(Line(3, kFriendB, "anyone?"));
    Packet packet;
    packet.type = Packet::Type::WriteChat;
    Utility::AppendValue(packet, push);
    ASSERT_TRUE(world_.SendPacket(packet));
    // The channel's tab is already on screen, so the third line has to appear without a tab
    // change.
    ASSERT_TRUE(FramesUntil([&] { return community.chatMessages().size() == 3; })) << "the pushed line is drawn";

    Select(community, Tab::TAB_FRIENDS);
    ASSERT_TRUE(community.friendChats().has_value());
    ASSERT_EQ(community.friendChats()->size(), 2u) << "only one-to-one chats are listed";
    EXPECT_EQ((*community.friendChats())[0]->name, "Mira");
    EXPECT_EQ(community.NumberOfRowsInSection(0), 2);

    Select(community, Tab::TAB_CLAN);
    // The store does hold the clan chat 13 from the server's list, but the signed-in player was
    // given no clan, so the tab has no rows.
    EXPECT_TRUE(community.panelClanEmpty->ActiveSelf()) << "a player without a clan is told so";
    EXPECT_EQ(community.NumberOfRowsInSection(0), 0);

    Select(community, Tab::TAB_ROOM);
    EXPECT_EQ(Ids(community), (std::vector<std::int64_t>{1}));
    EXPECT_FALSE(community.inputChat->Owner().GetComponent<engine::CanvasGroup>()->interactable)
        << "outside a room there is no one to talk to";

    Select(community, Tab::TAB_ALL);
    EXPECT_EQ(Ids(community), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(community.panelClanEmpty->ActiveSelf());
    EXPECT_TRUE(community.inputChat->Owner().GetComponent<engine::CanvasGroup>()->interactable);
}

TEST_F(ChatWindowTest, PickingAChatFromTheListDrawsItsTabOnceAndReloadsOnce) {
    On(Packet::Type::JoinChat, [](const Packet& request) {
        JoinChat::Result joined;
        joined.chat = std::make_unique<TChat>(Direct(11, kFriendA, "Mira"));
        joined.messages.push_back(Line(5, kFriendA, "ready?"));
        joined.messages.push_back(Line(6, kMe, "yes"));
        return Reply(request, Packet::Type::JoinChatResult, joined);
    });
    Popup_Community& community = OpenWithList();
    Select(community, Tab::TAB_FRIENDS);

    CountingSource source(community);
    // The counting source takes the popup's place only after the list has been drawn.
    community.table->Initialize(&source);
    int changes = 0;
    community.tabBar->onChanged.Connect([&changes] { ++changes; });
    // Handing over the source may itself have asked for the sections, so counting starts right
    // before the click.
    source.reloads = 0;
    // Row 0 is Mira's chat. The click changes the tab while the list is still the table's content,
    // which is where a second drawing could slip in. Both counters are read before another frame
    // runs, so they cover the click alone and not the redraw that follows the server's reply.
    community.RowClicked(0, 0);
    EXPECT_EQ(community.tab(), Tab::TAB_FRIENDS_TO);
    EXPECT_EQ(changes, 1) << "the chat's tab is drawn by its one tab change";
    EXPECT_EQ(source.reloads, 1) << "the list's refresh ends where it hands over";
    // The list is dropped once a single chat is shown; from here on the rows stand for chat
    // messages.
    EXPECT_FALSE(community.friendChats().has_value());
    EXPECT_TRUE(community.tabFriendsTo->ActiveSelf());
    EXPECT_EQ(community.txtTabFrindsTo->text, "@Mira");

    ASSERT_TRUE(FramesUntil([&] { return community.chatMessages().size() == 2; })) << "the joined chat's lines";
    EXPECT_EQ(community.PrefabIndexForRow(0, 1), Tab::kRowMine);
    // The source is a local variable, so the table goes back to the popup before it ends.
    community.table->Initialize(&community);
}

TEST_F(ChatWindowTest, TheChatTabWithNoChatChosenEndsOnTheListShowingIt) {
    Popup_Community& community = OpenWithList();
    // No chat has been picked, so this tab has nothing to show and the window moves on to the
    // list. The checks below make sure that the list is also filled, not merely selected.
    Select(community, Tab::TAB_FRIENDS_TO);
    EXPECT_EQ(community.tab(), Tab::TAB_FRIENDS);
    EXPECT_EQ(community.selectedChat(), nullptr);
    ASSERT_TRUE(community.friendChats().has_value());
    EXPECT_EQ(community.friendChats()->size(), 2u);
    EXPECT_EQ(community.NumberOfRowsInSection(0), 2);
    // Row 1 is Jun's chat; entries of the list use the plain template.
    EXPECT_EQ(community.PrefabIndexForRow(0, 1), Tab::kRowPlain);
    EXPECT_FALSE(community.tabFriendsTo->ActiveSelf());

    // Without any one-to-one chat the list is one row saying so.
    ChatManager::Get().chatsByTargetID.clear();
    // This tab is already the shown one, and selecting it again has to pick up the emptied store.
    Select(community, Tab::TAB_FRIENDS);
    EXPECT_EQ(community.NumberOfRowsInSection(0), 1);
    EXPECT_EQ(community.PrefabIndexForRow(0, 0), Tab::kRowNoChats);
    // There is no chat behind this row, so clicking it must not change the tab.
    community.RowClicked(0, 0);
    EXPECT_EQ(community.tab(), Tab::TAB_FRIENDS);
}

TEST_F(ChatWindowTest, RowsTakeTheirTemplateByKindAndOnlyAPlayersLineOpensAProfile) {
    struct Case {
        std::int64_t sender;
        int type;
        int prefab;
    };
    // The type decides first, and the sender matters only for a NORMAL line: kMe gives Mine,
    // anyone else Others, even sender 0. The ITEM_REQUEST row shows the reverse case: it has a
    // real sender and is still drawn plain.
    const Case cases[] = {
        {kMe, ChatMessageType::NORMAL, Tab::kRowMine},
        {kFriendA, ChatMessageType::NORMAL, Tab::kRowOthers},
        {kFriendA, ChatMessageType::PARTY_PROMOTION, Tab::kRowParty},
        {0, ChatMessageType::NOTICE, Tab::kRowPlain},
        {kFriendA, ChatMessageType::ITEM_REQUEST, Tab::kRowPlain},
        {0, ChatMessageType::NORMAL, Tab::kRowOthers},
    };
    std::vector<TChatMessage> lines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Ids start at 1, so the line with id 1 is row 0 and the case index equals the row.
        lines.push_back(Line(static_cast<std::int64_t>(i + 1), cases[i].sender, "word", cases[i].type));
    }
    Channel(std::move(lines));
    Popup_Community& community = OpenWithList();
    const int lineHeight = Tab::kMinTextHeight + Tab::kRowPadding;
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(community.PrefabIndexForRow(0, row), cases[row].prefab);
        // Only Mine and Others rows are measured, as the text's height plus kRowPadding and never
        // below the least height. The other templates answer 0.
        const bool measured = cases[row].prefab == Tab::kRowMine || cases[row].prefab == Tab::kRowOthers;
        EXPECT_EQ(community.GetHeightForRow(0, row), measured ? lineHeight : 0) << "one word takes the least height";
    }
    const std::string longText(600, 'w');
    // The second argument tells whether the line is the player's own. The space in the middle
    // gives the text a place to wrap.
    EXPECT_GT(community.MeasureLine(longText + " " + longText, false), lineHeight);
    // Equal heights are allowed, since a wider line can still wrap into the same number of rows.
    EXPECT_LE(community.MeasureLine(longText + " " + longText, true), community.MeasureLine(longText + " " + longText, false))
        << "one's own lines are wider";

    // Row 5 is clicked first, while no profile is open, so that finding none proves something.
    community.RowClicked(0, 5);  // the sender-less tip
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_PlayerInfo>(), nullptr);
    community.RowClicked(0, 1);
    ASSERT_NE(GameManager::Get().GetPopup<Popup_PlayerInfo>(), nullptr);
    ASSERT_TRUE(Heard(Packet::Type::GetPlayerInfo));
    const auto asked = Sent<GetPlayerInfo>(Packet::Type::GetPlayerInfo);
    // One request in all: had the click on row 5 asked for a profile, it would have reached the
    // server before this one.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].playerID, kFriendA);
}

TEST_F(ChatWindowTest, SubmitWritesTheTrimmedLineToTheTabsChatAndPromotesOnlyFromARoom) {
    // The chat has no lines but must exist, as the written line takes its chat id from it.
    Channel({});
    Popup_Community& community = OpenWithList();
    community.inputChat->SetText("  hello  ");
    community.OnSubmit();
    EXPECT_EQ(Typed(community), "");
    // Only spaces are left to trim, so this submit has no text to send.
    community.inputChat->SetText("   ");
    community.OnSubmit();
    Select(community, Tab::TAB_PARTY_PROMOTION);
    community.inputChat->SetText("join us");
    community.OnSubmit();
    EXPECT_EQ(Typed(community), "join us") << "outside a room the promotion waits";

    // Three submits were made and just the first may arrive. Flushing first rules out that the
    // others are still on their way.
    ASSERT_TRUE(Flushed());
    const auto written = Sent<::WriteChat>(Packet::Type::WriteChat);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].chatID, kChannel);
    ASSERT_NE(written[0].message, nullptr);
    EXPECT_EQ(written[0].message->text, "hello");
    EXPECT_EQ(written[0].message->type, ChatMessageType::NORMAL);
}

TEST_F(ChatWindowTest, APromotionFromARoomGoesToTheChannelAndNowhereWithoutOne) {
    // Puts the player into room 42 by handling a join result directly, without a request. The same
    // id is expected in the promotion's param1 at the end.
    JoinRoom::Result joined;
    joined.room = std::make_unique<TRoom>();
    joined.room->id = 42;
    joined.room->mode = 7;
    joined.room->state = 1;
    joined.me = std::make_unique<TPlayer>(Person(kMe, "Me"));
    GameManager::Get().HandleJoinedRoom(std::move(joined));
    Channel(ItemList(Line(1, kFriendA, "ours", ChatMessageType::PARTY_PROMOTION),
                     Line(2, kFriendA, "theirs", ChatMessageType::PARTY_PROMOTION)));
    // The messages are looked up by line id, not by position: 1 is "ours" and gets the player's
    // own room 42, 2 is "theirs" and gets room 43. This has to happen before the window opens and
    // draws the rows.
    ChatManager::Get().edgeServerChat->messages[1].param1 = 42;
    ChatManager::Get().edgeServerChat->messages[2].param1 = 43;
    Popup_Community& community = OpenWithList();
    std::vector<engine::SceneObject*> rows = community.table->cells();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(Utility::Get<AnimatedButton>(*rows[0], "Join")->interactable()) << "the room the player is in";
    EXPECT_TRUE(Utility::Get<AnimatedButton>(*rows[1], "Join")->interactable());
    EXPECT_EQ(Utility::Get<engine::Label>(*rows[1], "Body")->text, "[PARTY] theirs");

    Select(community, Tab::TAB_PARTY_PROMOTION);
    community.inputChat->SetText("come along");
    community.OnSubmit();
    // The player is still in the room, so the next submit fails for want of a channel, not of a
    // room.
    ChatManager::Get().edgeServerChat = nullptr;
    community.inputChat->SetText("anyone?");
    community.OnSubmit();
    ASSERT_TRUE(Flushed());
    const auto written = Sent<::WriteChat>(Packet::Type::WriteChat);
    ASSERT_EQ(written.size(), 1u) << "without the channel's chat nothing is sent";
    EXPECT_EQ(written[0].chatID, kChannel);
    ASSERT_NE(written[0].message, nullptr);
    EXPECT_EQ(written[0].message->type, ChatMessageType::PARTY_PROMOTION);
    EXPECT_EQ(written[0].message->param1, 42);
    // The room is held by the shared GameManager, so it is taken down before the next test signs
    // in.
    GameManager::Get().DestroyRoom();
}

TEST_F(ChatWindowTest, AChatWithAPlayerThatCannotBeJoinedClosesTheWindow) {
    double now = 1000;
    // Time comes from the local variable, captured by reference: raising it later moves the clock
    // at once, without a real wait.
    const engine::Time::Source previous = engine::Time::SetMonotonicClock([&now] { return now; });
    Popup_Community& community = OpenWithList();
    // Closing may destroy the window, so the wait below asks the handle and accepts either gone or
    // hidden.
    const engine::Handle<Popup_Community> held(&community);
    // No answer is registered for JoinChat here, so the join stays pending and the loading state
    // stays on.
    community.Initialize(kFriendA);
    EXPECT_EQ(community.tab(), Tab::TAB_FRIENDS);
    EXPECT_TRUE(GameManager::Get().isLoading());
    // The clock moves only after the request has reached the server, so the jump from 1000 to 1016
    // counts against this request.
    ASSERT_TRUE(Heard(Packet::Type::JoinChat));
    now += 16;  // past the request time-out: no answer came
    ASSERT_TRUE(FramesUntil([&] { return !held || held->IsHidden(); }));
    EXPECT_FALSE(GameManager::Get().isLoading());
    engine::Time::SetMonotonicClock(previous);
}

}  // namespace
}  // namespace community_test
