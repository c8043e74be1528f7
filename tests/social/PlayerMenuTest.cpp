/*
 * Opens the player menu, the profile popup and an invitation to a new room on the community
 * fixture, and checks both what is shown and which packets leave. A test first fills the shared
 * singletons (the player, the friend list, the game manager, the edge client), because the popups
 * choose their buttons from that state. Then it opens a popup, calls its handlers directly and
 * reads its fields. Layout is awaited with Frame and replies with FramesUntil, and packets sent to
 * the world server are counted after Flushed. The invitation test brings an edge server of its own
 * and undoes what it set on the game manager.
 */
#include "CommunityFixture.h"

#include <atomic>
#include <chrono>

#include "data/LocalizerUtility.h"
#include "engine/Screen.h"
#include "ui/Popup_Alert.h"
#include "engine/widgets/Button.h"
#include "net/schema/RecordCopy.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Popup_PlayerMenu.h"
#include "state/ClanRole.h"
#include "ui/Popup_Select.h"

namespace community_test {
namespace {

using Menu = Popup_PlayerMenu;

// The other player's clan id decides who is a mate: 99 matches kMyClan, 5 is a different clan and
// 0 stands for no clan.
constexpr std::int64_t kOther = 21;
constexpr std::int64_t kMyClan = 99;

class PlayerMenuTest : public CommunityTest {
protected:
    // The player in clan kMyClan in that role (none: no clan at all).
    static void JoinClan(std::optional<std::int32_t> role) {
        // The clan of an earlier case is dropped first, so a call without a role leaves the player
        // with no clan, and a call with one starts from an empty member list.
        MyPlayer* me = MyPlayer::Get();
        me->tclan.reset();
        if (!role) return;
        me->tclan = std::make_unique<TClan>();
        me->tclan->id = kMyClan;
        // The role is stored in the player's own record in the member list, under kMe, and not on
        // the clan itself.
        TPlayer member = Person(kMe, "Me");
        member.clan = std::make_unique<TPlayerClan>();
        member.clan->role = *role;
        me->tclan->players.push_back(std::move(member));
    }

    static TPlayer Other(std::int64_t clanID) {
        TPlayer other = Person(kOther, "Other");
        // The clan id goes into the public record only; no TPlayerClan and so no role is given to
        // the other player here.
        other.public_->clanID = clanID;
        return other;
    }

    // A null handle counts as hidden, so a case that expects false passes whether the button is
    // missing or merely inactive.
    static bool Shown(const engine::Handle<AnimatedButton>& button) { return button && button->Owner().ActiveSelf(); }
};

TEST_F(PlayerMenuTest, TheEntriesFollowTheRelationAndTheClanRole) {
    struct Case {
        const char* what;
        Menu::Type type;
        bool isFriend;
        std::int64_t theirClan;
        std::optional<std::int32_t> myRole;
        // add, remove, play with and message, kick, role
        bool add, remove, together, kick, setRole;
    };
    // The same clan mate appears twice to separate the menu type from the relation: opened as CLAN
    // the mate can be played with and messaged, opened as NORMAL not, while the add entry stays
    // the same. Rank adds the rest: a sub-master may kick, and the master may also set the role.
    const Case cases[] = {
        {"a stranger in chat", Menu::Type::NORMAL, false, 0, std::nullopt, true, false, false, false, false},
        {"a friend", Menu::Type::FRIENDS, true, 0, std::nullopt, false, true, true, false, false},
        {"a clan mate, not a friend", Menu::Type::CLAN, false, kMyClan, ClanRole::NORMAL, true, false, true, false, false},
        {"the same mate from chat", Menu::Type::NORMAL, false, kMyClan, ClanRole::NORMAL, true, false, false, false, false},
        {"a member of another clan", Menu::Type::CLAN, false, 5, ClanRole::NORMAL, true, false, false, false, false},
        {"a mate, the player sub-master", Menu::Type::CLAN, false, kMyClan, ClanRole::SUB_MASTER, true, false, true, true, false},
        {"a mate, the player master", Menu::Type::CLAN, true, kMyClan, ClanRole::MASTER, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The friend list outlives a case. Without the clear, the friend added for the second case
        // would still be there for the third, and its add button would be hidden although the case
        // says the mate is no friend.
        FriendManager::Get().friends.clear();
        if (c.isFriend) FriendManager::Get().friends.push_back(Person(kOther, "Other"));
        JoinClan(c.myRole);
        Menu* menu = Menu::Show(c.type, Other(c.theirClan), engine::Vec2{100, 100}, std::nullopt, {});
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Shown(menu->btAddFriend), c.add);
        EXPECT_EQ(Shown(menu->btRemoveFriend), c.remove);
        EXPECT_EQ(Shown(menu->btPlayWith), c.together);
        // The together column covers two buttons, play with and message, which are expected to
        // appear and vanish as a pair.
        EXPECT_EQ(Shown(menu->btMessage), c.together);
        EXPECT_EQ(Shown(menu->btKickClan), c.kick);
        EXPECT_EQ(Shown(menu->btSetClanRole), c.setRole);
        Frame();
    }
    // The loop opened seven menus, so a count of 1 means that the six earlier ones have left the
    // popup list.
    EXPECT_EQ(GameManager::Get().GetPopups<Menu>()->size(), 1u) << "each menu closes the one before";
    EXPECT_EQ(Menu::Show(Menu::Type::NORMAL, Person(kMe, "Me"), std::nullopt, std::nullopt, {}), nullptr)
        << "one's own name opens no menu";
}

TEST_F(PlayerMenuTest, TheMenuHangsFromTheTouchInsideItsCanvas) {
    const engine::Vec2 screen = engine::Screen::Size();
    struct Case {
        const char* where;
        engine::Vec2 touch;
    };
    // The last two touches lie 2 units from an edge. A menu 200 wide that simply hung to the left
    // of x = 2 would reach to -198, so the menu has to be moved right; the bottom case asks the
    // same of the height.
    const Case cases[] = {{"the middle", screen * 0.5f}, {"the left edge", {2, screen.y * 0.5f}}, {"the bottom", {screen.x * 0.5f, 2}}};
    // The test scene's popup layer is given the screen's size, as a canvas has.
    Menu* first = Menu::Show(Menu::Type::NORMAL, Other(0), screen * 0.5f, std::nullopt, {});
    // This menu serves only to reach the popup layer through its parent. The size must be set
    // before the loop, since the bounds of each case are read from that layer.
    ASSERT_NE(first, nullptr);
    first->Owner().Parent()->Transform().SetSizeDelta(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Menu* menu = Menu::Show(Menu::Type::NORMAL, Other(0), c.touch, std::nullopt, {});
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->canvasGroup->Alpha(), 0.0f) << "hidden while it is laid out";
        // The result is read after two frames, so the layout may take one or both of them before
        // the menu becomes visible.
        Frame();
        Frame();
        EXPECT_EQ(menu->canvasGroup->Alpha(), 1.0f);
        const engine::Rect area = menu->Owner().Parent()->Transform().LocalRect();
        const engine::Vec2 size = menu->Transform().SizeDelta();
        // The anchored position is measured from the layer's centre, so the centre is added to
        // bring it into the coordinates of area. For a layer that starts at (0, 0) and measures
        // 800 by 600 this adds (400, 300); for one that starts at (-400, -300) it adds nothing.
        const engine::Vec2 corner = menu->Transform().AnchoredPosition() + (area.min + area.size * 0.5f);
        // The corner is the upper right one: the menu spans from corner minus size to corner, so
        // these four bounds together hold the whole rectangle inside the layer. The half unit
        // allows for rounding.
        EXPECT_GE(corner.x - size.x, area.min.x - 0.5f);
        EXPECT_GE(corner.y - size.y, area.min.y - 0.5f);
        EXPECT_LE(corner.x, area.max().x + 0.5f);
        EXPECT_LE(corner.y, area.max().y + 0.5f);
    }
}

TEST_F(PlayerMenuTest, KickAndRoleAskTheServerAndACancelledChoiceSendsNothing) {
    JoinClan(ClanRole::MASTER);
    // The handler is called straight on the returned menu, so Show has to succeed here; the popup
    // must not be used afterwards, as the action closes it.
    Menu::Show(Menu::Type::CLAN, Other(kMyClan), engine::Vec2{100, 100}, std::nullopt, {})->OnKickClan();
    EXPECT_EQ(GameManager::Get().GetPopup<Menu>(), nullptr) << "an action closes the menu";

    // Here -1 stands for cancelling and 1 for pressing the second choice. Each pass opens its own
    // menu, and the packets of both are counted together at the end.
    for (const int choice : {-1, 1}) {
        Menu::Show(Menu::Type::CLAN, Other(kMyClan), engine::Vec2{100, 100}, std::nullopt, {})->OnSetClanRole();
        auto* select = GameManager::Get().GetPopup<Popup_Select>();
        ASSERT_NE(select, nullptr);
        if (choice < 0) {
            select->OnCancel();
        } else {
            // The choices are the template's button cloned beside it, in order.
            std::vector<engine::Button*> buttons;
            for (engine::SceneObject* child : select->prefabButton->Parent()->Children()) {
                // The template itself and inactive children are skipped, so an index into buttons
                // is the position among the choices the player sees.
                if (child != select->prefabButton.Get() && child->ActiveSelf()) buttons.push_back(child->GetComponent<engine::Button>());
            }
            ASSERT_EQ(buttons.size(), 2u) << "the sub-master and master roles";
            buttons[static_cast<std::size_t>(choice)]->onClick.Invoke();
        }
        Frame();
    }
    // That nothing more was sent can be judged only once the packets under way have arrived, so
    // the flush comes before the counts.
    ASSERT_TRUE(Flushed());
    const auto kicked = Sent<KickClanPlayer>(Packet::Type::KickClanPlayer);
    ASSERT_EQ(kicked.size(), 1u);
    EXPECT_EQ(kicked[0].playerID, kOther);
    const auto roles = Sent<SetClanRole>(Packet::Type::SetClanRole);
    ASSERT_EQ(roles.size(), 1u) << "the cancelled choice sent nothing";
    // Index 1 is the second choice, after the sub-master, so this ties the position of a button to
    // the role it sends.
    EXPECT_EQ(roles[0].role, ClanRole::MASTER);
}

TEST_F(PlayerMenuTest, RoomSecretsAreFourDigits) {
    // Repeated calls sample the range. A lower bound of 1000 also rules out leading zeros: "0042"
    // would be read as 42 and fail, and text that does not start with a number makes stoi throw.
    for (int i = 0; i < 200; ++i) {
        const int secret = std::stoi(Menu::RoomSecret());
        ASSERT_GE(secret, 1000);
        ASSERT_LE(secret, 9999);
    }
}

// --- The profile --------------------------------------------------------------------

TEST_F(PlayerMenuTest, TheProfileShowsTheRecordAndClosesWithoutOne) {
    On(Packet::Type::GetPlayerInfo, [](const Packet& request) {
        const std::optional<GetPlayerInfo> get = Utility::Get<GetPlayerInfo>(request);
        GetPlayerInfo::Result result;
        // Any other id, or a request that cannot be read, is answered with a result whose player
        // is null. The unknown profile further down depends on that.
        if (get && get->playerID == kOther) {
            result.player = std::make_unique<TPlayer>(Person(kOther, "Other"));
            result.player->details = std::make_unique<TPlayerDetails>();
            result.player->details->rankWin = 3;
            result.player->details->rankLose = 1;
            result.player->details->singleHighestRank = 1;
            result.player->details->introduction = "hello";
        }
        return Reply(request, Packet::Type::GetPlayerInfoResult, result);
    });
    Popup_PlayerInfo& profile = Open<Popup_PlayerInfo>();
    profile.Initialize(kOther);
    // This check and the next run before the test pumps a frame for the reply; the friend button
    // needs only the local friend list.
    EXPECT_FALSE(profile.contents->ActiveSelf()) << "hidden until the reply";
    EXPECT_TRUE(profile.btAddFriend->Owner().ActiveSelf()) << "someone not yet a friend can be asked";
    ASSERT_TRUE(FramesUntil([&] { return profile.tplayer() != nullptr; }));
    EXPECT_TRUE(profile.contents->ActiveSelf());
    // The rate is 3 / (3 + 1) = 0.75, shown as a percentage with one decimal.
    EXPECT_EQ(profile.txtStats->text, "3 wins 1 losses (75.0%)");
    EXPECT_EQ(profile.txtHighestWavePVP->text, "0");
    EXPECT_EQ(profile.txtHighestWaveCoop->text, "-");
    EXPECT_EQ(profile.txtClanName->text, "-") << "no clan";
    EXPECT_EQ(profile.txtIntroduction->text, "hello");
    // With no games played the rate has to be 0 and not the result of dividing zero by zero.
    EXPECT_EQ(Popup_PlayerInfo::WinRate(0, 0, 0), 0.0f);

    Popup_PlayerInfo& unknown = Open<Popup_PlayerInfo>();
    // The popup may be destroyed while the frames run, so it is watched through a handle that can
    // be tested, and not through the reference.
    const engine::Handle<Popup_PlayerInfo> held(&unknown);
    unknown.Initialize(12345);
    ASSERT_TRUE(FramesUntil([&] { return !held || held->IsHidden(); })) << "a reply without a player closes it";

    FriendManager::Get().friends.push_back(Person(kOther, "Other"));
    // Initializing the open profile again reads the friend list anew, and the button changes at
    // once, without waiting for the second reply.
    profile.Initialize(kOther);
    EXPECT_FALSE(profile.btAddFriend->Owner().ActiveSelf()) << "a friend is not asked again";
}

}  // namespace
}  // namespace community_test

namespace community_test {
namespace {

// The play-with road: a room made on the edge server, the friend invited on
// the world server to that room on this edge server.
TEST_F(PlayerMenuTest, PlayingTogetherInvitesTheFriendToTheNewRoomOnThisEdgeServer) {
    loopback::LoopbackServer edge({.role = loopback::LoopbackServer::Role::Edge});
    // The counter chooses the answer: the first request gets room 55, each later one is refused
    // with status -1. It is atomic because the handler may run on another thread than the test.
    std::atomic<int> created{0};
    edge.SetHandler([&created](const Packet& request) {
        std::vector<Packet> answer;
        if (request.type != Packet::Type::CreateRoom) return answer;
        JoinRoom::Result result;
        if (created++ == 0) {
            result.room = std::make_unique<TRoom>();
            result.room->id = 55;
            result.room->secret = "4321";
            result.room->mode = 7;
            result.room->state = 1;
        } else {
            result.status = -1;
            result.message = "No room for you.";
        }
        Packet reply;
        // The reply repeats the request's id so that it can be matched to it. Its type is
        // JoinRoomResult although the request was CreateRoom.
        reply.id = request.id;
        reply.type = Packet::Type::JoinRoomResult;
        Utility::AppendValue(reply, result);
        answer.push_back(std::move(reply));
        return answer;
    });
    EdgeClient::Get().Connect("127.0.0.1", edge.port());
    // The room is requested over this connection, so it has to be up before the first invitation.
    ASSERT_TRUE(FramesUntil([] { return EdgeClient::Get().connected(); }));
    // This is the server id the invitation must carry, so that the friend is sent to the edge
    // server that holds the room.
    GameManager::Get().edgeServerID = 3;

    Menu::InviteToNewRoom(kOther, 7);
    // Waiting for the first invitation fixes the order of the requests: mode 7 is the one that
    // gets the room, and mode 8 the one refused.
    ASSERT_TRUE(Heard(Packet::Type::InviteFriend));
    Menu::InviteToNewRoom(kOther, 8);
    ASSERT_EQ(edge.WaitForPackets(Packet::Type::CreateRoom, 2, std::chrono::seconds(5)).size(), 2u);
    ASSERT_TRUE(FramesUntil([] { return GameManager::Get().GetPopup<Popup_Alert>() != nullptr; })) << "the refusal";
    ASSERT_TRUE(Flushed());

    const auto rooms = edge.WaitForPackets(Packet::Type::CreateRoom, 2, std::chrono::seconds(5));
    const std::optional<CreateRoom> room = Utility::Get<CreateRoom>(*rooms.front());
    ASSERT_TRUE(room);
    EXPECT_EQ(room->mode, 7);
    EXPECT_EQ(room->minLevel, 1);
    EXPECT_EQ(room->name, LocalizerUtility::L("Invite"));
    EXPECT_EQ(room->secret.size(), 4u);
    const auto invited = Sent<InviteFriend>(Packet::Type::InviteFriend);
    ASSERT_EQ(invited.size(), 1u) << "a refused room invites nobody";
    EXPECT_EQ(invited[0].playerID, kOther);
    EXPECT_EQ(invited[0].serverID, 3);
    EXPECT_EQ(invited[0].roomID, 55);
    // The invitation passes on the secret from the server's reply, not the four digits that were
    // sent with the request.
    EXPECT_EQ(invited[0].roomSecret, "4321");
    // The game manager outlives the test, so the server id and the joined room are taken back for
    // the tests that follow.
    GameManager::Get().edgeServerID = 0;
    GameManager::Get().DestroyRoom();
}

}  // namespace
}  // namespace community_test
