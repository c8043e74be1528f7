/*
 * Takes the player from start-up to the lobby: it downloads and loads the game data, signs in,
 * connects to the world server, gets the edge server's answer and fades out over the lobby. Each
 * stage starts the next from a callback, a routine or a socket event, so no call here blocks until
 * the end. The flag _logining makes Login ignore presses while a stage is running, and the stored
 * login type and social id carry the sign-in from one pass of the scene to the next. Failed
 * downloads, sign-ins and connections lead back to loading this scene again.
 */
#include "screens/Scene_Login.h"

#include <algorithm>
#include <exception>

#include "app/GameManager.h"
#include "app/SceneLoader.h"
#include "app/core/Config.h"
#include "app/core/Constants.h"
#include "app/core/CurrentBundleVersion.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityNumber.h"
#include "app/core/UtilityRoutines.h"
#include "app/core/UtilityVersion.h"
#include "data/BadWordFilter.h"
#include "data/Localizer.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "platform/AnalyticsEvents.h"
#include "platform/PlatformManager.h"
#include "platform/PlatformServices.h"
#include "platform/PurchaseManager.h"
#include "screens/LoginPatcher.h"
#include "state/NewCardList.h"

namespace {

using Key = Constants::Key;

engine::Preferences& Prefs() { return engine::Preferences::Get(); }

// Goes by the active scene's name rather than by this object's existence, because the hand-over
// keeps the object alive after the lobby has become the active scene.
bool LoginSceneIsLoaded() { return engine::Scenes::Get().ActiveName() == Scene_Login::kSceneName; }

}  // namespace

// A handle may resolve to nothing, so the code below tests the result of Get() before it touches a
// widget.
void Scene_Login::DescribeFields(engine::Fields& fields) {
    Scene_Base::DescribeFields(fields);
    fields.Field("txtDetails", txtDetails);
    fields.Field("btRetry", btRetry);
    fields.Field("panelLoginAndroid", panelLoginAndroid);
    fields.Field("panelLoginIOS", panelLoginIOS);
    fields.Field("btLoginGuest", btLoginGuest);
    fields.Field("imgLoading", imgLoading);
}

// --- Creation and patching --------------------------------------------------------

void Scene_Login::OnCreate() {
    Scene_Base::OnCreate();
    // ConnectNow later reads Config::fixHost, so the configuration has to be set up before the
    // sign-in begins.
    Config::Init();
    GameManager::Get().ReloadOptions();
    if (engine::Button* retry = btRetry.Get()) {
        // Hidden until WaitAndLogin shows it, since OnRetry does not look at _logining and would
        // reload the scene in the middle of patching.
        retry->Owner().SetActive(false);
        retry->onClick.SetListener([this] { OnRetry(); });
    }
    if (engine::Button* guest = btLoginGuest.Get()) guest->onClick.SetListener([this] { LoginAsGuest(); });
    // The sign-in buttons of the panels, by name; the panels stay hidden while
    // the road signs in by itself, but a layout may show them.
    const struct {
        engine::Handle<engine::SceneObject>& panel;
        const char* button;
        int type;
    } buttons[] = {{panelLoginAndroid, "GooglePlay", LoginType::GOOGLE_PLAY},
                   {panelLoginAndroid, "Facebook", LoginType::FACEBOOK},
                   {panelLoginIOS, "GameCenter", LoginType::GAME_CENTER},
                   {panelLoginIOS, "Apple", LoginType::APPLE}};
    // A missing panel, a missing child or a child without a button ends as a null pointer and is
    // skipped, so a layout may leave out some of the sign-in buttons.
    for (const auto& entry : buttons) {
        engine::SceneObject* panel = entry.panel.Get();
        engine::SceneObject* found = panel ? panel->Search(entry.button) : nullptr;
        engine::Button* button = found ? found->GetComponent<engine::Button>() : nullptr;
        // The type is copied into the listener because the table is local to this method and is
        // gone by the time a button is pressed.
        if (button) button->onClick.SetListener([this, type = entry.type] { Login(type); });
    }
    ShowPanelLogin(false);
    // This also runs when the scene is loaded again after a failure, so connections left from the
    // earlier pass are closed before ConnectNow opens a new one.
    WorldClient::Get().CloseSilently();
    EdgeClient::Get().CloseSilently();
    GameManager::Get().PlayMusic("bgm");
}

void Scene_Login::OnStart() {
    Scene_Base::OnStart();
    PlatformManager::Get();
    StartPatch();
    PlatformManager::ShowAD(false);
    PlatformManager::Get().LogScreen(kSceneName);
}

// Runs two asynchronous steps in a row, fetching the patch status and then downloading. The result
// of the first is ignored: the download starts either way, and its own result decides how
// OnDownloaded goes on.
void Scene_Login::StartPatch() {
    _logining = true;
    SetStatus("DOWNLOADING...");
    SetProgress(0);
    // The callbacks can arrive after this object has been destroyed. The handle then tests false,
    // where a captured this would dangle.
    const engine::Handle<Scene_Login> self(this);
    LoginPatcher::Get().FetchStatus([self](bool) {
        if (!self) return;
        LoginPatcher::Get().DownloadAll(
            [self](float progress) {
                if (!self) return;
                // The cast drops the fraction: a progress of 0.427 gives 42.7 and shows as 42%.
                self->SetStatus("DOWNLOADING... " + std::to_string(static_cast<int>(progress * 100)) + "%");
                self->SetProgress(progress);
            },
            [self](bool success) {
                if (self) self->OnDownloaded(success);
            });
    });
}

void Scene_Login::OnDownloaded(bool success) {
    // Cleared first so that the failure path leaves the flag down; the success path raises it
    // again for the loading step.
    _logining = false;
    if (!success) {
        ShowPatchFailed();
        return;
    }
    _logining = true;
    SetStatus("LOADING...");
    const engine::Handle<Scene_Login> self(this);
    LoginPatcher::Get().LoadAll([self](bool loaded) {
        if (self) self->OnLoaded(loaded);
    });
}

// The flag success is narrowed on the way: it starts as the result of loading the packs and turns
// false if the data in them cannot be read. The analytics event and the alert below therefore
// treat both failures alike.
void Scene_Login::OnLoaded(bool success) {
    _logining = false;
    if (success) {
        try {
            Localizer::Get().Initialize(true);
            BadWordFilter::Init();
            ResourceManager::Get().Reload();
        } catch (const std::exception& error) {
            // Packs that load but whose data does not read are as bad as none.
            engine::Log::Error(std::string("Scene_Login: game data does not load: ") + error.what());
            success = false;
        }
    }
    // Logged after the data has been read, so that "1" means downloaded, loaded and readable, not
    // just downloaded.
    PlatformManager::Get().LogEvent(AnalyticsEvents::kDownloadAssets,
                                    {{std::string(AnalyticsEvents::kSuccess), success ? "1" : "0"}});
    if (!success) {
        ShowPatchFailed();
        return;
    }
    PurchaseManager::Init(false);
    SetProgress(1);
    StartRoutine(WaitAndLogin());
}

// The callback goes through GameManager and captures nothing, so it does not depend on this object
// still existing when the player answers.
void Scene_Login::ShowPatchFailed() {
    GameManager::Get().ShowAlert(Popup_Alert::Type::OK, std::string(kPatchFailedText), [](int) {
        GameManager::Get().GoScene(std::string(kSceneName), true);
    });
}

// Starts the automatic sign-in once patching is done. The wait for the end of the frame lets the
// current frame finish before the retry button appears and Login runs.
engine::Routine Scene_Login::WaitAndLogin() {
    co_await engine::WaitForEndOfFrame{};
    if (engine::Button* retry = btRetry.Get()) retry->Owner().SetActive(true);
    // A missing type reads as -1, the same value OnRetry writes. Both fall back to the guest
    // login, so after a failed social sign-in the next pass continues as guest.
    const int saved = Prefs().GetInt(Key::LOGIN_TYPE, -1);
    Login(saved < 0 ? LoginType::GUEST : saved);
}

void Scene_Login::SetStatus(const std::string& text) {
    if (engine::Label* label = txtDetails.Get()) label->text = text;
}

void Scene_Login::SetProgress(float progress) {
    if (engine::Image* bar = imgLoading.Get()) bar->SetFillAmount(progress);
}

void Scene_Login::ShowPanelLogin(bool visible) {
    if (engine::SceneObject* ios = panelLoginIOS.Get()) ios->SetActive(false);
    if (engine::SceneObject* android = panelLoginAndroid.Get()) android->SetActive(visible);
    if (engine::Button* guest = btLoginGuest.Get()) guest->Owner().SetActive(visible);
}

// --- Signing in ---------------------------------------------------------------------

void Scene_Login::LoginAsGuest() {
    const engine::Handle<Scene_Login> self(this);
    GameManager::Get().ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("AlertLoginAsGuest"), [self](int answer) {
        // Answer 1 is the consent; another answer leaves the scene as it was.
        if (self && answer == 1) self->Login(LoginType::GUEST);
    });
}

// Reuses the stored social id when the type is unchanged, else starts the sign-in of the chosen
// type. Services answer later through callbacks, while a guest goes straight on to ConnectNow.
void Scene_Login::Login(int loginType) {
    PlayClick();
    if (_logining) return;
    engine::Preferences& prefs = Prefs();
    const int saved = prefs.GetInt(Key::LOGIN_TYPE, -1);
    // An id belongs to the service that issued it. Changing the type drops it, so that a Facebook
    // id, for instance, is not sent after a switch to Google Play.
    if (saved != loginType) {
        prefs.DeleteKey(Key::SNS_ID);
    } else if (!prefs.GetString(Key::SNS_ID).empty()) {
        // Must be set on this short path too, because OnLoginResult and LogAuth read _loginType.
        _loginType = loginType;
        ConnectNow();
        return;
    }
    _loginType = loginType;
    SetStatus("SIGNING...");
    ShowPanelLogin(false);
    PlatformServices& services = PlatformServices::Get();
    switch (loginType) {
        case LoginType::GOOGLE_PLAY:
            // The prefix keeps ids of different services apart: user "123" becomes "GOOGLE_123"
            // here and "FB_123" for Facebook.
            LoginWithService({*services.googlePlay, "GOOGLE_", 7.0f, "GOOGLE PLAY LOGIN ERROR"});
            break;
        case LoginType::FACEBOOK:
            LoginWithService({*services.facebook, "FB_", 0.0f, nullptr});
            break;
        case LoginType::GAME_CENTER:
            LoginWithService({*services.gameCenter, "APPLE_", 10.0f, "GAME CENTER LOGIN ERROR"});
            break;
        case LoginType::GUEST:
            // If the type has just changed, SNS_ID was deleted above, and the copy under
            // GUEST_SNS_ID restores the earlier guest. With neither id stored, the server's reply
            // supplies one in OnLoginResult.
            prefs.SetInt(Key::LOGIN_TYPE, LoginType::GUEST);
            // The guest account survives a retry or a failed social sign-in:
            // without a social id the server resumes the guest it issued.
            if (prefs.GetString(Key::SNS_ID).empty()) {
                const std::string guest = prefs.GetString(Key::GUEST_SNS_ID);
                if (!guest.empty()) prefs.SetString(Key::SNS_ID, guest);
            }
            prefs.Save();
            ConnectNow();
            break;
        case LoginType::APPLE:
            LoginWithApple();
            break;
        default:
            break;
    }
}

void Scene_Login::LoginWithService(const Service& service) {
    // A session that is still open needs no dialog, so its user id is taken at once.
    if (service.service.IsSignedIn()) {
        Prefs().SetInt(Key::LOGIN_TYPE, _loginType);
        SignedInAlready(service.prefix + service.service.UserID());
        return;
    }
    _logining = true;
    // Facebook passes a timeout of 0 and a null text. This test also keeps the null pointer from
    // reaching the std::string constructor below.
    if (service.timeout > 0) {
        Utility::Run(
            *this,
            [this, text = std::string(service.timeoutText)] {
                // The timer only changes the status line, and not once the world server is
                // connected. The sign-in itself is not cancelled, and a later answer is still
                // handled.
                if (!WorldClient::Get().connected()) SetStatus(text);
            },
            service.timeout);
    }
    const engine::Handle<Scene_Login> self(this);
    // The description is captured by value because the parameter refers to a temporary made in
    // Login, which no longer exists when the answer comes.
    service.service.SignIn([self, service](const SignInService::Answer& answer) {
        if (self) self->OnServiceAnswer(service, answer.succeeded, answer.error);
    });
}

// Failure goes to OnRetry, which reloads the scene; success stores type and id before ConnectNow.
// Facebook is judged by its own signals, the other services by the succeeded flag.
void Scene_Login::OnServiceAnswer(const Service& service, bool succeeded, const std::string& error) {
    _logining = false;
    if (_loginType == LoginType::FACEBOOK) {
        // Facebook tells its outcome by its logged-in user and an error text.
        if (!service.service.IsSignedIn()) {
            LogAuth(false);
            OnRetry();
        } else if (!error.empty()) {
            ShowErrorAndReload(error);
        } else {
            Prefs().SetInt(Key::LOGIN_TYPE, _loginType);
            SaveSignIn(service.prefix + service.service.UserID());
            LogAuth(true);
            ConnectNow();
        }
        return;
    }
    if (!succeeded) {
        LogAuth(false);
        OnRetry();
        return;
    }
    // An answer that comes when the world server is already connected is dropped, so it cannot
    // replace the stored id of the running session.
    if (WorldClient::Get().connected()) return;
    Prefs().SetInt(Key::LOGIN_TYPE, _loginType);
    SaveSignIn(service.prefix + service.service.UserID());
    LogAuth(true);
    ConnectNow();
}

void Scene_Login::LoginWithApple() {
    SignInService& apple = *PlatformServices::Get().apple;
    _logining = true;
    if (GameManager::Get().GetSNSID().starts_with("APPLE2_")) {
        ConnectNow();
        return;
    }
    const engine::Handle<Scene_Login> self(this);
    apple.SignIn([self](const SignInService::Answer& answer) {
        if (!self) return;
        self->_logining = false;
        const std::string userID = PlatformServices::Get().apple->UserID();
        // The order matters: an error text is shown to the player before the reload, while a
        // sign-in that ends without a text or without a user id goes to the retry silently.
        if (!answer.error.empty()) {
            self->LogAuth(false);
            self->ShowErrorAndReload(answer.error);
        } else if (!answer.succeeded || userID.empty()) {
            self->LogAuth(false);
            self->OnRetry();
        } else {
            Prefs().SetInt(Key::LOGIN_TYPE, LoginType::APPLE);
            self->SaveSignIn("APPLE2_" + userID);
            self->LogAuth(true);
            self->ConnectNow();
        }
    });
}

void Scene_Login::SignedInAlready(const std::string& snsID) {
    SaveSignIn(snsID);
    LogAuth(true);
    ConnectNow();
}

// Callers write LOGIN_TYPE just before this call, so the one Save stores the type and its id
// together.
void Scene_Login::SaveSignIn(const std::string& snsID) {
    Prefs().SetString(Key::SNS_ID, snsID);
    Prefs().Save();
}

// Reports _loginType, which Login sets before a service is asked.
void Scene_Login::LogAuth(bool success) {
    PlatformManager::Get().LogEvent(success ? AnalyticsEvents::kAuthSuccess : AnalyticsEvents::kAuthFail,
                                    {{"Login_Type", std::to_string(_loginType)}});
}

// Forgets the chosen sign-in and starts the scene over. Writing -1 makes the next pass log in as
// guest; the stored guest id is left alone, so that account comes back.
void Scene_Login::OnRetry() {
    _logining = false;
    PlatformServices& services = PlatformServices::Get();
    // A service that refuses to sign out changes nothing here.
    services.facebook->SignOut();
    services.googlePlay->SignOut();
    Prefs().SetInt(Key::LOGIN_TYPE, -1);
    Prefs().Save();
    WorldClient::Get().Close();
    GoScene(std::string(kSceneName), true);
}

// The base class gets the first chance to use the key, and the game quits only if it did not. The
// key counts as handled in both cases.
bool Scene_Login::OnBack() {
    if (!Scene_Base::OnBack()) PlatformManager::Quit();
    return true;
}

// --- The world server -------------------------------------------------------------

std::optional<Scene_Login::Endpoint> Scene_Login::ParseHost(std::string_view host) {
    // Splits at the last colon: "host:7000" gives "host" and 7000. Text without a colon, with
    // nothing before it, or with a port outside 1 to 65535, such as "host:70000", gives no
    // endpoint.
    const std::size_t colon = host.rfind(':');
    // The test for npos has to precede the substr below: npos + 1 wraps to 0, and the whole text
    // would be parsed as the port.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::optional<std::int32_t> port = Utility::ParseInt32(host.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    return Endpoint{std::string(host.substr(0, colon)), *port};
}

// Picks the host in rising priority: the built-in one serves when the text table has no entry for
// the selected channel, and in development runs a non-empty fixHost replaces either. With no
// channel stored, the key looked up is "ServerHost_0".
void Scene_Login::ConnectNow() {
    ShowPanelLogin(false);
    const int channel = Prefs().GetInt(Key::SELECTED_SERVER_ID, 0);
    std::string host = Localizer::Get().GetRaw("ServerHost_" + std::to_string(channel)).value_or("");
    if (host.empty()) host = Constants::SERVER_HOST();
    if (Constants::IsDevelopmentRun() && Config::fixHost && !Config::fixHost->empty()) host = *Config::fixHost;
    const std::optional<Endpoint> endpoint = ParseHost(host);
    if (!endpoint) {
        // No connection attempt is made here, so no socket event would report the failure; the
        // alert has to be raised directly.
        engine::Log::Error("Scene_Login: the world server host \"" + host + "\" is no address and port");
        ShowLoginFailed();
        return;
    }
    SetStatus("CONNECTING...");
    WorldClient::Get().Connect(endpoint->address, endpoint->port);
}

void Scene_Login::SendLogin() {
    GameManager& hub = GameManager::Get();
    ::Login login;
    login.snsID = hub.GetSNSID();
    login.snsName = hub.GetSNSID();
    login.deviceOS = std::string(Utility::GetOS());
    login.deviceID = PlatformManager::GetDeviceID();
    // A version text that does not parse is sent as 0 instead of stopping the login.
    login.clientVersion = static_cast<std::int32_t>(Utility::GetVersionInt(CurrentBundleVersion::version).value_or(0));
    login.language = PlatformManager::GetLanguage();
    login.country = PlatformManager::GetCountry();
    const engine::Handle<Scene_Login> self(this);
    // A reply that comes is handled as a packet event; only its absence here.
    WorldClient::Get().SendPacket(Packet::Type::Login, login, [self](const Client::PacketPtr& reply) {
        if (!reply && self) self->ShowLoginFailed();
    });
}

void Scene_Login::HandleEvent(GameEvent& e) {
    // The object outlives its scene while it fades over the lobby.
    if (!LoginSceneIsLoaded() || fadingOut_) return;
    Scene_Base::HandleEvent(e);
    switch (e.type) {
        case GameEventType::SOCKET_CONNECTED:
            SetStatus("CONNECTED...");
            // The connection alone proves nothing about the player, so the login goes out at once.
            // The flag raised next blocks further presses of the sign-in buttons until an answer
            // or a disconnect.
            SendLogin();
            _logining = true;
            break;
        case GameEventType::SOCKET_DISCONNECTED:
        case GameEventType::EDGE_SOCKET_DISCONNECTED:
        case GameEventType::SOCKET_CONNECT_FAILED:
            // The three ways to lose a connection are treated alike: the flag is released and the
            // alert's answer reloads the scene.
            _logining = false;
            HideLoading();
            ShowLoginFailed();
            break;
        case GameEventType::SOCKET_GOT_PACKET: {
            const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
            // Packets are left alone while gatheringPackets is set, and an event without a packet
            // is ignored.
            if (packet == nullptr || *packet == nullptr || gatheringPackets) break;
            if ((*packet)->type == Packet::Type::LoginResult) OnLoginResult(**packet);
            if ((*packet)->type == Packet::Type::LoginEdgeResult) OnLoginEdgeResult(**packet);
            break;
        }
        default:
            break;
    }
}

void Scene_Login::OnLoginResult(const Packet& packet) {
    std::optional<LoginResult> lr = Body<LoginResult>(packet, "Scene_Login");
    if (!lr) return;
    if (!StatusCode::IsSuccess(lr->status)) {
        if (lr->status == StatusCode::LOW_VERSION) PlatformManager::OpenURL(PlatformManager::GetMarketURL());
        // The disconnect brings the login-failed alert and the reload.
        WorldClient::Get().Close();
        EdgeClient::Get().Close();
        return;
    }
    // A result without a player is reported as user "0" rather than dereferenced.
    PlatformManager::Analytics().SetUserID(std::to_string(lr->player ? lr->player->id : 0));
    // The guest id is stored twice. SNS_ID lets the next start connect directly, and GUEST_SNS_ID
    // survives when Login deletes SNS_ID on a change of type.
    if (_loginType == LoginType::GUEST) {
        Prefs().SetString(Key::SNS_ID, lr->snsID);
        Prefs().SetString(Key::GUEST_SNS_ID, lr->snsID);
        Prefs().Save();
    }
    // Read before the result is moved into GameManager, since lr must not be relied on afterwards.
    const bool didSignup = lr->didSignup;
    GameManager::Get().HandleLoginResult(std::move(*lr));
    // Without didSignup the road stops here; retry or back lead on.
    if (didSignup) ChooseEdgeServer();
}

// Tries three ways in order: server id 0, then the stored server if the login result still lists
// it, and last the popup where the player chooses.
void Scene_Login::ChooseEdgeServer() {
    if (ConnectEdgeServer(0, nullptr)) return;
    const int saved = Prefs().GetInt(Key::SELECTED_SERVER_ID, -1);
    const LoginResult* login = GameManager::Get().loginResult.get();
    // Guards against a stored id whose server is no longer announced; for example, a stored 3 with
    // servers 1 and 2 leads to the popup.
    const bool announced = login != nullptr && std::any_of(login->edgeServers.begin(), login->edgeServers.end(),
                                                           [saved](const TEdgeServer& s) { return s.id == saved; });
    if (announced) {
        ConnectEdgeServer(saved, nullptr);
        return;
    }
    GameManager::Get().ShowPopup("Popup_SelectChannel");
}

// --- The edge server and the hand-over -------------------------------------------

void Scene_Login::OnLoginEdgeResult(const Packet& packet) {
    const std::optional<LoginEdge::Result> result = Body<LoginEdge::Result>(packet, "Scene_Login");
    if (!result) return;
    if (!GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
    HandOverToLobby();
}

// Keeps this object alive through the scene change so that it can cover the lobby and fade away,
// then destroys it. The object's canvas group, added if missing, takes no input from here on.
void Scene_Login::HandOverToLobby() {
    Owner().KeepAcrossLoads();
    engine::CanvasGroup* group = Owner().GetComponent<engine::CanvasGroup>();
    if (group == nullptr) group = &Owner().AddComponent<engine::CanvasGroup>();
    group->interactable = false;
    const engine::Handle<Scene_Login> self(this);
    SceneLoader::Get().LoadScene(
        std::string(kLobbySceneName),
        [self] {
            // Stands before the handle test, so the card list is updated even if the login object
            // is already gone.
            NewCardList::AllNewItemToOldItem();
            if (!self) return;
            // From here HandleEvent returns at once, so socket events that arrive during the fade
            // belong to the lobby alone.
            self->fadingOut_ = true;
            // Looked up again instead of captured, because a raw pointer taken before the load
            // could be stale. Without a group there is nothing to fade, and the object is
            // destroyed immediately.
            engine::CanvasGroup* fading = self->Owner().GetComponent<engine::CanvasGroup>();
            if (fading == nullptr) {
                self->Owner().Destroy();
                return;
            }
            engine::Tweens::Get().Fade(*fading, 0.0f, 0.2f).OnComplete([self] {
                if (self) self->Owner().Destroy();
            });
        },
        false);
}

// --- Failures -----------------------------------------------------------------------

void Scene_Login::ShowLoginFailed() {
    // Both connections may drop together; the player hears of it once.
    if (loginFailedShown_) return;
    loginFailedShown_ = true;
    const engine::Handle<Scene_Login> self(this);
    GameManager::Get().ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("AlertLoginFailed"), [self](int) {
        if (self) self->ReloadScene();
    });
}

// Shows the service's own text, unlike ShowLoginFailed, and waits for the player to confirm before
// reloading.
void Scene_Login::ShowErrorAndReload(const std::string& text) {
    const engine::Handle<Scene_Login> self(this);
    GameManager::Get().ShowAlert(Popup_Alert::Type::OK, text, [self](int) {
        if (self) self->ReloadScene();
    });
}

void Scene_Login::ReloadScene() { GoScene(std::string(kSceneName), true); }
