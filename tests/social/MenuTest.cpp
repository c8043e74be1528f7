/*
 * Exercises the settings menu, the lobby menu and the check for web links, with the platform's
 * services replaced by scripted fakes. Tests that sign in, quit or open a link install the fakes
 * before opening the menu. A sign-in passes from the fake to a ConnectSocial request, and the
 * scripted reply decides whether the account is stored, a switch is offered or the attempt is
 * refused. The match form also needs a joined room and a second loopback server that receives the
 * leave request.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../support/RecordingUrlOpener.h"
#include "MenusFixture.h"
#include "app/core/Constants.h"
#include "app/core/LoginType.h"
#include "data/ItemIDs.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/widgets/Slider.h"
#include "net/schema/StatusCode.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptedServices.h"
#include "social/Popup_MainMenu.h"
#include "social/Popup_Menu.h"
#include "ui/AnimatedButton.h"

namespace menus_testing {
namespace {

using Key = Constants::Key;

class MenuTest : public MenusTest {
protected:
    // The volumes are kept by GameManager and not by the menu, so they are put at full here for a
    // known start.
    MenuTest() {
        SignIn();
        GameManager::Get().SetBgmVolume(1);
        GameManager::Get().SetFxVolume(1);
    }
    // The installed services hold a lambda that captures this fixture and an opener that fills
    // opened_. The destructor's body runs before the members are destroyed, so the services are
    // dropped while both still exist.
    ~MenuTest() override { PlatformServices::Reset(); }

    // The fakes with Facebook answering a sign-in, on that phone system.
    scripted::Social& InstallServices(PhoneOS os) {
        // Only Facebook is given an answer; the phone system is the part that varies between
        // callers.
        scripted::Script script;
        script.os = os;
        script.facebook.answer = scripted::SignInScript::Answer::Success;
        script.facebook.userID = "1234";
        script.facebook.userName = "Kim";
        PlatformServices services = scripted::MakeServices(script);
        services.urlOpener = std::make_unique<test_support::RecordingUrlOpener>(opened_);
        services.quit = [this] { ++quits_; };
        PlatformServices::Install(std::move(services));
        // The reference points into the installed services, so it is valid only until the next
        // install or reset. A test can change its script to alter the next answer without
        // installing again. The cast throws if the service is of another type.
        return dynamic_cast<scripted::Social&>(*PlatformServices::Get().facebook);
    }

    // The login type is stored before the popup is shown, so the account panel is built from it.
    // The frame lets the menu settle before a test reads its panels.
    Popup_Menu* Open(int storedLoginType = LoginType::GUEST) {
        engine::Preferences::Get().SetInt(Key::LOGIN_TYPE, storedLoginType);
        auto* menu = GameManager::Get().ShowPopup<Popup_Menu>();
        EXPECT_NE(menu, nullptr);
        Frame();
        return menu;
    }

    // The buttons are looked up by name below the login panel's second child, so this depends on
    // the order of children in the template.
    static engine::SceneObject& AccountButton(Popup_Menu& menu, const char* name) {
        return *Utility::Get(*menu.panelLogin->Children()[1], name);
    }

    std::vector<std::string> opened_;
    int quits_ = 0;
};

TEST_F(MenuTest, VolumesApplyAtOnceShowCutPercentagesAndAreStoredOnlyWhenTheMenuIsLeft) {
    enum class Leave { OK, Cancel, Exit };
    // Each way out must store the volumes, so the same steps run three times from a reset state.
    for (const Leave leave : {Leave::OK, Leave::Cancel, Leave::Exit}) {
        SCOPED_TRACE(static_cast<int>(leave));
        InstallServices(PhoneOS::Neither);
        // Without this, the volume keys stored by the previous round would break the check that
        // moving a slider stores nothing.
        engine::Preferences::Get().DeleteAll();
        // The previous round left 0.999 behind, which would show as 99 and not as the 100 expected
        // on opening.
        GameManager::Get().SetBgmVolume(1);
        Popup_Menu* menu = Open();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->txtBGM->text, "100");
        menu->sliderBGM->SetValue(0.999f);
        menu->sliderFX->SetValue(0.5f);
        // The percentage is cut, not rounded: 0.999 gives 99.9 and shows as 99, where rounding
        // would show 100.
        EXPECT_EQ(menu->txtBGM->text, "99");
        EXPECT_EQ(menu->txtFX->text, "50");
        EXPECT_FLOAT_EQ(GameManager::Get().bgmVolume(), 0.999f);
        EXPECT_FLOAT_EQ(GameManager::Get().fxVolume(), 0.5f);
        EXPECT_FALSE(engine::Preferences::Get().HasKey("VolumeBGM")) << "moving a slider stores nothing";
        switch (leave) {
            case Leave::OK: menu->OnOK(); break;
            case Leave::Cancel: menu->OnCancel(); break;
            case Leave::Exit: menu->OnExitGame(); break;
        }
        EXPECT_FLOAT_EQ(engine::Preferences::Get().GetFloat("VolumeBGM"), 0.999f);
        EXPECT_FLOAT_EQ(engine::Preferences::Get().GetFloat("VolumeFX"), 0.5f);
        // Leaving by OK or Cancel must not quit the game; the counter is then cleared because it
        // lives across the rounds.
        EXPECT_EQ(quits_, leave == Leave::Exit ? 1 : 0);
        quits_ = 0;
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }
    EXPECT_EQ(Popup_Menu::VolumeText(0), "0");
    EXPECT_EQ(Popup_Menu::VolumeText(1), "100");
}

TEST_F(MenuTest, TheAccountPanelOffersTheSignInsOfTheAccountAndThePhone) {
    struct Case {
        const char* name;
        int stored;
        PhoneOS os;
        bool facebook, google, apple;
        bool enabled;
    };
    // A guest can link Facebook on each system, plus Google on Android or Apple on iOS. An account
    // that is already linked shows only its own button, disabled, even where others would fit the
    // phone: a Google account on Android hides Facebook. With -1 stored, no button shows.
    const Case cases[] = {
        {"guest on this machine", LoginType::GUEST, PhoneOS::Neither, true, false, false, true},
        {"guest on Android", LoginType::GUEST, PhoneOS::Android, true, true, false, true},
        {"guest on iOS", LoginType::GUEST, PhoneOS::IOS, true, false, true, true},
        {"Facebook account on Android", LoginType::FACEBOOK, PhoneOS::Android, true, false, false, false},
        {"Google account on Android", LoginType::GOOGLE_PLAY, PhoneOS::Android, false, true, false, false},
        {"Apple account on iOS", LoginType::APPLE, PhoneOS::IOS, false, false, true, false},
        {"nothing stored", -1, PhoneOS::Android, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallServices(c.os);
        Popup_Menu* menu = Open(c.stored);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->panelLogin->ActiveSelf());
        EXPECT_TRUE(menu->panelGameSupport->ActiveSelf());
        EXPECT_FALSE(menu->panelLeaveRoom->ActiveSelf());
        const std::pair<const char*, bool> shown[] = {{"Facebook", c.facebook}, {"Google", c.google}, {"Apple", c.apple}};
        for (const auto& [name, visible] : shown) {
            engine::SceneObject& button = AccountButton(*menu, name);
            EXPECT_EQ(button.ActiveSelf(), visible) << name;
            // Hidden buttons are checked too, so the enabled state follows the account and not the
            // visibility.
            EXPECT_EQ(button.GetComponent<AnimatedButton>()->interactable(), c.enabled) << name;
            if (visible && !c.enabled) {
                EXPECT_EQ(Text(button, "Text"), LocalizerUtility::L("Popup_Menu_Logined"));
            }
        }
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }
}

TEST_F(MenuTest, ALinkedAccountIsStoredAndTwoQuickPressesSignInOnce) {
    InstallServices(PhoneOS::Neither);
    // The result keeps its default status, which the menu takes as a successful link.
    ConnectSocial::Result linked;
    Reply(Packet::Type::ConnectSocial, Packet::Type::ConnectSocialResult, std::move(linked));
    Popup_Menu* menu = Open();
    ASSERT_NE(menu, nullptr);
    menu->Login(LoginType::FACEBOOK);
    // The second call arrives while the first sign-in is still under way, so it must be dropped;
    // the count of sent requests below proves it.
    menu->Login(LoginType::FACEBOOK);
    ASSERT_TRUE(AfterRequests(Packet::Type::ConnectSocial, 1));
    const std::vector<ConnectSocial> sent = Sent<ConnectSocial>(Packet::Type::ConnectSocial);
    ASSERT_EQ(sent.size(), 1u);
    // The fake's user id 1234 gets the prefix FB_ before it is sent, and the stored id below
    // carries the same prefix.
    EXPECT_EQ(sent[0].snsID, "FB_1234");
    EXPECT_EQ(sent[0].snsName, "Kim");
    EXPECT_EQ(engine::Preferences::Get().GetInt(Key::LOGIN_TYPE), LoginType::FACEBOOK);
    EXPECT_EQ(engine::Preferences::Get().GetString(Key::SNS_ID), "FB_1234");
    EXPECT_EQ(AlertText(), LocalizerUtility::L("Popup_Menu_Social_Login_Success"));
    EXPECT_TRUE(menu->isLogining) << "a linked popup takes no further link";
    EXPECT_EQ(EventCount("Social_Auth_Connect_Success"), 1);
}

TEST_F(MenuTest, SwitchingToTheSocialAccountsOwnPlayerClearsTheStoreAndSignsInAgain) {
    InstallServices(PhoneOS::Neither);
    ConnectSocial::Result taken;
    // This status means that the social account already has a player, so the menu asks before it
    // changes anything.
    taken.status = StatusCode::ALREADY_CONNECTED_SNS_ID_F;
    Reply(Packet::Type::ConnectSocial, Packet::Type::ConnectSocialResult, std::move(taken));
    engine::Preferences& store = engine::Preferences::Get();
    // Two values of the guest are planted so that the test can see them disappear on the switch.
    store.SetString(Key::GUEST_SNS_ID, "guest-1");
    store.SetString(Key::LAST_CHANNEL, "3");
    Popup_Menu* menu = Open();
    ASSERT_NE(menu, nullptr);
    menu->Login(LoginType::FACEBOOK);
    ASSERT_TRUE(AfterRequests(Packet::Type::ConnectSocial, 1));
    EXPECT_EQ(AlertText(), LocalizerUtility::L("Popup_Login_Social_Already_Exist"));
    EXPECT_TRUE(store.HasKey(Key::GUEST_SNS_ID)) << "nothing changes before the answer";

    // Yes removes the guest's values and leaves the new account's type, id and name in the store.
    // An implementation has to clear first and write afterwards, or the new login would be lost
    // and the login scene would have nothing to sign in with.
    AnswerAlert(1);
    EXPECT_FALSE(store.HasKey(Key::GUEST_SNS_ID));
    EXPECT_FALSE(store.HasKey(Key::LAST_CHANNEL));
    EXPECT_EQ(store.GetInt(Key::LOGIN_TYPE), LoginType::FACEBOOK);
    EXPECT_EQ(store.GetString(Key::SNS_ID), "FB_1234");
    EXPECT_EQ(store.GetString(Key::SNS_NAME), "Kim");
    // There may be no current scene while one replaces the other, so null is tested before the
    // name.
    ASSERT_TRUE(FramesUntil([this] { return Current() != nullptr && Current()->Name() == "Scene_Login"; }));
    EXPECT_EQ(EventCount("Social_Auth_ReConnect_Success"), 1);
}

TEST_F(MenuTest, AFailedSignInOrRefusedLinkAllowsANewAttempt) {
    scripted::Social& facebook = InstallServices(PhoneOS::Neither);
    facebook.script.answer = scripted::SignInScript::Answer::Failure;
    // The surrounding blanks and the line break must be gone from the alert, while those between
    // the words stay.
    facebook.script.error = "  Cancelled by the player \n";
    Popup_Menu* menu = Open();
    ASSERT_NE(menu, nullptr);
    menu->Login(LoginType::FACEBOOK);
    // A failed sign-in sends no link request, so the flag is what the test can wait for.
    ASSERT_TRUE(FramesUntil([&] { return !menu->isLogining; }));
    EXPECT_EQ(AlertText(), "Cancelled by the player");
    EXPECT_FALSE(GameManager::Get().isLoading());
    EXPECT_EQ(EventCount("Auth_Fail"), 1);
    // Closes the first alert, so that the text read after the second attempt can only belong to
    // the new one.
    AnswerAlert(1);

    facebook.script.answer = scripted::SignInScript::Answer::Success;
    ConnectSocial::Result refused;
    refused.status = StatusCode::FAILED;
    refused.message = "Try later.";
    Reply(Packet::Type::ConnectSocial, Packet::Type::ConnectSocialResult, std::move(refused));
    menu->Login(LoginType::FACEBOOK);
    ASSERT_TRUE(AfterRequests(Packet::Type::ConnectSocial, 1));
    // Unlike after a successful link, the flag is released, so the player can press again.
    EXPECT_FALSE(menu->isLogining);
    EXPECT_EQ(AlertText(), "Try later.");
    EXPECT_EQ(engine::Preferences::Get().GetInt(Key::LOGIN_TYPE), LoginType::GUEST);
}

TEST_F(MenuTest, TheSupportMailCarriesTheComplementedIdAndIsOpenedAsItsOnlyMailtoLink) {
    // The id is written as its bitwise complement, -id - 1: 5 becomes -6 and 0 becomes -1. Zero
    // thus still gives a visible number.
    EXPECT_NE(Popup_Menu::MailBody(5).find("id = -6 / "), std::string::npos);
    EXPECT_NE(Popup_Menu::MailBody(0).find("id = -1 / "), std::string::npos);
    InstallServices(PhoneOS::Neither);
    Popup_Menu* menu = Open();
    ASSERT_NE(menu, nullptr);
    menu->OnEmail();
    ASSERT_EQ(opened_.size(), 1u);
    const std::string& url = opened_[0];
    // A search backwards from position 0 can match only at the start, so this tests the prefix
    // without scanning the whole link.
    EXPECT_EQ(url.rfind("mailto:" + LocalizerUtility::L("SupportEmail") + "?subject=", 0), 0u) << url;
    EXPECT_EQ(url.find('+'), std::string::npos) << "blanks go as %20";
    EXPECT_NE(url.find("%20"), std::string::npos);

    // Capturing starts before the refused call, so the log line it writes is the one examined. The
    // address may appear in it, but the text after the question mark may not.
    engine::LogCapture log;
    EXPECT_FALSE(PlatformManager::OpenURL("mailto:someone@example.com?body=deviceID%3Dsecret"));
    EXPECT_EQ(opened_.size(), 1u) << "no other mailto link opens";
    EXPECT_TRUE(log.Contains("mailto:someone@example.com"));
    EXPECT_FALSE(log.Contains("secret")) << "the query is not logged";
}

// The match's form: leaving is offered in play outside the co-operative
// modes, and asks first.
TEST_F(MenuTest, InAMatchOnlyTheVolumesAndForAVersusMatchLeavingAreOffered) {
    // Leaving a match is sent to this server and not to the world server of the fixture, so it
    // must be connected before the menu is used.
    loopback::LoopbackServer edge;
    EdgeClient::Get().Connect("127.0.0.1", edge.port());
    ASSERT_TRUE(FramesUntil([] { return EdgeClient::Get().connected(); }));
    struct Case {
        int mode;
        bool leavePanel;
    };
    const Case cases[] = {{RoomMode::PVP, true}, {RoomMode::FRIENDSHIP_PVP, true}, {RoomMode::TUTORIAL, true},
                          {RoomMode::COOPERATIVE, false}, {RoomMode::FRIENDSHIP_COOPERATIVE, false},
                          {RoomMode::TUTORIAL_COOPERATIVE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Join(c.mode, RoomState::PLAYING, MakePlayer(kMe, kMyDeck, kMyTeam, "me"), {});
        auto* menu = GameManager::Get().ShowPopup<Popup_Menu>();
        ASSERT_NE(menu, nullptr);
        // The popup opens in its ordinary form; this call switches it to the match form, using the
        // mode of the room joined just before.
        menu->InitializeInRoom();
        Frame();
        EXPECT_EQ(menu->panelLeaveRoom->ActiveSelf(), c.leavePanel);
        EXPECT_FALSE(menu->panelLogin->ActiveSelf());
        EXPECT_FALSE(menu->panelGameSupport->ActiveSelf());
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }

    // The same menu is tried in two room states. In FINAL_READY the press does nothing and the
    // menu stays open; once the state is PLAYING it hides and the question appears.
    Room& room = Join(RoomMode::PVP, RoomState::FINAL_READY, MakePlayer(kMe, kMyDeck, kMyTeam, "me"), {});
    auto* menu = GameManager::Get().ShowPopup<Popup_Menu>();
    ASSERT_NE(menu, nullptr);
    menu->InitializeInRoom();
    Frame();
    menu->OnLeaveRoom();
    EXPECT_FALSE(menu->IsHidden()) << "a room not in play is not left";
    // The reference is to the joined room itself, so the open menu sees the new state without
    // joining again.
    room.state = RoomState::PLAYING;
    menu->OnLeaveRoom();
    EXPECT_TRUE(menu->IsHidden());
    EXPECT_EQ(AlertText(), LocalizerUtility::L("Alert_LeaveRoom"));
    AnswerAlert(1);
    // The packet crosses a real connection to another thread, so the test waits for it, for five
    // seconds at most.
    EXPECT_EQ(edge.WaitForPackets(Packet::Type::LeaveRoom, 1, std::chrono::seconds(5)).size(), 1u);
}

}  // namespace
}  // namespace menus_testing

namespace menus_testing {
namespace {

TEST_F(MenuTest, TheLobbyMenuShowsTheMailDotAndClosesOnAPressOutsideIt) {
    // Both values of the badge are tried: 1 shows the dot, 0 hides it.
    for (const int param1 : {0, 1}) {
        SCOPED_TRACE(param1);
        TItem badge = Item(ItemIDs::BADGE_MAILS);
        badge.id = 99;
        badge.param1 = param1;
        // Signs in again over the constructor's sign-in, this time with the badge among the items,
        // before the menu opens and reads it.
        SignIn(ItemList(std::move(badge)));
        // Closing may destroy it within the frame: it is held by a handle.
        const engine::Handle<Popup_MainMenu> menu(GameManager::Get().ShowPopup<Popup_MainMenu>());
        ASSERT_TRUE(menu);
        Frame();
        EXPECT_EQ(menu->imgMailboxNew->ActiveSelf(), param1 == 1);

        engine::Input& input = engine::Input::Get();
        // Corners 0 and 2 lie opposite each other, so the mean of their y values is the middle of
        // the panel's height.
        const std::array<engine::Vec2, 4> corners = menu->contents->Transform().WorldCorners();
        // On the menu's panel beside its buttons.
        const engine::Vec2 inside{corners[0].x + 8, (corners[0].y + corners[2].y) * 0.5f};
        // Press and release get a frame each, so that the input is handled as two separate steps.
        input.PointerDown(inside);
        Frame();
        input.PointerUp(inside);
        Frame();
        EXPECT_FALSE(menu->IsHidden()) << "a press on the menu keeps it";
        input.PointerDown({5, 5});
        Frame();
        input.PointerUp({5, 5});
        // No frame runs between the release and this check. The handle is tested first because a
        // destroyed popup can't be asked whether it is hidden.
        EXPECT_TRUE(!menu || menu->IsHidden());
        Frame();
    }
}

TEST_F(MenuTest, OnlyAWebPageIsOpenedAsTheCommunityLink) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme is compared without regard to case and must be http or https. A link also fails
    // when the host is empty, as with three slashes, or when it contains a blank.
    const Case cases[] = {{"https://example.com/community", true}, {"http://example.com", true},
                          {"HTTPS://example.com", true},           {"market://details?id=game", false},
                          {"mailto:a@example.com", false},         {"javascript:alert(1)", false},
                          {"https:///nohost", false},               {"https://exa mple.com", false}};
    for (const Case& c : cases) EXPECT_EQ(PlatformManager::IsWebURL(c.url), c.web) << c.url;
}

}  // namespace
}  // namespace menus_testing
