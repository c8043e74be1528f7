/*
 * Checks the clan info popup: which buttons it offers, when it closes by itself, how it prints
 * clan data, and how joining, changing the description and managing proceed. A test signs in,
 * connects and scripts the clan reply; Open then shows the popup, passes it an id and runs frames
 * until it has a clan or has closed. Later steps call the popup's handlers and answer the dialogs
 * they raise. The last test covers the clan menu, which needs no connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClanFixture.h"
#include "app/UtilitySceneGraph.h"
#include "engine/widgets/Image.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_ClanMenu.h"
#include "social/Popup_EditClan.h"
#include "ui/Popup_Alert.h"
#include "ui/Popup_Input.h"

namespace clan_testing {
namespace {

constexpr std::int64_t kShown = 5;
// Any id other than kShown would do; it stands for a clan the player belongs to while looking at
// another.
constexpr std::int64_t kOtherClan = 9;

class ClanInfoTest : public ClanTest {
protected:
    // The reply for the shown clan, with that join-request flag.
    void ScriptShownClan(bool hasJoinRequest = false, std::function<void(TClan&)> shape = {}) {
        // Each request gets a newly built clan, because the reply owns it. Master 100 is not the
        // signed-in player. The optional shape runs last and can override the defaults.
        Script<GetClan::Result>(Packet::Type::GetClan, Packet::Type::GetClanResult,
                                [hasJoinRequest, shape](const Packet&) {
                                    GetClan::Result reply;
                                    reply.clan = Clan(kShown, 100);
                                    reply.hasJoinRequest = hasJoinRequest;
                                    if (shape) shape(*reply.clan);
                                    return reply;
                                });
    }

    // Waiting ends when the clan arrives, or when the popup is hidden or destroyed. The result may
    // therefore be null or a hidden popup, and callers that need a clan check for it.
    Popup_ClanInfo* Open(std::int64_t id) {
        auto* popup = GameManager::Get().ShowPopup<Popup_ClanInfo>();
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) return nullptr;
        const engine::Handle<Popup_ClanInfo> held(popup);
        Frame();
        popup->Initialize(id);
        EXPECT_TRUE(FramesUntil([&] { return !held || held->IsHidden() || held->tclan != nullptr; }));
        return held.Get();
    }

    void CloseAll() {
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }
};

TEST_F(ClanInfoTest, JoinLeaveAndManageFollowThePlayersOwnClanTheirMastershipAndAPendingRequest) {
    enum class Mine { None, Shown, Other };
    struct Case {
        const char* name;
        Mine mine;
        bool master;
        bool hasJoinRequest;
        bool join, leave, manage;
    };
    // Join needs a player without a clan and without a pending request. Leave needs the shown clan
    // to be the player's own. Manage follows mastership of the player's own clan, whichever is
    // shown: the master of clan 9 looking at clan 5 gets manage but neither join nor leave.
    const Case cases[] = {
        {"no clan (or not fetched yet)", Mine::None, false, false, true, false, false},
        {"no clan, a join request pending", Mine::None, false, true, false, false, false},
        {"a member of the shown clan", Mine::Shown, false, false, false, true, false},
        {"the master of the shown clan", Mine::Shown, true, false, false, true, true},
        {"the master of another clan", Mine::Other, true, false, false, false, true},
        {"a member of another clan", Mine::Other, false, true, false, false, false},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TClan> mine;
        // Mastership is set by the clan's master id, kMe or 100; with no clan the pointer stays
        // null.
        if (c.mine != Mine::None) mine = Clan(c.mine == Mine::Shown ? kShown : kOtherClan, c.master ? kMe : 100);
        SignIn(20, std::move(mine));
        // The pending request is part of the server's reply, so the script is replaced for each
        // row.
        ScriptShownClan(c.hasJoinRequest);
        Popup_ClanInfo* popup = Open(kShown);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->tclan, nullptr);
        EXPECT_TRUE(Shown(popup->contents));
        EXPECT_EQ(Shown(popup->btJoin), c.join);
        EXPECT_EQ(Shown(popup->btLeave), c.leave);
        EXPECT_EQ(Shown(popup->btManage), c.manage);
        CloseAll();
    }
}

TEST_F(ClanInfoTest, ClosesWithoutAClanToShow) {
    SignIn();
    struct Case {
        const char* name;
        std::int64_t id;
        bool connected;
        bool clanInReply;
        std::size_t requests;
    };
    // Ids of 0 or below must close the popup without asking the server. The last row cuts the
    // connection and nothing restores it, so it has to stay last.
    const Case cases[] = {
        {"id 0", 0, true, true, 0},
        {"a negative id", -5, true, true, 0},
        {"a reply without a clan", kShown, true, false, 1},
        {"no reply", kShown, false, true, 0},
    };
    Connect();
    // Sent returns the whole history, so the expected total is carried along: 0, 0, 1, 1.
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.connected) WorldClient::Get().CloseSilently();
        // Copied so that the stored script holds its own value and not a reference to the loop's
        // row.
        const bool clanInReply = c.clanInReply;
        Script<GetClan::Result>(Packet::Type::GetClan, Packet::Type::GetClanResult, [clanInReply](const Packet&) {
            GetClan::Result reply;
            if (clanInReply) reply.clan = Clan(kShown);
            return reply;
        });
        Popup_ClanInfo* popup = Open(c.id);
        EXPECT_TRUE(popup == nullptr || popup->IsHidden());
        asked += c.requests;
        EXPECT_EQ(Sent<GetClan>(Packet::Type::GetClan).size(), asked);
        CloseAll();
    }
}

TEST_F(ClanInfoTest, ShowsTheHeaderAndTheMembersInServerOrderWithPlayersTextEscaped) {
    SignIn();
    Connect();
    ScriptShownClan(false, [](TClan& clan) {
        // A zero-width space after each "<" keeps players' text from being read as markup.
        clan.name = "<b>Wolves</b>";
        clan.desc = "<color=red>hi";
        clan.level = 3;
        clan.exp = 7;
        // With a maximum of 0 the bar divides by 1 instead: 7 / 1 is 7, which the bar shows as
        // full, 1.0.
        clan.maxEXP = 0;
        // A ranking of -1 must print as "#-", not as a number.
        clan.ranking = -1;
        clan.totalRankEXP = 12500;
        clan.onlinePlayers = 1;
        // The order Zed, Amy, Bo matches no sorting by name, rank EXP or role, so a sorted table
        // would fail the comparison below.
        clan.players.push_back(Member(30, "Zed", 10, -1));
        clan.players.push_back(Member(31, "Amy", 900, 1000));
        clan.players.push_back(Member(32, "Bo", 50, 800));
    });
    Popup_ClanInfo* popup = Open(kShown);
    ASSERT_NE(popup, nullptr);
    Frame();
    EXPECT_EQ(Text(popup->txtName), "<\u200Bb>Wolves<\u200B/b> Lv. 3");
    EXPECT_EQ(Text(popup->txtDesc), "<\u200Bcolor=red>hi");
    EXPECT_EQ(Text(popup->txtEXP), "7") << "no maximum: the EXP alone";
    EXPECT_FLOAT_EQ(popup->imgEXP->Value(), 1.0f) << "over a maximum of at least 1";
    // 3 is the number of entries in players, 30 the clan's maximum and 1 the server's own online
    // count.
    EXPECT_EQ(Text(popup->txtMembers), "3/30\nOnline: 1");
    EXPECT_NE(Text(popup->txtTotalRankEXP).find("#-"), std::string::npos) << Text(popup->txtTotalRankEXP);

    std::vector<std::string> names;
    std::vector<bool> marked;
    for (engine::SceneObject* row : popup->tableMembers->cells()) {
        names.push_back(Utility::Get<engine::Label>(*row, "Name")->text);
        // The icon marks roles 800 and 1000; the plain member's row keeps it hidden.
        marked.push_back(Utility::Get(*row, "RoleIcon")->ActiveSelf());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Amy", "Bo"}));
    EXPECT_EQ(marked, (std::vector<bool>{false, true, true}));
}

TEST_F(ClanInfoTest, JoiningAsksFirstAndClosesOnlyOnSuccess) {
    SignIn();
    Connect();
    ScriptShownClan();
    // The first attempt is refused, the second accepted, both through the same script.
    std::atomic<int> status{-1};
    Script<JoinClan::Result>(Packet::Type::JoinClan, Packet::Type::JoinClanResult, [&status](const Packet&) {
        JoinClan::Result reply;
        reply.status = status;
        reply.message = status < 0 ? "The clan is full." : "";
        return reply;
    });
    Popup_ClanInfo* popup = Open(kShown);
    ASSERT_NE(popup, nullptr);
    const engine::Handle<Popup_ClanInfo> held(popup);

    popup->OnJoin();
    EXPECT_TRUE(Sent<JoinClan>(Packet::Type::JoinClan).empty()) << "nothing before the yes";
    // Pressing OK on the question is what sends the join request.
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return AlertText() == "The clan is full."; }));
    EXPECT_TRUE(held && !held->IsHidden()) << "a refusal keeps the popup";
    EXPECT_EQ(raised_.Count(GameEventType::UPDATE_MY_CLAN), 0);
    // The refusal is an alert too. It is dismissed first so that the next lookup finds the new
    // question.
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();

    status = 0;
    held->OnJoin();
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return !held || held->IsHidden(); }));
    EXPECT_EQ(raised_.Count(GameEventType::UPDATE_MY_CLAN), 1);
    const auto joins = Sent<JoinClan>(Packet::Type::JoinClan);
    // Two requests: the refused one and the accepted one.
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins.back().id, kShown);
}

TEST_F(ClanInfoTest, OnlyASubMasterOfTheShownClanEditsItsDescriptionAndTheClanIsFetchedAgain) {
    struct Case {
        const char* name;
        std::int64_t myClan;
        int role;
        bool dialog;
    };
    // Both conditions must hold: the role is 800 or more, and the player's own clan is the one
    // shown. Role 800 in clan 9 opens no dialog over clan 5.
    const Case cases[] = {
        {"a member", kShown, -1, false},
        {"a sub-master of another clan", kOtherClan, 800, false},
        {"a sub-master", kShown, 800, true},
        {"the master", kShown, 1000, true},
    };
    Connect();
    ScriptShownClan(false, [](TClan& clan) { clan.desc = "old"; });
    Script<ChangeClanDesc::Result>(Packet::Type::ChangeClanDesc, Packet::Type::ChangeClanDescResult,
                                   [](const Packet&) { return ChangeClanDesc::Result{}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clan has no master id here, so even the master's row rests on role 1000.
        SignIn(20, Clan(c.myClan), c.role);
        // The role is entered in the member list as well as in the player's own record, so both
        // sources agree.
        MyPlayer::Get()->tclan->players.push_back(Member(kMe, "me", 0, c.role));
        Popup_ClanInfo* popup = Open(kShown);
        ASSERT_NE(popup, nullptr);
        popup->OnChangeDesc();
        // No dialog gives null. CloseAll after each row keeps an earlier row's dialog from being
        // found here.
        auto* input = GameManager::Get().GetPopup<Popup_Input>();
        EXPECT_EQ(input != nullptr, c.dialog);
        if (input != nullptr) {
            // Taken before OK, since opening the popup has already fetched the clan; one more
            // fetch proves the reload.
            const std::size_t fetched = Sent<GetClan>(Packet::Type::GetClan).size();
            EXPECT_EQ(input->input->Text(), "old");
            EXPECT_EQ(input->input->CharacterLimit(), 128);
            input->input->SetText("new words");
            input->OnOK();
            ASSERT_TRUE(FramesUntilSent(Packet::Type::GetClan, fetched + 1)) << "reloaded after the change";
            EXPECT_EQ(Sent<ChangeClanDesc>(Packet::Type::ChangeClanDesc).back().text, "new words");
        }
        CloseAll();
    }
}

TEST_F(ClanInfoTest, ManageOpensTheEditorOfThePlayersOwnClan) {
    SignIn(20, Clan(kOtherClan, kMe), 1000);
    // The shown clan is called "Wolves", so this name tells whose data the editor loaded.
    MyPlayer::Get()->tclan->name = "Mine";
    Connect();
    ScriptShownClan();
    Popup_ClanInfo* popup = Open(kShown);
    ASSERT_NE(popup, nullptr);
    popup->OnManage();
    Frame();
    auto* editor = GameManager::Get().GetPopup<Popup_EditClan>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->inputName->Text(), "Mine");
}

TEST_F(ClanInfoTest, TheClanMenuIsOneAtATimeAndNamesNoPlayer) {
    SignIn();
    auto clan = Clan(kShown);
    // The test keeps ownership of the clan and passes a plain pointer, so the clan has to outlive
    // both menus.
    Popup_ClanMenu* first = Popup_ClanMenu::Show(clan.get(), engine::Vec2{100, 100}, std::nullopt, {});
    ASSERT_NE(first, nullptr);
    // Opening the second menu may destroy the first, so its state is read through a handle.
    const engine::Handle<Popup_ClanMenu> held(first);
    Popup_ClanMenu* second = Popup_ClanMenu::Show(clan.get(), engine::Vec2{100, 100}, std::nullopt, {});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(!held || held->IsHidden()) << "the same clan again closes and reopens";
    // The menu was opened for a clan, so the last player id stays 0.
    EXPECT_EQ(Popup_ClanMenu::GetLastPlayerID(), 0);
    second->OnUse();
    EXPECT_FALSE(second->IsHidden()) << "use only clicks";
    // Even without a clan a menu object is returned, already hidden, so the result can be
    // dereferenced.
    EXPECT_EQ(Popup_ClanMenu::Show(nullptr, std::nullopt, std::nullopt, {})->IsHidden(), true) << "no clan, no menu";
}

}  // namespace
}  // namespace clan_testing
