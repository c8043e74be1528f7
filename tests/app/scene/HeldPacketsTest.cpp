/*
 * Checks what happens to packets that arrive while a scene change is under way: the old scene
 * pumps them but puts them in Scene_Base::WAITING_PACKETS, and the next scene replays them in
 * order once it has loaded. Room packets are the special case, since a room that already exists
 * takes them on arrival and must not take them again on replay. Two loopback servers send the
 * packets, Settle() makes sure they have arrived, and Frame() lets the scene pump them. The
 * journal records the order of events.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "app/SceneLoader.h"
#include "app/core/EventListener.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace {

using scene_test::Journal;
using scene_test::MakePacket;

using namespace std::chrono_literals;
using loopback::LoopbackServer;

// Builds the journal entry that a scene leaves for a packet it handled, with the type written as
// its number.
std::string Handled(const char* scene, Packet::Type type) {
    return std::string(scene) + ":packet " + std::to_string(static_cast<int>(type));
}

// Counts player updates, so that a room packet applied twice shows up as a count of 2.
class PlayerEvents : public EventListener {
public:
    void HandleEvent(GameEvent& e) override { count += e.type == GameEventType::ROOM_PLAYER_UPDATED ? 1 : 0; }
    int count = 0;
};

class HeldPacketsTest : public scene_test::SceneTest {
protected:
    // Signs in on both connections before a test starts. Since edgeServerID goes from 0 to the
    // answer's 5, waiting for 5 proves that the reply has been handled and cannot turn up among a
    // test's held packets.
    HeldPacketsTest() {
        LoginEdge::Result answer;
        answer.serverID = 5;
        edge_.SetLoginEdgeResult(std::move(answer));
        GameManager::Get().HandleLoginResult(LoginResult{});
        GameManager::Get().edgeServerID = 0;
        Enter("Scene_Lobby");
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        EXPECT_TRUE(world_.WaitForClients(1, 2s));
        EXPECT_TRUE(edge_.WaitForClients(1, 2s));
        // The connect signed in; its reply is out of the way before the tests begin.
        EXPECT_TRUE(FramesUntil([] { return GameManager::Get().edgeServerID == 5; }));
        Frame();
        GameManager::Get().AddListener(playerEvents_);
    }
    // The listener is removed while playerEvents_ still exists, and the clients close before the
    // servers they are connected to are destroyed.
    ~HeldPacketsTest() override {
        GameManager::Get().RemoveListener(playerEvents_);
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
    }

    // The packets have reached the client's queue: the server hears back
    // from a keep-alive sent after them.
    void Settle(LoopbackServer& server) {
        // With no time to wait this returns the pings that are already in; the reply below has to
        // raise that number by one. No frame runs in here, so the packets are still unpumped when
        // Settle returns.
        const std::size_t pings = server.WaitForPackets(Packet::Type::Ping, 100, 0ms).size();
        ASSERT_TRUE(server.SendPing(1.7e9, 0));
        ASSERT_EQ(server.WaitForPackets(Packet::Type::Ping, pings + 1, 2s).size(), pings + 1);
    }

    void JoinFriendlyRoom() {
        JoinRoom::Result joined;
        joined.room = std::make_unique<TRoom>();
        joined.room->state = RoomState::IDLE_LOBBY;
        joined.room->mode = RoomMode::FRIENDSHIP_COOPERATIVE;
        joined.me = std::make_unique<TPlayer>();
        joined.me->id = 7;
        GameManager::Get().HandleJoinedRoom(std::move(joined));
    }

    LoopbackServer world_;
    LoopbackServer edge_{{.role = LoopbackServer::Role::Edge}};
    PlayerEvents playerEvents_;
};

TEST_F(HeldPacketsTest, PacketsDuringAChangeWaitForTheNextSceneAndReachTheRoomOnce) {
    JoinFriendlyRoom();
    Room* room = GameManager::Get().room();
    ASSERT_NE(room, nullptr);
    SceneLoader::Get().LoadScene("Scene_Game", [] { Journal().push_back("onLoad"); }, true);
    // LoadScene has not run its callback yet: "onLoad" is expected in the journal after this
    // clearing.
    Journal().clear();

    Alert alert;
    alert.text = "Held";
    ASSERT_TRUE(world_.SendPacket(MakePacket(Packet::Type::Alert, alert)));
    PlayerJoined joined;
    joined.player = std::make_unique<TPlayer>();
    joined.player->id = 9;
    ASSERT_TRUE(edge_.SendPacket(MakePacket(Packet::Type::PlayerJoined, joined)));
    Settle(world_);
    Settle(edge_);
    Frame();  // the lobby pumps and holds both
    ASSERT_EQ(Scene_Base::WAITING_PACKETS.size(), 2u);
    EXPECT_EQ(room->players.size(), 1u);  // the room saw its packet on arrival
    EXPECT_EQ(playerEvents_.count, 1);
    EXPECT_EQ(AlertText(), std::nullopt);  // the base did not handle it
    EXPECT_TRUE(Journal().empty());

    ASSERT_TRUE(FramesUntil([] { return engine::Scenes::Get().ActiveName() == "Scene_Game"; }));
    Frame();
    // The callback comes before the first refresh, and the held packets follow only then, so their
    // handlers find a scene that is set up.
    const std::vector<std::string> expected{"onLoad",
                                            "Scene_Game:refresh",
                                            Handled("Scene_Game", Packet::Type::Alert),
                                            Handled("Scene_Game", Packet::Type::PlayerJoined),
                                            "Scene_Game:refresh"};
    // Compares only the first five entries, as later ones do not matter. The minimum keeps the
    // range inside a shorter journal, which then fails the comparison instead of being read past
    // its end.
    EXPECT_EQ(std::vector<std::string>(Journal().begin(), Journal().begin() + std::min(Journal().size(), expected.size())),
              expected);
    EXPECT_TRUE(Scene_Base::WAITING_PACKETS.empty());
    EXPECT_EQ(AlertText(), "Held");
    EXPECT_EQ(room->players.size(), 1u);
    // The list size alone could hide a second pass, because player 9 might simply replace himself.
    EXPECT_EQ(playerEvents_.count, 1);  // not applied again on replay

    // TrackScene follows the replay, to both servers.
    for (LoopbackServer* server : {&world_, &edge_}) {
        const auto tracks = server->WaitForPackets(Packet::Type::TrackScene, 1, 2s);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(Utility::Get<TrackScene>(*tracks[0])->name, "Scene_Game");
    }
}

TEST_F(HeldPacketsTest, ARoomJoinedOnReplayGetsTheRoomPacketsHeldAfterTheJoin) {
    // Starts the holding directly, without a scene change under way.
    Current()->GatherPackets();
    JoinRoom::Result joined;
    joined.room = std::make_unique<TRoom>();
    joined.room->state = RoomState::IDLE_LOBBY;
    joined.room->mode = RoomMode::FRIENDSHIP_PVP;
    ASSERT_TRUE(edge_.SendPacket(MakePacket(Packet::Type::JoinRoomResult, joined)));
    TimerUpdated timer;
    timer.timer = 42;
    ASSERT_TRUE(edge_.SendPacket(MakePacket(Packet::Type::TimerUpdated, timer)));
    Settle(edge_);
    Frame();
    ASSERT_EQ(Scene_Base::WAITING_PACKETS.size(), 2u);
    // There is no room yet to take the timer on arrival, so unlike in the test above it has to be
    // applied on replay, after the join held in front of it.
    EXPECT_EQ(GameManager::Get().room(), nullptr);

    Current()->GoScene("Scene_Lobby", true);
    Frame();
    Frame();
    ASSERT_NE(GameManager::Get().room(), nullptr);
    // Had the timer packet been skipped as already applied, the new room would not show 42.
    EXPECT_EQ(GameManager::Get().room()->troom.timer, 42);
}

}  // namespace
