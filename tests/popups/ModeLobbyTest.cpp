/*
 * Runs the friendship lobby popup against two loopback servers, one for the world connection and
 * one for the edge connection. The fixture connects and signs in first; each test then joins a
 * room through Open, acts on the lobby, and checks either its widgets or the packets a server
 * received. Chat and leaving go over the edge connection, while the friend list and invitations go
 * over the world one. Effects that cross a connection are waited for by pumping frames or by
 * WaitForPackets, as they do not happen within the call that causes them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "engine/widgets/CanvasGroup.h"
#include "popups/Panel_Deck.h"
#include "popups/Popup_ModeLobby.h"
#include "social/Popup_SelectPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/Popup_CenterLabel.h"

namespace results_testing {
namespace {

using namespace std::chrono_literals;

// An id that belongs to neither player of the room, for a chat line the lobby must ignore.
constexpr std::int64_t kStranger = 99;
// The edge login reply gives this number to the client, and the invitation test expects it back in
// the InviteFriend packet.
constexpr std::int32_t kEdgeServer = 3;

// Wraps a body as a packet the server sends of its own accord. No id is set, as there is no
// request for it to answer.
template <class Body>
Packet Push(Packet::Type type, const Body& body) {
    Packet packet;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

// A friendship room waiting in its lobby, both connections on loopback.
class ModeLobbyTest : public ResultsTest {
protected:
    ModeLobbyTest() {
        // The scene signs in to the edge server as soon as it connects; its
        // reply names the server the player is on.
        LoginEdge::Result edgeLogin;
        edgeLogin.serverID = kEdgeServer;
        edge_.SetLoginEdgeResult(std::move(edgeLogin));
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        // Waits for the loading to end as well as for both connections, so that sign-in and the
        // joins that follow start from a settled scene.
        EXPECT_TRUE(FramesUntil([] {
            return WorldClient::Get().connected() && EdgeClient::Get().connected() && !GameManager::Get().isLoading();
        }));
        SignIn();
    }
    // GameManager outlives the test, so the server number learnt from the edge login is cleared
    // before the next one.
    ~ModeLobbyTest() override { GameManager::Get().edgeServerID = 0; }

    // Me, as the room's master or not, with the other players given.
    Popup_ModeLobby& Open(bool master, std::vector<TPlayer> others, std::int32_t maxPlayers = 2) {
        Join(RoomMode::FRIENDSHIP_PVP, RoomState::IDLE_LOBBY, MakePlayer(kMe, kMyDeck, kMyTeam, "Me"), std::move(others),
             maxPlayers);
        // The master is written straight into the room after the join, so the lobby may already
        // have drawn itself from the old value. The explicit Refresh below makes it read the new
        // one.
        GameManager::Get().room()->troom.masterPlayerID = master ? kMe : kOther;
        Popup_ModeLobby* lobby = GameManager::Get().GetPopup<Popup_ModeLobby>();
        EXPECT_NE(lobby, nullptr);
        Frame();  // its first refresh
        lobby->Refresh();
        return *lobby;
    }

    // A part that no longer exists counts as not shown.
    static bool Shown(const engine::Handle<engine::SceneObject>& part) { return part && part->ActiveSelf(); }

    loopback::LoopbackServer world_;
    loopback::LoopbackServer edge_{{.role = loopback::LoopbackServer::Role::Edge}};
};

TEST_F(ModeLobbyTest, TheMasterMayStartAndAFreeSeatMayBeOffered) {
    struct Case {
        const char* name;
        bool master;
        bool full;
    };
    for (const Case& c : {Case{"master alone", true, false}, Case{"guest in a full room", false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<TPlayer> others;
        if (c.full) others.push_back(MakePlayer(kOther, kOtherDeck, kOtherTeam, "Host"));
        Popup_ModeLobby& lobby = Open(c.master, std::move(others));
        // The two buttons follow different rules. Start depends on being master alone, so it shows
        // even with nobody to play against; invite depends on a free seat, here one player out of
        // the default two.
        EXPECT_EQ(Shown(lobby.btStartGame), c.master);
        EXPECT_EQ(Shown(lobby.btInvite), !c.full);
        EXPECT_EQ(lobby.txtMode->text, "Friendly PvP");
        EXPECT_EQ(lobby.myDeck->txtName->text, "Me");
        EXPECT_EQ(lobby.opponentDeck->txtName->text, c.full ? "Host" : "");
    }
    // The room names the guest its master: the next room update shows the button.
    Popup_ModeLobby& lobby = *GameManager::Get().GetPopup<Popup_ModeLobby>();
    GameManager::Get().room()->troom.masterPlayerID = kMe;
    GameManager::Get().DispatchEvent(GameEventType::MY_ROOM_UPDATED);
    EXPECT_TRUE(Shown(lobby.btStartGame));
}

TEST_F(ModeLobbyTest, ALineSaidInTheRoomShowsOverItsSpeakersDeckAndANewOneRestartsTheBubble) {
    Popup_ModeLobby& lobby = Open(true, ItemList(MakePlayer(kOther, kOtherDeck, kOtherTeam, "Host")));
    Say fromStranger;
    fromStranger.playerID = kStranger;
    fromStranger.text = "who?";
    Say fromHost;
    fromHost.playerID = kOther;
    fromHost.text = "ready?";
    // The stranger's line goes first on the same connection. Once the host's line is on show, the
    // earlier one has been handled too, so the check on my own bubble is not made too soon.
    ASSERT_TRUE(edge_.SendPacket(Push(Packet::Type::Say, fromStranger)));
    ASSERT_TRUE(edge_.SendPacket(Push(Packet::Type::Say, fromHost)));
    ASSERT_TRUE(FramesUntil([&] { return lobby.opponentGroupSay->Alpha() == 1.0f; }));
    EXPECT_EQ(Utility::Get<engine::Label>(lobby.opponentGroupSay->Owner(), "Text")->text, "ready?");
    EXPECT_EQ(lobby.myGroupSay->Alpha(), 0.0f);  // a stranger's line went nowhere

    for (int i = 0; i < 200; ++i) Frame();  // 3.3 s: the fade is under way
    EXPECT_LT(lobby.opponentGroupSay->Alpha(), 1.0f);
    fromHost.text = "go!";
    ASSERT_TRUE(edge_.SendPacket(Push(Packet::Type::Say, fromHost)));
    // The bubble had already begun to fade, so a return to full alpha can only come from the new
    // line.
    ASSERT_TRUE(FramesUntil([&] { return lobby.opponentGroupSay->Alpha() == 1.0f; }));
    EXPECT_EQ(Utility::Get<engine::Label>(lobby.opponentGroupSay->Owner(), "Text")->text, "go!");
    // At the same step 150 frames are 2.5 s, less than the 3 s a line is held. Had the first
    // line's fade kept running, it would have pulled the alpha below 1 by now.
    for (int i = 0; i < 150; ++i) Frame();  // the old fade is gone: the new line holds its 3 s
    EXPECT_FLOAT_EQ(lobby.opponentGroupSay->Alpha(), 1.0f);
}

TEST_F(ModeLobbyTest, TheChatLineIsSentTrimmedAndAnEmptyOneOnlyHidesTheInput) {
    Popup_ModeLobby& lobby = Open(true, {});
    // The blank line goes first on purpose. If it were sent, it would be the first Say packet to
    // arrive, and the text check at the end would find it in place of "hello".
    for (const char* typed : {"   ", "  hello  "}) {
        lobby.OnChat();
        EXPECT_TRUE(lobby.inputChat->Owner().ActiveSelf());
        lobby.inputChat->SetText(typed);
        // Ending the edit hides and clears the input whether or not anything was sent, so the
        // second round starts from an empty field.
        lobby.inputChat->EndEdit();
        EXPECT_FALSE(lobby.inputChat->Owner().ActiveSelf());
        EXPECT_EQ(lobby.inputChat->Text(), "");
    }
    const auto said = edge_.WaitForPackets(Packet::Type::Say, 1, 5s);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(Utility::Get<Say>(*said[0])->text, "hello");
}

TEST_F(ModeLobbyTest, AFriendPickedForTheFreeSeatIsInvitedToThisServerAndARefusalShowsAsACentreLabel) {
    world_.SetHandler([](const Packet& request) {
        std::vector<Packet> answer;
        Packet reply;
        reply.id = request.id;
        // Both requests of the flow are served here: the friend list that fills the picker, then
        // the invitation, which is refused with a message meant for the player.
        if (request.type == Packet::Type::GetFriends) {
            GetFriends::Result friends;
            friends.friends.push_back(MakePlayer(kOther, 0, 0, "Pal"));
            reply.type = Packet::Type::GetFriendsResult;
            Utility::AppendValue(reply, friends);
        } else if (request.type == Packet::Type::InviteFriend) {
            InviteFriend::Result refused;
            refused.status = -1;
            refused.message = "Not online.";
            reply.type = Packet::Type::InviteFriendResult;
            Utility::AppendValue(reply, refused);
        } else {
            return answer;
        }
        answer.push_back(std::move(reply));
        return answer;
    });
    Popup_ModeLobby& lobby = Open(true, {});
    // The friend picker lists the friends the world server reports.
    lobby.OnInvite();
    Popup_SelectPlayer* picker = nullptr;
    // The picker is looked up afresh on every frame, because it opens first and gets its friends
    // only when the reply arrives. Waiting for one friend makes sure its row can be pressed.
    ASSERT_TRUE(FramesUntil([&picker] {
        picker = GameManager::Get().GetPopup<Popup_SelectPlayer>();
        return picker != nullptr && picker->friends().size() == 1;
    }));
    const std::vector<engine::SceneObject*> rows = picker->table->cells();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Search("Name")->GetComponent<engine::Label>()->text, "Pal");
    rows[0]->Search("Select")->GetComponent<AnimatedButton>()->onClick().Invoke();

    const auto sent = world_.WaitForPackets(Packet::Type::InviteFriend, 1, 5s);
    ASSERT_EQ(sent.size(), 1u);
    const std::optional<InviteFriend> invite = Utility::Get<InviteFriend>(*sent[0]);
    ASSERT_TRUE(invite);
    // The invitation has to name the player picked and the room to come to: its server, its id and
    // its secret. The server is 3, as the edge login reply in the constructor said.
    EXPECT_EQ(invite->playerID, kOther);
    EXPECT_EQ(invite->serverID, kEdgeServer);
    EXPECT_EQ(invite->roomID, 42);
    EXPECT_EQ(invite->roomSecret, "1234");
    ASSERT_TRUE(FramesUntil([] { return GameManager::Get().GetPopup<Popup_CenterLabel>() != nullptr; }));
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_CenterLabel>()->text->text, "Not online.");
    // A refusal leaves the lobby open, so somebody else can still be invited.
    EXPECT_FALSE(lobby.IsHidden());
}

TEST_F(ModeLobbyTest, AFullRoomOffersNoSeat) {
    // One other player fills the room, since Open allows two by default. Being master makes no
    // difference to that.
    Popup_ModeLobby& lobby = Open(true, ItemList(MakePlayer(kOther, kOtherDeck, kOtherTeam, "Guest")));
    lobby.OnInvite();
    Frame(3);
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_SelectPlayer>(), nullptr);
    // A packet sent after it arrives after anything the invite sent: nothing was.
    WorldClient::Get().SendPacket(Packet::Type::GetPlayHistory, GetPlayHistory{});
    ASSERT_EQ(world_.WaitForPackets(Packet::Type::GetPlayHistory, 1, 5s).size(), 1u);
    // Asking for the friend list is the first thing a real invitation does, so its absence shows
    // that OnInvite stopped before any request.
    for (const auto& packet : world_.ReceivedPackets()) EXPECT_NE(packet->type, Packet::Type::GetFriends);
}

TEST_F(ModeLobbyTest, LeavingClosesTheLobbyAndTellsTheEdgeServer) {
    Popup_ModeLobby& lobby = Open(false, ItemList(MakePlayer(kOther, kOtherDeck, kOtherTeam, "Host")));
    EXPECT_TRUE(GameManager::Get().BackPopup());
    // Checked before another frame runs, as a closed popup may be destroyed and the reference
    // would then point at nothing.
    EXPECT_TRUE(lobby.IsHidden());
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::LeaveRoom, 1, 5s).size(), 1u);
}

}  // namespace
}  // namespace results_testing
