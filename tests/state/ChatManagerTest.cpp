/*
 * Tests the chat store at three levels: a single chat's lines and ids, the pushes that change the
 * store and raise events, and the requests answered by a loopback world server. Pushed packets are
 * handed straight to the manager, while requests go over a real local connection and need the
 * client pumped before their callbacks run. FakeHub records the raised events in order together
 * with their first argument, so tests clear those records just before the step they measure. The
 * friend store and the network clients are shared by the process and are reset by the fixtures or
 * the test itself.
 */
#include "state/ChatManager.h"

#include <gtest/gtest.h>

#include "StateFixture.h"
#include "engine/Log.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "state/FriendManager.h"
#include "state/Room.h"

namespace {

using namespace state_test;
using Events = std::vector<GameEventType>;
using Chat = ChatManager::Chat;
constexpr auto MESSAGES = GameEventType::CHAT_MESSAGES_UPDATED;
constexpr auto BADGES = GameEventType::MY_BADGES_UPDATED;
constexpr auto LIST = GameEventType::CHAT_LIST_UPDATED;

TChat Record(std::int64_t id, TChat::Type type) {
    TChat record;
    record.id = id;
    record.type = type;
    return record;
}

TChatMessage Line(std::int64_t id, std::string text = "hi") {
    TChatMessage m;
    m.id = id;
    m.senderID = 9;
    m.text = std::move(text);
    m.createdAt = static_cast<std::uint32_t>(1000 + id);
    return m;
}

WriteChat PushOf(std::int64_t chatID, std::int64_t messageID) {
    WriteChat push;
    push.chatID = chatID;
    // The push owns its line through a pointer, and a default WriteChat has none, which is how the
    // push without a line is made further down.
    push.message = std::make_unique<TChatMessage>(Line(messageID));
    return push;
}

// The friend store is the process's own; each test starts it empty.
class ChatsTest : public StateTest {
protected:
    ChatsTest() { ResetFriends(); }
    ~ChatsTest() override { ResetFriends(); }
    static void ResetFriends() {
        FriendManager::Get().Clear();
        // Once initialized is true, unread direct chats of strangers are left out of the count, so
        // a value left by one test would change the totals of the next.
        FriendManager::Get().initialized = false;
    }
    ChatManager chats_;
};

// The field kept is the number of lines left after 101 were added, and oldest is the smallest id
// among them.
struct CapCase {
    const char* name;
    TChat::Type type;
    std::size_t kept;
    std::int64_t oldest;
};

class ChatCapTest : public ChatsTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(ChatCapTest, PushedLinesAreCappedForSharedChatsOnly) {
    const CapCase& c = GetParam();
    Chat chat(Record(4, c.type));
    // Lines arrive out of order: the one dropped is the smallest id, not the first.
    chat.AddMessage(Line(50));
    for (std::int64_t id = 1; id <= 101; ++id) {
        if (id != 50) chat.AddMessage(Line(id));
    }
    EXPECT_EQ(chat.messages.size(), c.kept);
    EXPECT_EQ(chat.messages.begin()->first, c.oldest);
    EXPECT_EQ(chat.lastMessageID, 101);
    EXPECT_EQ(chat.lastMessage, "hi");
    EXPECT_EQ(chat.updatedAt, 1101);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatCapTest,
                         ::testing::Values(CapCase{"Clan", TChat::Type::Clan, 100, 2},
                                           CapCase{"Edge", TChat::Type::Edge, 100, 2},
                                           CapCase{"Room", TChat::Type::Room, 100, 2},
                                           CapCase{"Direct", TChat::Type::Direct, 101, 1},
                                           CapCase{"Group", TChat::Type::Group, 101, 1}),
                         [](const ::testing::TestParamInfo<CapCase>& info) { return info.param.name; });

TEST_F(ChatsTest, TheEdgeGreetingLeadsUntilTheCapPushesItOut) {
    Chat chat(Record(3, TChat::Type::Edge));
    std::vector<TChatMessage> joined;
    // Both records have id 7 and take one place, so the chat holds two entries: the greeting under
    // id 0 and the later text under 7.
    joined.push_back(Line(7));
    joined.push_back(Line(7, "later"));
    chat.UpdateMessages(joined);
    ASSERT_EQ(chat.messages.size(), 2u);
    EXPECT_EQ(chat.messages.at(0).senderName, "GM");
    EXPECT_EQ(chat.messages.at(0).text, "Be nice");
    EXPECT_EQ(chat.messages.at(0).senderEmblemID, Chat::kDefaultEmblem);
    EXPECT_EQ(chat.messages.at(7).text, "later") << "a repeated id keeps the later record";
    EXPECT_EQ(chat.lastMessageID, 0) << "a join does not touch the last message";

    for (std::int64_t id = 100; id < 198; ++id) chat.AddMessage(Line(id));
    EXPECT_EQ(chat.messages.begin()->first, 0);
    chat.AddMessage(Line(198));
    EXPECT_EQ(chat.messages.size(), 100u);
    EXPECT_EQ(chat.messages.begin()->first, 7) << "the greeting goes first";
}

TEST_F(ChatsTest, ARefreshNeverMovesTheReadOrLastIdBack) {
    TChat first = Record(4, TChat::Type::Group);
    // No lines are held at first, so the chat counts as new because its last id 12 is past the
    // read id 10.
    first.readID = 10;
    first.lastMessageID = 12;
    first.name = "Team";
    Chat chat(std::move(first));
    EXPECT_EQ(chat.name, "Team");
    EXPECT_TRUE(chat.is_new());

    // This record differs in everything a refresh must not take over: both of its ids are lower,
    // and its id and type belong to another chat.
    TChat later = Record(99, TChat::Type::Clan);
    later.readID = 0;
    later.lastMessageID = 5;
    chat.Refresh(std::move(later));
    EXPECT_EQ(chat.readID, 10);
    EXPECT_EQ(chat.lastMessageID, 12);
    EXPECT_EQ(chat.id, 4) << "id and type stay those of the first record";
    EXPECT_EQ(chat.type, TChat::Type::Group);

    TChat read = Record(4, TChat::Type::Group);
    read.readID = 12;
    chat.Refresh(std::move(read));
    EXPECT_FALSE(chat.is_new());
    chat.AddMessage(Line(13));
    EXPECT_TRUE(chat.is_new()) << "the newest message, not lastMessageID, counts once lines are held";
}

TEST_F(ChatsTest, ADirectChatIsNamedAfterTheOtherParty) {
    // The signed-in player is the one with id 5. Where 5 is the sender, the target is the other
    // party; where 5 is the target, the sender is, so both records lead to 8.
    SignIn(Bag());
    TChat mine = Record(1, TChat::Type::Direct);
    mine.senderID = 5;
    mine.senderName = "me";
    mine.targetID = 8;
    mine.targetName = "Ann";
    Chat sent(std::move(mine));
    EXPECT_EQ(sent.GetTargetID(), 8);
    EXPECT_EQ(sent.name, "Ann");
    TChat theirs = Record(2, TChat::Type::Direct);
    theirs.senderID = 8;
    theirs.senderName = "Ann";
    theirs.targetID = 5;
    EXPECT_EQ(Chat(std::move(theirs)).GetTargetID(), 8);
}

// One push and its outcome: chatID receives the line, selected is the chat on screen (0 for none),
// and the rest is the expected events, the count of lines for chats not held, and the read id of
// chat 4.
struct WriteCase {
    const char* name;
    std::int64_t chatID;
    std::int64_t selected;
    Events events;
    std::int32_t unknown;
    std::int64_t readID;
};

class WriteChatPushTest : public ChatsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteChatPushTest, APushAddsTheLineAndRaisesItsEventsInOrder) {
    const WriteCase& c = GetParam();
    const ChatManager::ChatPtr held = chats_.GetOrUpdateChat(Record(4, TChat::Type::Group));
    // The selection has to be in place before the push, since it decides whether the line counts
    // as read.
    chats_.selectedChatID = c.selected;
    // Storing the chat may raise events of its own, so the records are emptied to leave only those
    // of the push.
    hub_.raised.clear();
    hub_.firstArgs.clear();
    Push(chats_, Packet::Type::WriteChat, PushOf(c.chatID, 30));

    EXPECT_EQ(hub_.raised, c.events);
    EXPECT_EQ(chats_.newUnknownMessages, c.unknown);
    EXPECT_EQ(held->readID, c.readID);
    // Only chat 4 is held, so only its cases raise an event that carries a line. The pointer form
    // of any_cast gives null when the stored type differs, which makes the type part of the check.
    if (c.chatID == 4) {
        const auto* message = std::any_cast<ChatManager::ChatMessage>(&hub_.firstArgs.front());
        ASSERT_NE(message, nullptr) << "the first event carries the new line";
        EXPECT_EQ(message->id, 30);
        EXPECT_FALSE(hub_.firstArgs.back().has_value()) << "the last carries nothing";
    }
}

// A held chat first announces the line, then the badge, then the general update. On screen its
// read id moves to 30, so there is no badge event. A chat not held has no line to announce, and
// its message is counted instead; when it is the selected one, it is still counted but raises no
// badge event.
INSTANTIATE_TEST_SUITE_P(
    Pushes, WriteChatPushTest,
    ::testing::Values(WriteCase{"HeldChat", 4, 0, {MESSAGES, BADGES, MESSAGES}, 0, 0},
                      WriteCase{"HeldChatOnScreenIsRead", 4, 4, {MESSAGES, MESSAGES}, 0, 30},
                      WriteCase{"UnknownChat", 77, 0, {BADGES, MESSAGES}, 1, 0},
                      WriteCase{"UnknownChatOnScreen", 77, 77, {MESSAGES}, 1, 0}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(ChatsTest, TheBadgeEventFiresOnlyOnAChange) {
    Push(chats_, Packet::Type::WriteChat, PushOf(77, 1));
    Push(chats_, Packet::Type::WriteChat, PushOf(78, 2));
    // The first push turns the badge on and raises both events. The second finds it on already and
    // raises only the update, although the count still grows to 2.
    EXPECT_EQ(hub_.raised, (Events{BADGES, MESSAGES, MESSAGES}));
    EXPECT_TRUE(chats_.badgeNewMessages);
    EXPECT_EQ(chats_.newCount(), 2);
}

TEST_F(ChatsTest, APushWithoutALineIsLoggedAndIgnored) {
    // The capture has to exist before the push, or the warning would be written without being
    // recorded.
    engine::LogCapture log;
    WriteChat empty;
    empty.chatID = 4;
    Push(chats_, Packet::Type::WriteChat, empty);
    EXPECT_TRUE(hub_.raised.empty());
    EXPECT_EQ(chats_.newUnknownMessages, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "WriteChat push without a message"));
}

TEST_F(ChatsTest, AListenerThatClosesTheChatDuringItsEventLeavesNothingDangling) {
    chats_.GetOrUpdateChat(Record(4, TChat::Type::Clan));
    hub_.onEvent = [&](GameEvent& e) {
        // The list is emptied in the middle of the push, at its first event, so the rest of that
        // push must not depend on the list to keep the chat alive.
        if (e.type == MESSAGES) chats_.chats.clear();
    };
    Push(chats_, Packet::Type::WriteChat, PushOf(4, 1));
    Push(chats_, Packet::Type::WriteChat, PushOf(4, 2));
    // Chat 4 was still held when the first push arrived, so that line is not counted as unknown;
    // only the second one is.
    EXPECT_EQ(chats_.newUnknownMessages, 1) << "the second push finds no chat";
}

TEST_F(ChatsTest, UnreadChatsOfStrangersStopCountingOnceFriendsAreKnown) {
    SignIn(Bag());
    // Makes a chat whose last id 3 is past its unset read id, with the signed-in player 5 as the
    // sender and other as the second party.
    const auto unread = [&](std::int64_t id, TChat::Type type, std::int64_t other) {
        TChat record = Record(id, type);
        record.senderID = 5;
        record.targetID = other;
        record.lastMessageID = 3;
        chats_.GetOrUpdateChat(std::move(record));
    };
    unread(1, TChat::Type::Direct, 8);   // a friend
    unread(2, TChat::Type::Direct, 9);   // a stranger
    unread(3, TChat::Type::Group, 0);    // nobody in particular
    unread(4, TChat::Type::Edge, 0);     // never counts
    // Until the friends are known, a stranger cannot be told from a friend, so chats 1, 2 and 3
    // all count; the edge chat is left out either way.
    EXPECT_EQ(chats_.newCount(), 3);
    FriendManager::Get().initialized = true;
    TPlayer friendRecord;
    friendRecord.id = 8;
    FriendManager::Get().friends.push_back(std::move(friendRecord));
    // Now chat 2 drops out, because 9 is not in the friend list. Chat 1 with friend 8 stays, and
    // so does the group, which has no second party to check.
    EXPECT_EQ(chats_.newCount(), 2);
}

TEST_F(ChatsTest, ASayInARoomFillsTheLocalRoomChatAndItsLinesGoFiltered) {
    loopback::LoopbackServer edge({.role = loopback::LoopbackServer::Role::Edge});
    EdgeClient::Get().Connect("127.0.0.1", edge.port());
    SignIn(Bag());
    Say said;
    said.name = "Ann";
    said.text = "hello";
    Push(chats_, Packet::Type::Say, said);
    EXPECT_EQ(chats_.fakeRoomChat, nullptr) << "not in a room";
    // With no room chat open this must send nothing; the packet count at the end of the test would
    // show it.
    chats_.SendFakeRoomMessage("nothing to say it in");

    TRoom troom;
    troom.id = 31;
    Room room(std::move(troom), TRoomConfig{}, TPlayer{});
    // The hub keeps a plain pointer to this local room, so it has to be reset before the room goes
    // out of scope.
    hub_.currentRoom = &room;
    chats_.OpenFakeRoomChat(31);
    const ChatManager::ChatPtr roomChat = chats_.fakeRoomChat;
    ASSERT_NE(roomChat, nullptr);
    EXPECT_EQ(roomChat->type, TChat::Type::Room);
    hub_.raised.clear();
    Push(chats_, Packet::Type::Say, said);
    said.text = "again";
    Push(chats_, Packet::Type::Say, said);
    said.notInChat = true;
    Push(chats_, Packet::Type::Say, said);
    // Three lines were pushed since the chat was opened, but the one marked notInChat is left out,
    // which leaves "hello" and "again".
    ASSERT_EQ(roomChat->messages.size(), 2u);
    EXPECT_EQ(roomChat->messages.rbegin()->second.text, "again");
    EXPECT_EQ(roomChat->messages.rbegin()->second.senderName, "Ann");
    // Each of the two stored lines raises the event twice, and the third raises nothing: 2 + 2 + 0
    // = 4.
    EXPECT_EQ(hub_.raised, (Events{MESSAGES, MESSAGES, MESSAGES, MESSAGES}));
    chats_.OpenFakeRoomChat(31);
    EXPECT_EQ(chats_.fakeRoomChat, roomChat) << "the same room keeps its chat";

    chats_.SendFakeRoomMessage("see you");
    const auto sent = edge.WaitForPackets(Packet::Type::Say, 1, std::chrono::seconds(5));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Utility::Get<Say>(*sent[0])->text, "see you");
    chats_.ClearFakeRoomChat();
    EXPECT_EQ(chats_.fakeRoomChat, nullptr);
    hub_.currentRoom = nullptr;
    EdgeClient::Get().CloseSilently();
    EXPECT_EQ(edge.ReceivedPackets().size(), 1u) << "nothing said outside a room or after the clear";
}

// Adds a world server and a connection to it, for tests that need a reply and not just a push.
class ChatRequestTest : public ChatsTest {
protected:
    ChatRequestTest() { WorldClient::Get().Connect("127.0.0.1", world_.port()); }
    ~ChatRequestTest() override { WorldClient::Get().CloseSilently(); }
    loopback::LoopbackServer world_;
};

TEST_F(ChatRequestTest, AListReplyReplacesTheListAndLeavesTheEdgeSlotOutOfIt) {
    SignIn(Bag());
    chats_.GetOrUpdateChat(Record(1, TChat::Type::Group));
    // The pointer is held to show later that a chat named in both the old and the new list remains
    // the same object, so whoever keeps it goes on seeing its updates.
    const ChatManager::ChatPtr kept = chats_.GetOrUpdateChat(Record(2, TChat::Type::Group));
    Push(chats_, Packet::Type::WriteChat, PushOf(77, 1));  // a chat not held sets the badge
    ASSERT_TRUE(chats_.badgeNewMessages);
    int successes = 0;
    chats_.RequestChatList([&] { ++successes; });

    ListChat::Result reply;
    TChat direct = Record(3, TChat::Type::Direct);
    // The signed-in player is the target or absent here, so the sender 8 is the other party, and
    // the lookup by target id must find this chat.
    direct.senderID = 8;
    reply.chats.push_back(std::move(direct));
    reply.chats.push_back(Record(2, TChat::Type::Group));
    TChat edge = Record(6, TChat::Type::Edge);
    edge.edgeServerID = 1;
    reply.chats.push_back(std::move(edge));
    hub_.raised.clear();
    ASSERT_TRUE(Answer(world_, Packet::Type::ListChat, 1, Packet::Type::ListChatResult, reply));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return successes == 1; }));

    std::vector<std::int64_t> ids;
    for (const ChatManager::ChatPtr& chat : chats_.chats) ids.push_back(chat->id);
    // The reply names 3 before 2, yet chat 2, which was held already, comes first. The edge chat
    // is not in the list but can still be found by its id.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 3})) << "chat 1 is gone, the edge chat sits in its slot";
    EXPECT_EQ(chats_.GetChat(2), kept);
    ASSERT_NE(chats_.edgeServerChat, nullptr);
    EXPECT_EQ(chats_.GetChat(6), chats_.edgeServerChat);
    EXPECT_EQ(chats_.GetChatByTargetID(8)->id, 3);
    // The line for chat 77 was only counted because its chat was not held; a fresh list starts
    // that count again from zero.
    EXPECT_EQ(chats_.newUnknownMessages, 0);
    EXPECT_EQ(hub_.raised, (Events{LIST, BADGES})) << "the badge was set by the unknown lines and is cleared";

    ListChat::Result refused;
    // The hub reports a negative status as a failure, so the success callback stays at one call
    // and the refused reply needs no list.
    refused.status = -1;
    chats_.RequestChatList([&] { ++successes; });
    ASSERT_TRUE(Answer(world_, Packet::Type::ListChat, 2, Packet::Type::ListChatResult, refused));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return world_.ReceivedPackets().size() == 2; }));
    EXPECT_EQ(successes, 1);
}

TEST_F(ChatRequestTest, AJoinStoresTheChatWithItsLinesAndAnnouncesIt) {
    ChatManager::ChatPtr joined;
    chats_.RequestJoinEdgeServerChat(1, [&](const ChatManager::ChatPtr& chat) { joined = chat; });
    chats_.RequestJoinClanChat(0, [&](const ChatManager::ChatPtr&) { FAIL() << "clan 0 never calls back"; });

    JoinChat::Result reply;
    reply.chat = std::make_unique<TChat>(Record(6, TChat::Type::Edge));
    reply.chat->edgeServerID = 1;
    reply.messages.push_back(Line(3));
    hub_.raised.clear();
    ASSERT_TRUE(Answer(world_, Packet::Type::JoinChat, 1, Packet::Type::JoinChatResult, reply));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return joined != nullptr; }));
    EXPECT_EQ(joined, chats_.edgeServerChat);
    // The greeting takes id 0 and the joined line id 3, so both fit side by side.
    EXPECT_EQ(joined->messages.size(), 2u) << "greeting and line";
    EXPECT_EQ(hub_.raised, Events{GameEventType::CHAT_UPDATED});
    // The event carries the shared pointer itself, so a listener gets the stored chat and not a
    // copy of its record.
    const auto* announced = std::any_cast<ChatManager::ChatPtr>(&hub_.firstArgs.front());
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(*announced, joined);
    const auto sent = world_.ReceivedPackets();
    ASSERT_EQ(sent.size(), 1u) << "clan 0 sends nothing";
    EXPECT_EQ(Utility::Get<JoinChat>(*sent[0])->edgeServerID, 1);

    // Losing the edge connection asks to leave but keeps the slot.
    GameEvent::Handle lost = GameEvent::Get(GameEventType::EDGE_SOCKET_DISCONNECTED);
    chats_.HandleEvent(*lost);
    const auto left = world_.WaitForPackets(Packet::Type::LeaveChat, 1, std::chrono::seconds(5));
    ASSERT_EQ(left.size(), 1u);
    // The request asks to leave by flag, without naming the chat, and the slot still holds the
    // same chat afterwards.
    EXPECT_TRUE(Utility::Get<LeaveChat>(*left[0])->leaveEdgeServerChat);
    EXPECT_EQ(chats_.edgeServerChat, joined);
}

TEST_F(ChatRequestTest, AClosedChatLeavesTheListAndItsSlot) {
    chats_.GetOrUpdateChat(Record(2, TChat::Type::Group));
    TChat room = Record(9, TChat::Type::Room);
    room.roomID = 31;
    chats_.GetOrUpdateChat(std::move(room));
    std::vector<bool> results;
    // Both requests are under way at the same time. The numbered answers below refuse the one for
    // chat 2 and accept the one for chat 9, so each callback has to belong to its own request.
    chats_.CloseChat(2, [&](bool closed) { results.push_back(closed); });
    chats_.CloseChat(9, [&](bool closed) { results.push_back(closed); });

    CloseChat::Result refused;
    refused.status = -1;
    ASSERT_TRUE(Answer(world_, Packet::Type::CloseChat, 1, Packet::Type::CloseChatResult, refused));
    ASSERT_TRUE(Answer(world_, Packet::Type::CloseChat, 2, Packet::Type::CloseChatResult, CloseChat::Result{}));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    // A refusal leaves the chat where it was, while the accepted close empties the room slot and
    // announces the list.
    EXPECT_NE(chats_.GetChat(2), nullptr);
    EXPECT_EQ(chats_.roomChat, nullptr);
    EXPECT_EQ(hub_.raised.back(), LIST);
}

}  // namespace
