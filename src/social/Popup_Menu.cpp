/*
 * Applies the volume sliders to the game as they move and links a guest account to a social
 * sign-in. A link runs from Login through the platform's sign-in service to a ConnectSocial
 * request, and HandleConnected then stores the account, offers to switch to the existing one, or
 * reports the failure. The isLogining flag keeps a second link from starting while one is under
 * way. Service and network answers arrive later, so their callbacks hold a handle to the popup and
 * do nothing once it is gone. OnCreate lays out the lobby form, and InitializeInRoom then changes
 * it for a match.
 */
#include "social/Popup_Menu.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/Constants.h"
#include "app/core/CurrentBundleVersion.h"
#include "app/core/LoginType.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityText.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/Preferences.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Slider.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "platform/PlatformManager.h"
#include "platform/PlatformServices.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"

namespace {

using Key = Constants::Key;
using PopupParts::SetShown;

// How HandleConnected has a refused link shown when no branch of its own covers the status.
constexpr StatusDisplay kAlertDisplay{.showAnotherAlert = true, .showCenterLabel = false, .verbose = true};

// Returns null for a type without a service here, such as a guest, and for a service that isn't
// set up. PlatformServices keeps ownership, so callers ask again in later callbacks instead of
// holding the pointer.
SignInService* ServiceOf(int loginType) {
    PlatformServices& services = PlatformServices::Get();
    switch (loginType) {
        case LoginType::GOOGLE_PLAY: return services.googlePlay.get();
        case LoginType::FACEBOOK: return services.facebook.get();
        case LoginType::APPLE: return services.apple.get();
        default: return nullptr;
    }
}

std::string TypeText(int loginType) { return std::to_string(loginType); }

void Report(std::string_view name, const PlatformManager::Parameters& values) {
    PlatformManager::Get().LogEvent(name, values);
}

// One social sign-in. The name does double duty: it finds the button's child object in the panel,
// and with "Login" before it forms the action, so "Facebook" answers to "LoginFacebook". Renaming
// one means renaming the other in the template.
struct AccountButton {
    const char* name;
    int loginType;
    const char* guestTextKey;
};
constexpr AccountButton kAccountButtons[]{
    {"Facebook", LoginType::FACEBOOK, "Scene_Login_Facebook"},
    {"Google", LoginType::GOOGLE_PLAY, "Scene_Login_GooglePlay"},
    {"Apple", LoginType::APPLE, "Scene_Login_Apple"},
};

// A guest sees every service the device offers: Facebook and Google on Android, Facebook and Apple
// on iOS. A linked account sees only its own, and one linked with Google sees no button on iOS,
// since the Google button needs Android.
bool AccountButtonShown(int loginType, int stored) {
    const bool guest = stored == LoginType::GUEST;
    const PhoneOS os = PlatformServices::Get().os;
    switch (loginType) {
        case LoginType::FACEBOOK: return guest || stored == LoginType::FACEBOOK;
        case LoginType::GOOGLE_PLAY: return os == PhoneOS::Android && (guest || stored == LoginType::GOOGLE_PLAY);
        case LoginType::APPLE: return os == PhoneOS::IOS && (guest || stored == LoginType::APPLE);
        default: return false;
    }
}

}  // namespace

// --- Creation ----------------------------------------------------------------------

void Popup_Menu::OnCreate() {
    UIPopup::OnCreate();
    SetShown(panelLeaveRoom, false);
    SetShown(panelGameSupport, true);
    const GameManager& hub = GameManager::Get();
    // The sliders take the current volumes without notifying, and before the listeners are
    // connected, so opening the popup doesn't count as the player moving them.
    if (engine::Slider* bgm = sliderBGM.Get()) bgm->SetValueWithoutNotify(hub.bgmVolume());
    if (engine::Slider* fx = sliderFX.Get()) fx->SetValueWithoutNotify(hub.fxVolume());
    const engine::Handle<Popup_Menu> self(this);
    for (const engine::Handle<engine::Slider>& slider : {sliderBGM, sliderFX}) {
        if (!slider) continue;
        slider->onValueChanged.Connect(
            [self](float) {
                // The slider's own value is ignored; OnSliderUpdated reads both sliders each time.
                if (self) self->OnSliderUpdated();
            },
            self);
    }
    // Must come after the sliders are filled. From here OnSliderUpdated acts, and the call below
    // draws the two volume texts for the first time.
    _initialized = true;
    SetUpAccountPanel();
    OnSliderUpdated();
}

void Popup_Menu::SetUpAccountPanel() {
    engine::SceneObject* panel = panelLogin.Get();
    if (panel == nullptr) return;
    const int stored = engine::Preferences::Get().GetInt(Key::LOGIN_TYPE, -1);
    const bool guest = stored == LoginType::GUEST;
    panel->SetActive(true);
    // A guest's panel takes twice the share of spare height.
    if (auto* layout = panel->GetComponent<engine::LayoutElement>()) layout->flexibleHeight = guest ? 2.0f : 1.0f;
    // The buttons' parent is found by position, as the panel's second child, so reordering the
    // children in the template would break this. A panel with fewer children is left as it is.
    if (panel->Children().size() < 2) return;
    engine::SceneObject& buttons = *panel->Children()[1];
    for (const AccountButton& entry : kAccountButtons) {
        engine::SceneObject* button = Utility::Get(buttons, entry.name);
        if (button == nullptr) continue;
        button->SetActive(AccountButtonShown(entry.loginType, stored));
        // Only a guest can press these. For a linked account the one button left serves as a label
        // saying it is signed in.
        if (auto* animated = button->GetComponent<AnimatedButton>()) animated->SetInteractable(guest);
        PopupParts::SetText(Utility::Get<engine::Label>(*button, "Text"),
                            LocalizerUtility::L(guest ? entry.guestTextKey : "Popup_Menu_Logined"));
    }
}

// Run this after OnCreate, which shows the support panel and may show the account panel; both are
// hidden again here. Without a room there is nothing to leave, so that panel stays hidden too.
void Popup_Menu::InitializeInRoom() {
    const Room* room = Room::Get();
    SetShown(panelLeaveRoom, room != nullptr && !RoomMode::isCooperative(room->mode));
    SetShown(panelLogin, false);
    SetShown(panelGameSupport, false);
}

// --- Volumes ------------------------------------------------------------------------

std::string Popup_Menu::VolumeText(float volume) {
    // A volume of 0.756 gives 75.6 and shows as "75".
    return std::to_string(static_cast<int>(std::trunc(volume * 100.0f)));
}

void Popup_Menu::OnSliderUpdated() {
    // Until OnCreate has filled the sliders they hold the template's values, which would otherwise
    // overwrite the player's volumes.
    if (!_initialized) return;
    GameManager& hub = GameManager::Get();
    if (const engine::Slider* bgm = sliderBGM.Get()) hub.SetBgmVolume(bgm->Value());
    if (const engine::Slider* fx = sliderFX.Get()) hub.SetFxVolume(fx->Value());
    // The texts read the volumes back from the game manager, so they show what it holds, even
    // where a slider is missing.
    PopupParts::SetText(txtBGM, VolumeText(hub.bgmVolume()));
    PopupParts::SetText(txtFX, VolumeText(hub.fxVolume()));
}

void Popup_Menu::OnOK() {
    // Slider moves change only the running game; this call stores them, and OnCancel does the
    // same. Cancelling therefore keeps the new volumes and does not restore the old ones.
    GameManager::Get().SaveOptions();
    UIPopup::OnOK();
}

void Popup_Menu::OnCancel() {
    GameManager::Get().SaveOptions();
    UIPopup::OnCancel();
}

// --- Match and support -------------------------------------------------------------

void Popup_Menu::OnLeaveRoom() {
    const Room* room = Room::Get();
    // Leaving is offered only while the match is being played; in other room states the press does
    // nothing, not even a click sound.
    if (room == nullptr || room->state != RoomState::PLAYING) return;
    PlayClick();
    Hide();
    // The popup is already hidden when the answer comes, so the callback captures nothing of it
    // and asks for the room afresh.
    GameManager::Get().ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("Alert_LeaveRoom"), [](int answer) {
        // The room may have ended while the question was open.
        if (answer != 1) return;
        if (Room* joined = Room::Get()) joined->LeaveRoom();
    });
}

void Popup_Menu::OnExitGame() {
    // Quitting skips OnOK and OnCancel, so the volumes are saved here.
    GameManager::Get().SaveOptions();
    PlatformManager::Quit();
}

std::string Popup_Menu::MailBody(std::int64_t playerID) {
    std::string body = LocalizerUtility::L("EmailBody");
    body += "\n\n------\n";
    body += "device = " + PlatformManager::GetDeviceModel();
    body += " / deviceOS = " + PlatformManager::GetOperatingSystem();
    body += " / deviceID = " + PlatformManager::GetDeviceID();
    body += " / ";
    // The id is written as its bitwise complement: player 5 appears as -6. Complementing it again
    // gives the real id, so whoever reads the mail must do that. OnEmail passes 0 when there is no
    // player, which appears as -1.
    body += Utility::SFormat("id = {0} / ", ~playerID);
    body += "Kelvaro " + std::string(CurrentBundleVersion::version);
    return body;
}

void Popup_Menu::OnEmail() {
    const MyPlayer* player = MyPlayer::Get();
    // Only this mail is opened as a mailto link: OpenMail checks the address
    // and encodes the subject and body.
    PlatformManager::OpenMail(LocalizerUtility::L("SupportEmail"), LocalizerUtility::L("EmailSubject"),
                              MailBody(player != nullptr ? player->id() : 0));
}

// --- Account link -------------------------------------------------------------------

void Popup_Menu::Login(int loginType) {
    // Checked before anything else, so repeated presses can't start a second sign-in or show the
    // loading cover again.
    if (isLogining) return;
    SignInService* service = ServiceOf(loginType);
    if (service == nullptr) return;
    // Set before the sign-in starts, because a service that already has a user goes on to the link
    // request within this same call.
    isLogining = true;
    ShowLoading();
    SignInWithService(loginType);
}

void Popup_Menu::SignInWithService(int loginType) {
    // Relies on Login having found the service; don't call this directly with a type that may have
    // none.
    SignInService& service = *ServiceOf(loginType);
    const engine::Handle<Popup_Menu> self(this);
    // The shared next step, whether the user was signed in already or has just signed in. It looks
    // the service up again, as time may have passed.
    const auto continueSignedIn = [self, loginType] {
        if (!self) return;
        SignInService* signedIn = ServiceOf(loginType);
        // A sign-in that yields no user id counts as a failure, since the id is what the account
        // is linked by.
        if (signedIn == nullptr || signedIn->UserID().empty()) {
            self->LinkFailed(loginType, "");
            return;
        }
        switch (loginType) {
            // The prefix keeps equal ids from different services apart: Facebook user 12 becomes
            // "FB_12", Google user 12 "GOOGLE_12". They are sent to the server and stored on the
            // device, so changing a prefix would cut off accounts already linked. Apple links
            // without a name.
            case LoginType::APPLE: self->LinkSignedIn(loginType, "APPLE2_" + signedIn->UserID(), ""); break;
            case LoginType::FACEBOOK: self->LinkSignedIn(loginType, "FB_" + signedIn->UserID(), signedIn->UserName()); break;
            default: self->LinkSignedIn(loginType, "GOOGLE_" + signedIn->UserID(), signedIn->UserName()); break;
        }
    };
    // Apple is asked every time; the others go on with a user already signed in.
    if (loginType != LoginType::APPLE && service.IsSignedIn()) {
        continueSignedIn();
        return;
    }
    service.SignIn([self, loginType, continueSignedIn](const SignInService::Answer& answer) {
        if (!self) return;
        if (!answer.succeeded) {
            // Only Facebook's error text is shown; the others fail with the stock text.
            self->LinkFailed(loginType, loginType == LoginType::FACEBOOK ? std::string(Utility::Trim(answer.error)) : "");
            return;
        }
        continueSignedIn();
    });
}

// Ends a link that failed before the server was asked. An empty text shows the stock message,
// while the event still reports the text as given. Clearing the flag lets the player try again.
void Popup_Menu::LinkFailed(int loginType, const std::string& text) {
    Report("Auth_Fail", {{"Login_Type", TypeText(loginType)}, {"Error", text}});
    GameManager::Get().ShowAlert(Popup_Alert::Type::OK,
                                 text.empty() ? LocalizerUtility::L("Popup_Menu_Social_Login_Fail") : text);
    isLogining = false;
    HideLoading();
}

void Popup_Menu::LinkSignedIn(int loginType, const std::string& snsID, const std::string& snsName) {
    // Reports only that the service signed the user in. Whether the link itself worked is reported
    // separately, once the server has answered.
    Report("Social_Auth_Success", {{"Login_Type", TypeText(loginType)}});
    ConnectSocial request;
    request.snsID = snsID;
    request.snsName = snsName;
    const engine::Handle<Popup_Menu> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::ConnectSocial, request,
        [self, loginType, snsID, snsName](const Client::PacketPtr& reply) {
            // If the popup has gone, the answer is dropped and the account is not stored on the
            // device.
            if (!self) return;
            const std::optional<ConnectSocial::Result> result = Body<ConnectSocial::Result>(reply, "Popup_Menu");
            if (!result) {
                // No answer: nothing changed, and the player may try again.
                self->isLogining = false;
                self->HideLoading();
                return;
            }
            self->HandleConnected(loginType, snsID, snsName, result->status, result->message);
        },
        true);
}

// Static, because the account switch calls it from an alert's answer, when this popup may no
// longer exist. Save writes the three values out at once.
void Popup_Menu::StoreAccount(int loginType, const std::string& snsID, const std::string& snsName) {
    engine::Preferences& store = engine::Preferences::Get();
    store.SetInt(Key::LOGIN_TYPE, loginType);
    store.SetString(Key::SNS_ID, snsID);
    store.SetString(Key::SNS_NAME, snsName);
    store.Save();
}

void Popup_Menu::HandleConnected(int loginType, const std::string& snsID, const std::string& snsName, int status,
                                 const std::string& message) {
    GameManager& hub = GameManager::Get();
    // Zero and above mean the link was made. Only then is the account stored, so a refused link
    // leaves the saved sign-in as it was.
    if (status >= 0) {
        Report("Social_Auth_Connect_Success", {{"Login_Type", TypeText(loginType)}});
        StoreAccount(loginType, snsID, snsName);
        HideLoading();
        hub.ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("Popup_Menu_Social_Login_Success"));
        return;
    }
    // The social account belongs to another game account, so the player is asked before this
    // device switches to it.
    if (status == StatusCode::ALREADY_CONNECTED_SNS_ID_F) {
        HideLoading();
        hub.ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("Popup_Login_Social_Already_Exist"),
                      [loginType, snsID, snsName](int answer) {
                          // Any answer but yes leaves the preferences untouched.
                          if (answer != 1) return;
                          Report("Social_Auth_ReConnect_Success", {{"Login_Type", TypeText(loginType)}});
                          // The other account starts clean on this device: the
                          // guest's id and every marker of this one go.
                          engine::Preferences::Get().DeleteAll();
                          // Must follow the clearing, which would otherwise wipe the new account
                          // too. The login scene loaded next then finds these values stored.
                          StoreAccount(loginType, snsID, snsName);
                          GameManager& game = GameManager::Get();
                          game.ShowLoading();
                          game.GoScene("Scene_Login", true);
                      });
        return;
    }
    // Any other refusal: the flag is cleared so the player may try again, and the common status
    // handling shows the message.
    isLogining = false;
    Report("Social_Auth_Success_Fail", {{"Error", message}});
    HideLoading();
    hub.HandleCommonStatus(status, message, kAlertDisplay);
}

// --- Template --------------------------------------------------------------------

bool Popup_Menu::InvokeAction(std::string_view action) {
    using Handler = void (Popup_Menu::*)();
    static constexpr std::pair<std::string_view, Handler> kActions[]{
        {"OnLeaveRoom", &Popup_Menu::OnLeaveRoom},
        {"OnEmail", &Popup_Menu::OnEmail},
        {"OnExitGame", &Popup_Menu::OnExitGame},
    };
    for (const auto& [name, handler] : kActions) {
        if (name == action) {
            (this->*handler)();
            return true;
        }
    }
    // The sign-in actions come from the account table, so a service added there gets its action
    // without a new entry above. It still needs a case in ServiceOf, or Login returns at once.
    for (const AccountButton& entry : kAccountButtons) {
        if (action == std::string("Login") + entry.name) {
            Login(entry.loginType);
            return true;
        }
    }
    // What neither table knows goes to the base popup.
    return UIPopup::InvokeAction(action);
}

// The names tie the template's fields to these members, so each must match the template's
// spelling.
void Popup_Menu::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("sliderBGM", sliderBGM);
    fields.Field("sliderFX", sliderFX);
    fields.Field("txtBGM", txtBGM);
    fields.Field("txtFX", txtFX);
    fields.Field("panelLeaveRoom", panelLeaveRoom);
    fields.Field("panelGameSupport", panelGameSupport);
    fields.Field("panelLogin", panelLogin);
    fields.Field("btOK", btOK);
}
