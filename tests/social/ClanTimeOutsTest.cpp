/*
 * Runs six clan requests with no connection and checks that each leaves its screen open and raises
 * neither a clan update nor an alert. Each table row opens a popup, sends its request and hands
 * back the popup that has to stay. The shared loop signs in before each row, lets a frame pass
 * after it, checks, and closes the popups again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ClanFixture.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_CreateClan.h"
#include "social/Popup_EditClan.h"
#include "ui/Popup_Alert.h"
#include "ui/Popup_Input.h"

namespace clan_testing {
namespace {

// Without a connection every request's callback gets no reply at once, as
// after a time-out.
class ClanTimeOutsTest : public ClanTest {
public:
    // Presses OK on the open alert and does nothing when none is open.
    static void Yes() {
        if (auto* alert = GameManager::Get().GetPopup<Popup_Alert>()) alert->OnOK();
    }

    // Hands the popup a ready-made reply for clan 5, since nothing can be fetched here and joining
    // or leaving needs a clan on screen. The old description is the value that the description row
    // expects to find kept.
    Popup_ClanInfo* ShownClanInfo() {
        auto* popup = GameManager::Get().ShowPopup<Popup_ClanInfo>();
        GetClan::Result reply;
        reply.clan = Clan(5, kMe);
        reply.clan->desc = "old";
        if (popup != nullptr) popup->ShowReply(5, std::move(reply));
        Frame();
        return popup;
    }
};

TEST_F(ClanTimeOutsTest, ARequestWithoutReplyLeavesTheScreenAsItWas) {
    struct Case {
        const char* name;
        // Opens the screen and sends its request; the screen that must stay.
        std::function<UIPopup*(ClanTimeOutsTest&)> act;
    };
    const Case cases[] = {
        {"joining",
         [](ClanTimeOutsTest& t) -> UIPopup* {
             Popup_ClanInfo* info = t.ShownClanInfo();
             info->OnJoin();
             Yes();
             return info;
         }},
        {"leaving",
         [](ClanTimeOutsTest& t) -> UIPopup* {
             Popup_ClanInfo* info = t.ShownClanInfo();
             info->OnLeave();
             Yes();
             return info;
         }},
        {"a new description",
         [](ClanTimeOutsTest& t) -> UIPopup* {
             Popup_ClanInfo* info = t.ShownClanInfo();
             info->OnChangeDesc();
             auto* input = GameManager::Get().GetPopup<Popup_Input>();
             EXPECT_NE(input, nullptr);
             if (input != nullptr) {
                 input->input->SetText("new");
                 input->OnOK();
             }
             // Entering the text is not enough to change the shown clan: without a reply the old
             // description stays.
             EXPECT_EQ(info->tclan->desc, "old");
             return info;
         }},
        {"founding",
         [](ClanTimeOutsTest&) -> UIPopup* {
             auto* form = GameManager::Get().ShowPopup<Popup_CreateClan>();
             form->inputName->SetText("Wolves");
             form->OnOK();
             return form;
         }},
        {"editing",
         [](ClanTimeOutsTest&) -> UIPopup* {
             auto* form = GameManager::Get().ShowPopup<Popup_EditClan>();
             form->OnOK();
             return form;
         }},
        {"dissolving",
         [](ClanTimeOutsTest&) -> UIPopup* {
             auto* form = GameManager::Get().ShowPopup<Popup_EditClan>();
             form->OnDestroyClan();
             return form;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clan = Clan(5, kMe);
        clan->players.push_back(Member(kMe, "me", 0, 1000));
        SignIn(20, std::move(clan), 1000);
        UIPopup* screen = c.act(*this);
        ASSERT_NE(screen, nullptr);
        // The popup could be destroyed during the frame; the handle then tests false where a plain
        // pointer would dangle.
        const engine::Handle<UIPopup> held(screen);
        Frame();
        EXPECT_TRUE(held && !held->IsHidden()) << "still open";
        EXPECT_EQ(raised_.Count(GameEventType::UPDATE_MY_CLAN), 0);
        EXPECT_FALSE(AlertText().has_value()) << "no message";
        // Clears this row's popups, so the next row's lookups by type find its own.
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }
}

}  // namespace
}  // namespace clan_testing
