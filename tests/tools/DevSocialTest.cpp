/*
 * Checks the friends, chats and profiles that devworld::Social serves without a world server
 * around it. The tests pass request packets and the asking player to Answer, which returns an
 * empty optional for requests that are not social. The Social object keeps its state between
 * calls, so a test can change something with one request and look for it with the next.
 */
#include "devworld/Social.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Packet Request(Packet::Type type, const WireObject& body) {
    Packet request;
    request.id = 1;
    request.type = type;
    Utility::AppendValue(request, body);
    return request;
}

TPlayer Me() {
    TPlayer me;
    me.id = 7;
    me.public_ = std::make_unique<TPlayerPublic>();
    me.public_->name = "Me";
    return me;
}

std::vector<std::int64_t> Ids(const std::vector<TPlayer>& players) {
    std::vector<std::int64_t> ids;
    for (const TPlayer& player : players) ids.push_back(player.id);
    return ids;
}

// Counting to exactly one also rejects a player who is listed twice.
bool Holds(const std::vector<TPlayer>& players, std::int64_t id) { return std::ranges::count(Ids(players), id) == 1; }

TEST(DevSocialTest, AnAcceptedFollowerIsAFriendAndAStrangerAskedIsFollowed) {
    devworld::Social social;
    const TPlayer me = Me();
    // The same request has two outcomes. Player 900004 already follows the player, so adding them
    // completes a friendship and takes them off the followers; 900005 does not, so they move from
    // the recommended players to those followed.
    for (const std::int64_t id : {900004, 900005}) {
        AddFriend add;
        add.playerID = id;
        const auto answer = social.Answer(Request(Packet::Type::AddFriend, add), &me);
        ASSERT_TRUE(answer && answer->size() == 1);
        EXPECT_EQ(Utility::Get<AddFriend::Result>(answer->front())->status, StatusCode::SUCCESS);
    }
    GetFriends::Result lists;
    social.FillFriends(lists);
    EXPECT_TRUE(Holds(lists.friends, 900004));
    EXPECT_FALSE(Holds(lists.followers, 900004));
    EXPECT_TRUE(Holds(lists.followings, 900005));
    EXPECT_FALSE(Holds(lists.recommends, 900005));

    // Id 1 belongs to nobody Social knows, and the request is answered with a negative status, not
    // dropped.
    AddFriend nobody;
    nobody.playerID = 1;
    const auto refused = social.Answer(Request(Packet::Type::AddFriend, nobody), &me);
    EXPECT_LT(Utility::Get<AddFriend::Result>(refused->front())->status, 0);
}

TEST(DevSocialTest, AWrittenLineIsPushedBackOnItsChat) {
    devworld::Social social;
    const TPlayer me = Me();
    const auto list = social.Answer(Request(Packet::Type::ListChat, ListChat{}), &me);
    const std::optional<ListChat::Result> chats = Utility::Get<ListChat::Result>(list->front());
    ASSERT_TRUE(chats && !chats->chats.empty());
    // The chat id is taken from the list, so the test does not depend on how the chats are
    // numbered.
    const std::int64_t chatID = chats->chats.front().id;
    EXPECT_EQ(chats->chats.front().senderID, me.id) << "the player's own one-to-one chats";

    WriteChat write;
    write.chatID = chatID;
    // Only the text is set; the server has to add the sender, which is checked on the pushed
    // message.
    write.message = std::make_unique<TChatMessage>();
    write.message->text = "on my way";
    const auto answer = social.Answer(Request(Packet::Type::WriteChat, write), &me);
    ASSERT_TRUE(answer && answer->size() == 2);
    EXPECT_EQ(answer->at(1).type, Packet::Type::WriteChat);
    EXPECT_EQ(answer->at(1).id, 0) << "a push, not a reply";
    const std::optional<WriteChat> pushed = Utility::Get<WriteChat>(answer->at(1));
    ASSERT_TRUE(pushed && pushed->message);
    EXPECT_EQ(pushed->chatID, chatID);
    EXPECT_EQ(pushed->message->text.value_or(""), "on my way");
    EXPECT_EQ(pushed->message->senderID, me.id);

    // Joining reads the chat's stored messages, which shows that the line was kept and not merely
    // echoed.
    JoinChat join;
    join.chatID = chatID;
    const auto joined = social.Answer(Request(Packet::Type::JoinChat, join), &me);
    const std::optional<JoinChat::Result> chat = Utility::Get<JoinChat::Result>(joined->front());
    ASSERT_TRUE(chat && !chat->messages.empty());
    EXPECT_EQ(chat->messages.back().text.value_or(""), "on my way");
}

TEST(DevSocialTest, AProfileComesWithItsDetailsAndAnUnknownPlayerWithNone) {
    devworld::Social social;
    const TPlayer me = Me();
    // The list's element type is deduced from the first entry, which is why that one spells out
    // its pair and the others need not.
    for (const auto& [id, found] : {std::pair<std::int64_t, bool>{900001, true}, {me.id, true}, {12345, false}}) {
        SCOPED_TRACE(id);
        GetPlayerInfo get;
        get.playerID = id;
        const auto answer = social.Answer(Request(Packet::Type::GetPlayerInfo, get), &me);
        const std::optional<GetPlayerInfo::Result> result = Utility::Get<GetPlayerInfo::Result>(answer->front());
        ASSERT_TRUE(result);
        // An unknown player still gets a readable result, just with a null player in it.
        EXPECT_EQ(result->player != nullptr, found);
        if (found) {
            EXPECT_NE(result->player->details, nullptr);
        }
    }
    EXPECT_FALSE(social.Answer(Request(Packet::Type::GetMailbox, GetMailbox{}), &me)) << "not a social request";
}

}  // namespace
