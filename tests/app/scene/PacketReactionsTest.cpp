/*
 * Checks how the hub and the lobby scene react to packets from the world and edge servers: the
 * popups they open, the state they change and the packets they send back. The fixture signs in
 * player 7, lists two edge servers with ids 2 and 3, and waits until the client is signed in on
 * server 2. Most tests then send a packet with Push, which runs frames until the scene's journal
 * shows it handled, and look at the popups, the hub's events or the servers' received packets. The
 * fixture resets the shared purchase and development-run state afterwards.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "app/core/Constants.h"
#include "app/core/EventListener.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformHost.h"
#include "platform/PurchaseManager.h"
#include "popups/Popup_GotItems_Simple.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_ModeLobby.h"
#include "popups/Popup_RankTierChanged.h"
#include "server/LoopbackServer.h"
#include "social/Popup_Community.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"
#include "ui/Popup_CenterLabel.h"
#include "ui/Popup_CenterToast.h"
#include "ui/Popup_Input.h"
#include "ui/Popup_Loading.h"

namespace {

using scene_test::Journal;
using scene_test::MakePacket;

using namespace std::chrono_literals;
using loopback::LoopbackServer;

// Counts the hub's events and notes whether a room was there for each.
class HubEvents : public EventListener {
public:
    void HandleEvent(GameEvent& e) override {
        seen.push_back(e.type);
        // The room has to be looked up during the event, since the order of announcing and storing
        // it cannot be told afterwards. Other event types add no entry here, so this list does not
        // line up with seen.
        if (e.type == GameEventType::MY_ROOM_UPDATED) roomWasSet.push_back(GameManager::Get().room() != nullptr);
    }
    std::size_t Count(GameEventType type) const { return std::count(seen.begin(), seen.end(), type); }
    std::vector<GameEventType> seen;
    std::vector<bool> roomWasSet;
};

class PacketReactionsTest : public scene_test::SceneTest {
protected:
    PacketReactionsTest() : edge_({.role = LoopbackServer::Role::Edge}) {
        LoginEdge::Result answer;
        answer.serverID = 2;
        // The answer must be in place before the client connects, because the sign-in that follows
        // is answered with it.
        edge_.SetLoginEdgeResult(std::move(answer));
        LoginResult login;
        login.player = std::make_unique<TPlayer>();
        login.player->id = 7;
        // The ports are chosen at run time, so the server list is built from the running servers.
        // Id 2 leads to edge_ and id 3 to other_.
        for (auto [id, port] : {std::pair{2, edge_.port()}, std::pair{3, other_.port()}}) {
            TEdgeServer server;
            server.id = id;
            server.host = "127.0.0.1:" + std::to_string(port);
            login.edgeServers.push_back(std::move(server));
        }
        GameManager::Get().HandleLoginResult(std::move(login));
        // Cleared so that the wait for id 2 below can only be met by this test's own sign-in, not
        // by a value left from an earlier one.
        GameManager::Get().edgeServerID = 0;
        GameManager::Get().AddListener(events_);
        Enter("Scene_Lobby");
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        EXPECT_TRUE(world_.WaitForClients(1, 2s));
        EXPECT_TRUE(FramesUntil([] { return GameManager::Get().edgeServerID == 2; }));
        // Drops the events of the setup, so that Count starts at zero in each test. roomWasSet is
        // not cleared here.
        events_.seen.clear();
    }
    ~PacketReactionsTest() override {
        // The hub must let go of events_ before the member is destroyed, which happens right after
        // this body.
        GameManager::Get().RemoveListener(events_);
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        PurchaseManager::lastArgs.reset();
        Constants::SetDevelopmentRun(false);
    }

    // The world server pushes the packet; frames run until the scene has handled it.
    template <class Body>
    void Push(Packet::Type type, const Body& body, LoopbackServer* from = nullptr) {
        // Must match the text that TestScene writes for a packet. The scene name is fixed, so Push
        // works only while the lobby is the current scene and is not holding packets back.
        const std::string handled = "Scene_Lobby:packet " + std::to_string(static_cast<int>(type));
        // A test may push the same type several times, so the wait is for one entry more than
        // before, not for the first one. The scene writes it after the base class has handled the
        // packet, so the reactions can be checked as soon as Push returns.
        const std::size_t before = std::count(Journal().begin(), Journal().end(), handled);
        // A failed ASSERT leaves Push only; the calling test goes on.
        ASSERT_TRUE((from ? *from : world_).SendPacket(MakePacket(type, body)));
        ASSERT_TRUE(FramesUntil([&] {
            return static_cast<std::size_t>(std::count(Journal().begin(), Journal().end(), handled)) > before;
        }));
    }

    template <class T>
    bool IsOpen() {
        // A popup may be missing altogether or still exist but be hidden; both count as not open.
        T* popup = GameManager::Get().GetPopup<T>();
        return popup != nullptr && !popup->IsHidden();
    }

    LoopbackServer world_;
    LoopbackServer edge_;
    LoopbackServer other_{{.role = LoopbackServer::Role::Edge}};
    HubEvents events_;
};

TEST_F(PacketReactionsTest, AlertsLabelsAndToastsShowWhatTheServerSays) {
    Alert empty;
    Push(Packet::Type::Alert, empty);
    // An alert without text opens no popup.
    EXPECT_EQ(AlertText(), std::nullopt);
    Alert alert;
    alert.text = "Maintenance at noon";
    Push(Packet::Type::Alert, alert);
    EXPECT_EQ(AlertText(), "Maintenance at noon");

    SendCenterLabel label;
    label.text = "Welcome";
    label.type = 3;
    Push(Packet::Type::SendCenterLabel, label);
    EXPECT_TRUE(IsOpen<Popup_CenterLabel>());

    ShowCenterToast toast;
    toast.text = "Clan money";
    Push(Packet::Type::ShowCenterToast, toast);
    EXPECT_TRUE(IsOpen<Popup_CenterToast>());

    ShowRankTierChanged tier;
    tier.oldTierID = 1;
    tier.newTierID = 2;
    Push(Packet::Type::ShowRankTierChanged, tier);
    EXPECT_TRUE(IsOpen<Popup_RankTierChanged>());

    ShowGotItems got;
    got.items.resize(2);
    got.title = "Reward";
    Push(Packet::Type::ShowGotItems, got);
    EXPECT_TRUE(IsOpen<Popup_GotItems_Simple>());

    // The overlay is shown first, so that the two updates can be told apart: a search in progress
    // leaves it up, a failed one takes it down.
    GameManager::Get().ShowLoading();
    MatchingUpdated searching;
    searching.state = MatchingState::InProgress;
    Push(Packet::Type::MatchingUpdated, searching);
    EXPECT_TRUE(GameManager::Get().isLoading());
    MatchingUpdated failed;
    failed.state = MatchingState::Failed;
    Push(Packet::Type::MatchingUpdated, failed);
    EXPECT_FALSE(GameManager::Get().isLoading());
}

TEST_F(PacketReactionsTest, TheHubForwardsAStorePurchaseAndAnswersWithTheServersStatus) {
    PlatformHost* host = PlatformHost::Get();
    ASSERT_NE(host, nullptr);
    const std::optional<PlatformHost::SignedInPlayer> player = host->Player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->id, 7);
    // The session is the address of the hub's own login result, not of a copy, so the pointers can
    // be compared.
    EXPECT_EQ(player->session, GameManager::Get().loginResult.get());

    std::vector<std::optional<int>> answers;
    // The callback collects its statuses in a list, so the test can wait for the first answer
    // while frames run.
    host->ForwardPurchase(9001, "store-receipt", false, [&](std::optional<int> status) { answers.push_back(status); });
    const auto sent = world_.WaitForPackets(Packet::Type::BuyCashItem, 1, 2s);
    ASSERT_EQ(sent.size(), 1u);
    const BuyCashItem buy = *Utility::Get<BuyCashItem>(*sent[0]);
    EXPECT_EQ(buy.itemID, 9001);
    EXPECT_EQ(buy.receipt, "store-receipt");

    BuyCashItem::Result refused;
    refused.status = StatusCode::NOT_BUYABLE;
    Packet reply = MakePacket(Packet::Type::BuyCashItemResult, refused);
    // The reply takes over the id of the request, which ties it to the purchase that was
    // forwarded.
    reply.id = sent[0]->id;
    ASSERT_TRUE(world_.SendPacket(reply));
    ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0], StatusCode::NOT_BUYABLE);

    // Without a player in the hub, the host reports nobody as signed in.
    GameManager::Get().DestroyMyPlayer();
    EXPECT_FALSE(host->Player());
}

TEST_F(PacketReactionsTest, APurchaseConfirmedByTheServerIsTrackedOnceAndAnnounced) {
    PurchaseManager::lastPurchaseItemID = 9001;
    // Stands for a store purchase that is waiting for the server's word. The product, currency and
    // price set here are what the analytics service should receive below.
    PurchaseManager::lastArgs = PurchaseEventArgs{{"ruby_100", {"KRW", 1200.0, "1,200"}, "receipt"}};
    BuyCashItem::Result refused;
    refused.status = StatusCode::NOT_BUYABLE;
    refused.message = "Sold out";
    Push(Packet::Type::BuyCashItemResult, refused);
    EXPECT_EQ(AlertText(), "Sold out");
    // A refusal keeps the pending purchase, so the confirmation that follows can still be tracked.
    EXPECT_TRUE(PurchaseManager::lastArgs.has_value());
    EXPECT_EQ(events_.Count(GameEventType::BUY_ITEM_SUCCESS), 0u);

    BuyCashItem::Result bought;
    bought.addItems.resize(1);
    bought.itemDataID = 9001;
    Push(Packet::Type::BuyCashItemResult, bought);
    EXPECT_TRUE(IsOpen<Popup_GotItems_Simple>());
    ASSERT_EQ(Analytics().purchases.size(), 1u);
    EXPECT_EQ(Analytics().purchases[0].productID, "ruby_100");
    EXPECT_EQ(Analytics().purchases[0].currencyCode, "KRW");
    EXPECT_EQ(Analytics().purchases[0].price, 1200.0);
    ASSERT_FALSE(Analytics().events.empty());
    EXPECT_EQ(Analytics().events.back().name, "Buy_Cash_Item");
    EXPECT_EQ(Analytics().events.back().parameters,
              (std::vector<AnalyticsService::Parameter>{{"Item_Id", std::int64_t{9001}}}));
    // The confirmation uses up the pending purchase, so a later one cannot track it a second time.
    EXPECT_FALSE(PurchaseManager::lastArgs.has_value());
    EXPECT_EQ(events_.Count(GameEventType::BUY_ITEM_SUCCESS), 1u);

    // No pending purchase, or a development run: announced, not tracked.
    Constants::SetDevelopmentRun(true);
    // An engaged but empty value in a development run. It is cleared like a real one and the event
    // count rises from 1 to 2, while the number of tracked purchases stays at 1.
    PurchaseManager::lastArgs = PurchaseEventArgs{};
    Push(Packet::Type::BuyCashItemResult, BuyCashItem::Result{});
    EXPECT_EQ(Analytics().purchases.size(), 1u);
    EXPECT_FALSE(PurchaseManager::lastArgs.has_value());
    EXPECT_EQ(events_.Count(GameEventType::BUY_ITEM_SUCCESS), 2u);
}

TEST_F(PacketReactionsTest, AnInvitationOnThisEdgeServerIsAnsweredAtOnceAfterYes) {
    InviteFriend invite;
    invite.playerID = 55;
    invite.playerName = "<color=#ff0000>Min</color>";
    // The same id as the server the client is signed in on, so the answer can go out without
    // another sign-in.
    invite.serverID = 2;
    Push(Packet::Type::InviteFriend, invite, &edge_);
    ASSERT_TRUE(AlertText().has_value());
    const engine::Label* desc = GameManager::Get().GetPopup<Popup_Alert>()->txtDesc.Get();
    ASSERT_NE(desc, nullptr);
    // If the colour tag in the name were obeyed, the text would split into several runs; a single
    // run shows that it was not.
    EXPECT_EQ(desc->Runs().size(), 1u) << "a name cannot recolour the alert";
    EXPECT_NE(desc->ShownText().find("color=#ff0000>Min"), std::string::npos) << "it shows as typed";
    // The first invitation is declined and the same one is sent again, so that the packets counted
    // below come from the second alone.
    GameManager::Get().GetPopup<Popup_Alert>()->OnNo();
    Push(Packet::Type::InviteFriend, invite, &edge_);
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    const auto allowed = edge_.WaitForPackets(Packet::Type::AllowInviteFriend, 1, 2s);
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_EQ(Utility::Get<AllowInviteFriend>(*allowed[0])->playerID, 55);

    // With a room in the invitation, yes sends a JoinRoom with that room's id and secret in place
    // of AllowInviteFriend.
    invite.roomID = 31;
    invite.roomSecret = "0420";
    Push(Packet::Type::InviteFriend, invite, &edge_);
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    const auto joins = edge_.WaitForPackets(Packet::Type::JoinRoom, 1, 2s);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Utility::Get<JoinRoom>(*joins[0])->id, 31);
    EXPECT_EQ(Utility::Get<JoinRoom>(*joins[0])->secret, "0420");
    // Asking for two and getting one covers both cases: declining added no packet, and the
    // invitation with a room did not add one either.
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::AllowInviteFriend, 2, 100ms).size(), 1u);  // "no" sent nothing
}

TEST_F(PacketReactionsTest, AnInvitationFromAnotherEdgeServerIsAnsweredThereAfterSigningIn) {
    LoginEdge::Result answer;
    answer.serverID = 3;
    // Set before the invitation arrives, since accepting it makes the client sign in on this
    // server, which must then answer with id 3.
    other_.SetLoginEdgeResult(std::move(answer));
    InviteFriend invite;
    invite.playerID = 56;
    invite.serverID = 3;
    // The world server delivers this one; the invitation's serverID, not the connection it came
    // by, decides where the answer goes.
    Push(Packet::Type::InviteFriend, invite);
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    // The sign-in needs frames to move on, so each check waits just 1ms and lets the next frame
    // run.
    ASSERT_TRUE(FramesUntil([&] { return !other_.WaitForPackets(Packet::Type::AllowInviteFriend, 1, 1ms).empty(); }));
    const auto logins = other_.WaitForPackets(Packet::Type::LoginEdge, 1, 1ms);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(GameManager::Get().edgeServerID, 3);
    // Signed in first, answered after.
    const auto received = other_.ReceivedPackets();
    EXPECT_EQ(received.front()->type, Packet::Type::LoginEdge);
    EXPECT_EQ(received.back()->type, Packet::Type::AllowInviteFriend);

    // A later sign-in there does not answer the invitation again.
    bool signedIn = false;
    Current()->LoginEdgeServer([&](bool ok) { signedIn = ok; }, false);
    ASSERT_TRUE(FramesUntil([&] { return signedIn; }));
    // Still one packet after a second sign-in: the pending answer was used up by the first.
    EXPECT_EQ(other_.WaitForPackets(Packet::Type::AllowInviteFriend, 2, 1ms).size(), 1u);
}

TEST_F(PacketReactionsTest, NoInvitationIsOfferedDuringAMatch) {
    Enter("Scene_Game");
    InviteFriend invite;
    invite.serverID = 2;
    ASSERT_TRUE(edge_.SendPacket(MakePacket(Packet::Type::InviteFriend, invite)));
    // Push waits for an entry of the lobby, so this test sends the packet itself and looks for the
    // entry of Scene_Game. Without that wait, the missing alert could just mean that the packet
    // had not arrived yet.
    const std::string handled = "Scene_Game:packet " + std::to_string(static_cast<int>(Packet::Type::InviteFriend));
    ASSERT_TRUE(FramesUntil([&] { return std::count(Journal().begin(), Journal().end(), handled) > 0; }));
    EXPECT_EQ(AlertText(), std::nullopt);
}

TEST_F(PacketReactionsTest, AJoinIsAskedForItsPasswordOrRefusedOrMakesTheRoom) {
    JoinRoom::Result locked;
    // A wrong password is not reported as an error but opens a prompt, which keeps the room id for
    // the second try.
    locked.status = StatusCode::WRONG_PASSWORD;
    locked.roomID = 31;
    Push(Packet::Type::JoinRoomResult, locked, &edge_);
    EXPECT_EQ(AlertText(), std::nullopt);  // no common status report
    Popup_Input* prompt = GameManager::Get().GetPopup<Popup_Input>();
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->input.Get(), nullptr);
    EXPECT_EQ(prompt->input->CharacterLimit(), 4);
    EXPECT_EQ(prompt->input->contentType, engine::InputField::ContentType::IntegerNumber);
    // The spaces are dropped on the way: " 1234 " is sent as "1234", together with room 31 from
    // the refused join.
    prompt->input->SetText(" 1234 ");
    prompt->OnOK();
    const auto joins = edge_.WaitForPackets(Packet::Type::JoinRoom, 1, 2s);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Utility::Get<JoinRoom>(*joins[0])->id, 31);
    EXPECT_EQ(Utility::Get<JoinRoom>(*joins[0])->secret, "1234");

    // Opened first to show that a refused join closes the matching popup as well as showing the
    // server's message.
    GameManager::Get().ShowPopup<Popup_Matching>();
    JoinRoom::Result full;
    full.status = StatusCode::ROOM_FULL;
    full.message = "Full";
    Push(Packet::Type::JoinRoomResult, full, &edge_);
    EXPECT_EQ(AlertText(), "Full");
    EXPECT_FALSE(IsOpen<Popup_Matching>());
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();

    Push(Packet::Type::JoinRoomResult, JoinRoom::Result{}, &edge_);  // success without a room
    EXPECT_EQ(GameManager::Get().room(), nullptr);

    // Both are left open from before the join. The community popup has to close, and the old
    // waiting room must not stay beside the new one.
    GameManager::Get().ShowPopup<Popup_Community>();
    GameManager::Get().ShowPopup<Popup_ModeLobby>();
    JoinRoom::Result joined;
    joined.room = std::make_unique<TRoom>();
    joined.room->id = 31;
    joined.room->state = RoomState::IDLE_LOBBY;
    joined.room->mode = RoomMode::FRIENDSHIP_PVP;
    joined.me = std::make_unique<TPlayer>();
    joined.me->id = 7;
    Push(Packet::Type::JoinRoomResult, joined, &edge_);
    ASSERT_NE(GameManager::Get().room(), nullptr);
    EXPECT_EQ(GameManager::Get().room()->id, 31);
    EXPECT_FALSE(IsOpen<Popup_Community>());
    // One waiting room, the new one, for this room.
    std::vector<Popup_ModeLobby*> lobbies = GameManager::Get().popups.All<Popup_ModeLobby>();
    // The list also holds popups that are hidden, so these are removed before counting.
    std::erase_if(lobbies, [](const Popup_ModeLobby* lobby) { return lobby->IsHidden(); });
    ASSERT_EQ(lobbies.size(), 1u);
    EXPECT_EQ(lobbies[0]->room(), GameManager::Get().room());
    // The room's own event comes before the hub holds it; the hub's after.
    EXPECT_EQ(events_.roomWasSet, (std::vector<bool>{false, true}));
}

TEST_F(PacketReactionsTest, TheServerLeavingTheRoomDropsItAndReturnsToTheLobby) {
    JoinRoom::Result joined;
    joined.room = std::make_unique<TRoom>();
    // A room that is already playing sends the hub to Scene_Game, unlike the IDLE_LOBBY room
    // above, which stays in the lobby.
    joined.room->state = RoomState::PLAYING;
    joined.room->mode = RoomMode::PVP;
    GameManager::Get().HandleJoinedRoom(std::move(joined));
    ASSERT_TRUE(FramesUntil([] { return engine::Scenes::Get().ActiveName() == "Scene_Game"; }));
    // One more frame, as in Enter, lets the new scene run before the packet is sent.
    Frame();
    ASSERT_TRUE(edge_.SendPacket(MakePacket(Packet::Type::LeaveRoom, LeaveRoom{})));
    ASSERT_TRUE(FramesUntil([] { return engine::Scenes::Get().ActiveName() == "Scene_Lobby"; }));
    EXPECT_EQ(GameManager::Get().room(), nullptr);
}

TEST_F(PacketReactionsTest, APlayerUpdateReachesTheSignedInPlayer) {
    PlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>();
    // The id of the player signed in by the fixture, so the update is for that player.
    updated.player->id = 7;
    updated.player->public_ = std::make_unique<TPlayerPublic>();
    updated.player->public_->name = "Kim";
    Push(Packet::Type::PlayerUpdated, updated);
    ASSERT_NE(GameManager::Get().myPlayer(), nullptr);
    EXPECT_EQ(GameManager::Get().myPlayer()->tplayer().public_->name, "Kim");
    EXPECT_EQ(events_.Count(GameEventType::MY_PLAYER_UPDATED), 1u);
}

}  // namespace
