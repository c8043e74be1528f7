/*
 * Holds the state that outlives a scene (the signed-in player, the room, the open popups, the
 * options) and offers it to the lower layers through one nested Host object. The constructor
 * registers that Host with the popup, state, platform, toolkit and connection hooks, and the
 * destructor withdraws it. Popups pass through one ShowPopup that pushes them on the stack and
 * parents them to the current scene, so a scene has to be entered before the loading overlay can
 * show. Sounds and medal images are looked up on first use and remembered.
 */
#include "app/GameManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/SceneLoader.h"
#include "app/Scene_Base.h"
#include "app/components/GlobalData.h"
#include "app/core/Config.h"
#include "app/core/Constants.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityVersion.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "net/Client.h"
#include "net/EdgeClient.h"
#include "net/LoadingIndicator.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformHost.h"
#include "platform/PlatformManager.h"
#include "net/schema/RecordCopy.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"
#include "state/StateHost.h"
#include "ui/Popup_CenterLabel.h"
#include "ui/Popup_Loading.h"
#include "ui/Popup_Toast.h"
#include "ui/ToolkitHost.h"

namespace {

// These keys name values already stored on a player's device; after a rename, ReloadOptions would
// no longer find them and would fall back to its defaults.
constexpr std::string_view kVolumeBgmKey = "VolumeBGM";
constexpr std::string_view kVolumeFxKey = "VolumeFX";
constexpr std::string_view kSensitivityKey = "Sensitivity";
constexpr std::string_view kVibrationKey = "Vibration";

// The same names register the clips and set the volumes, so a clip follows the slider of the
// category it was registered under.
constexpr std::string_view kMusicCategory = "BGM";
constexpr std::string_view kEffectCategory = "FX";
// Effects sit under the music at equal settings.
constexpr float kEffectVolumeFactor = 0.5f;

constexpr int kFirstMedal = 1;
constexpr int kLastMedal = 100;

// Kept outside the singleton so that Has can answer without creating the hub, as a call to Get
// would.
bool hubExists = false;

// The built-in sound of a sound name, which may carry folders and an extension.
std::optional<engine::AudioClip> LoadSound(std::string_view name) {
    // Only the stem counts: "ui/click.wav" loads "Sounds/click".
    return engine::AudioClip::Load("Sounds/" + std::filesystem::path(name).stem().string());
}

// A volume from anywhere (a slider, the preferences file) as the mixer takes it.
float ClampVolume(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

// A static inside the function is made on first use, so queries can be installed before the hub
// exists.
GameManager::TutorialQueries& InstalledTutorialQueries() {
    static GameManager::TutorialQueries queries;
    return queries;
}

// A query that is not installed counts as a no.
bool Ask(const std::function<bool()>& query) { return query && query(); }

GameManager::ItemTooltips& InstalledItemTooltips() {
    static GameManager::ItemTooltips tooltips;
    return tooltips;
}

// Without the tooltip installed (the hub's own tests) a tap opens nothing.
template <class Show, class Target>
void ShowTooltip(const Show& show, const Target& target, TooltipAnchor anchor, TooltipType type,
                 std::function<void()> callback) {
    // The callback is dropped uncalled in this case.
    if (!show) {
        engine::Log::Warning("Failed to ShowPopup(Popup_ItemTooltip): the tooltip is not installed");
        return;
    }
    show(target, anchor, type, std::move(callback));
}

}  // namespace

// What the toolkit and the connections ask of the hub, handed to them when
// the hub is made.
class GameManager::Host final : public PopupHost,
                                public StateHost,
                                public LoadingIndicator,
                                public PlatformHost,
                                public ToolkitHost {
public:
    explicit Host(GameManager& hub) : hub_(hub) {}

    Room* room() override { return hub_.room(); }
    MyPlayer* myPlayer() override { return hub_.myPlayer(); }
    void LoadScene(std::string_view sceneName) override { SceneLoader::Get().LoadScene(std::string(sceneName), nullptr, true); }
    void PlayMusic(std::string_view name) override { hub_.PlayMusic(name); }
    UIPopup* GetPopup(std::string_view className) override {
        const std::vector<UIPopup*> named = hub_.popups.Named(className);
        return named.empty() ? nullptr : named.front();
    }
    bool HandleCommonStatus(int status, std::string_view message, bool verbose) override {
        return hub_.HandleCommonStatus(status, message, {.verbose = verbose});
    }
    void ShowToast(const std::string& text) override { hub_.ShowToast(text); }

    EventPublisher& Events() override { return hub_; }
    void HandlePopupRemoved(UIPopup& popup) override { hub_.HandlePopupRemoved(popup); }
    UIPopup* ShowPopup(std::string_view name) override { return hub_.ShowPopup(name); }
    Popup_Alert* ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback callback, int price,
                           int cashPrice) override {
        return hub_.ShowAlert(type, text, std::move(callback), price, cashPrice);
    }
    void ShowLoading() override { hub_.ShowLoading(); }
    void HideLoading() override { hub_.HideLoading(); }
    void PlayFX(std::string_view name) override { hub_.PlayFX(name, nullptr); }
    void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override {
        PlatformManager::Get().LogEvent(name, parameters);
    }
    engine::Sprite CoinSprite() const override {
        const GlobalData* art = GlobalData::Get();
        return art ? art->spriteCoin : engine::Sprite{};
    }
    engine::Sprite RubySprite() const override {
        const GlobalData* art = GlobalData::Get();
        return art ? art->spriteRuby : engine::Sprite{};
    }

    std::optional<SignedInPlayer> Player() override {
        const MyPlayer* player = hub_.myPlayer();
        // No player means nobody is signed in; a player without a public record still counts, with
        // level 0.
        if (!player) return std::nullopt;
        // A new LoginResult is made for every sign-in, while the old one still lives.
        const int level = player->tplayer().public_ ? player->tplayer().public_->level : 0;
        // The login result stays owned by the hub, so the pointer holds only until
        // HandleLoginResult replaces it.
        return SignedInPlayer{hub_.loginResult.get(), player->id(), level};
    }
    void HandlePushToken(const std::string& pushToken) override { hub_.HandlePushToken(pushToken); }
    void ShowAlert(const std::string& text, std::function<void()> closed) override {
        // If the alert can't be shown, closed runs at once, so a caller waiting for it still goes
        // on. The lambda holds a copy, which leaves closed usable here.
        if (!hub_.ShowAlert(Popup_Alert::Type::OK, text, [closed](int) { closed(); })) closed();
    }
    // Sends the receipt to the world server and passes on the status of its reply. The answer is
    // nullopt when there is no reply, when it holds no result or when it can't be read.
    void ForwardPurchase(int itemID, const std::string& receipt, bool withLoading, PurchaseAnswer answered) override {
        BuyCashItem buy;
        buy.itemID = itemID;
        buy.receipt = receipt;
        WorldClient::Get().SendPacket(
            Packet::Type::BuyCashItem, buy,
            [answered = std::move(answered)](const Client::PacketPtr& reply) {
                std::optional<int> status;
                if (reply) {
                    try {
                        if (const auto result = Utility::Get<BuyCashItem::Result>(*reply)) status = result->status;
                    } catch (const std::exception& error) {
                        // The exception stops here so that answered is still called below.
                        engine::Log::Warning(std::string("BuyCashItemResult unreadable: ") + error.what());
                    }
                }
                answered(status);
            },
            withLoading);
    }

    bool IsLobbyTutorialAvailable() override { return Ask(InstalledTutorialQueries().isAvailable); }
    bool HasLobbyTutorial() override { return Ask(InstalledTutorialQueries().inScene); }
    bool IsFirstCoopRewardTaken() override { return Ask(InstalledTutorialQueries().firstCoopRewardTaken); }
    engine::Sprite GradeSprite(int grade) override {
        const GlobalData* art = GlobalData::Get();
        return art ? art->GetGradeSprite(grade) : engine::Sprite{};
    }
    void ShowItemTooltip(const TItem& item, TooltipAnchor anchor, TooltipType type,
                         std::function<void()> callback) override {
        ShowTooltip(InstalledItemTooltips().showItem, item, anchor, type, std::move(callback));
    }
    void ShowBuffTooltip(const TBuff& buff, TooltipAnchor anchor, TooltipType type,
                         std::function<void()> callback) override {
        ShowTooltip(InstalledItemTooltips().showBuff, buff, anchor, type, std::move(callback));
    }

private:
    GameManager& hub_;
};

void GameManager::SetTutorialQueries(TutorialQueries queries) { InstalledTutorialQueries() = std::move(queries); }

void GameManager::SetItemTooltips(ItemTooltips tooltips) { InstalledItemTooltips() = std::move(tooltips); }

// The first call builds the hub and with it registers the Host everywhere.
GameManager& GameManager::Get() {
    static GameManager singleton;
    return singleton;
}

bool GameManager::Has() { return hubExists; }

// The overlay's template is loaded here once, so ShowLoading needs no lookup; ShowLoading copes
// with a null template. The Host has to exist before the Set calls below hand out its address.
GameManager::GameManager()
    : _loadingPopupPrefab(engine::Template::Load("Popups/Popup_Loading")), host_(std::make_unique<Host>(*this)) {
    PopupHost::Set(host_.get());
    StateHost::Set(host_.get());
    PlatformHost::Set(host_.get());
    ToolkitHost::Set(host_.get());
    Client::SetLoadingIndicator(host_.get());
    hubExists = true;
}

// The hooks are cleared while host_ is still alive, since members are destroyed only after this
// body; otherwise they would point to a dead object.
GameManager::~GameManager() {
    Client::SetLoadingIndicator(nullptr);
    ToolkitHost::Set(nullptr);
    PlatformHost::Set(nullptr);
    StateHost::Set(nullptr);
    PopupHost::Set(nullptr);
    hubExists = false;
}

// --- The current scene ---------------------------------------------------

void GameManager::HandleSceneEntered(Scene_Base& entered) {
    scene_ = &entered;
    // A new scene brings its own audio categories; they take the volumes now.
    SetBgmVolume(_bgmVolume);
    SetFxVolume(_fxVolume);
}

// Forgets the scene only if it is still the current one. When scene B enters before scene A
// leaves, the late call for A must not clear B.
void GameManager::HandleSceneLeft(Scene_Base& left) {
    if (scene_.Get() == &left) scene_ = {};
}

Scene_Base* GameManager::scene() const { return scene_.Get(); }

// Without a current scene the request is ignored.
void GameManager::GoScene(const std::string& name, bool forced) {
    if (Scene_Base* current = scene()) current->GoScene(name, forced);
}

// --- Sign-in state -----------------------------------------------------------

void GameManager::HandleLoginResult(LoginResult lr) {
    loginResult = std::make_unique<LoginResult>(std::move(lr));
    if (_myPlayer) _myPlayer->Destroy();
    _myPlayer.reset();
    // The record is copied, not moved, so loginResult keeps its own player; a result without one
    // gives an empty TPlayer.
    _myPlayer = std::make_unique<MyPlayer>(*loginResult, loginResult->player ? CopyRecord(*loginResult->player) : TPlayer{});
    _room.reset();
    // Sends a token that arrived before this sign-in. The parameter is taken by value, so
    // HandlePushToken can overwrite the member it came from.
    if (_pushToken && !_pushToken->empty()) HandlePushToken(*_pushToken);
}

// The token is kept even with nobody signed in; HandleLoginResult then sends it once there is a
// player.
void GameManager::HandlePushToken(std::string pushToken) {
    _pushToken = std::move(pushToken);
    if (!_myPlayer) return;
    UpdatePushToken update;
    update.deviceOS = std::string(Utility::GetOS());
    update.pushToken = *_pushToken;
    WorldClient::Get().SendPacket(Packet::Type::UpdatePushToken, update);
}

void GameManager::HandleJoinedRoom(JoinRoom::Result l) {
    // The room raises MY_ROOM_UPDATED itself while the previous one is still
    // the hub's; the event at the end tells everyone of the new one.
    _room = std::make_unique<Room>(l.room ? std::move(*l.room) : TRoom{}, TRoomConfig{},
                                   l.me ? std::move(*l.me) : TPlayer{});
    // Only an idle friendship lobby stays in the present scene and shows its popup; any other mode
    // or state loads the game scene.
    if (_room->state != RoomState::IDLE_LOBBY || !RoomMode::isFriendship(_room->mode)) {
        SceneLoader::Get().LoadScene("Scene_Game", nullptr, true);
    } else {
        // Hides a lobby popup left from an earlier room first, so that two never stack up.
        HideAllPopups("Popup_ModeLobby");
        ShowPopup("Popup_ModeLobby");
    }
    DispatchEvent(GameEventType::MY_ROOM_UPDATED);
}

// The room is gone before the event is raised, so listeners that ask for it get null. The event is
// raised even if there was no room.
void GameManager::DestroyRoom() {
    _room.reset();
    DispatchEvent(GameEventType::MY_ROOM_UPDATED);
}

// Only sends the request; the hub's own room stays until something calls DestroyRoom or replaces
// it. The leading colons pick the message type, which this method's name would otherwise hide.
void GameManager::LeaveRoom() {
    EdgeClient::Get().SendPacket(Packet::Type::LeaveRoom, ::LeaveRoom{}, {}, true);
}

void GameManager::DestroyMyPlayer() {
    // The room goes first, so listeners to its event can still reach the player.
    DestroyRoom();
    if (_myPlayer) _myPlayer->Destroy();
    _myPlayer.reset();
}

// Popups go under the scene's trPopup, or under the scene's own object if that is not set. Null
// without a scene.
engine::SceneObject* GameManager::PopupLayer() const {
    Scene_Base* current = scene_.Get();
    if (!current) return nullptr;
    if (engine::SceneObject* layer = current->trPopup.Get()) return layer;
    return &current->Owner();
}

// --- Popups ----------------------------------------------------------------

UIPopup* GameManager::ShowPopup(std::string_view id) {
    const std::shared_ptr<const engine::Template> prefab = engine::Template::Load("Popups/" + std::string(id));
    if (!prefab) {
        engine::Log::Warning(Utility::SFormat("Failed to ShowPopup({0})", id));
        return nullptr;
    }
    return ShowPopupWithPrefab(*prefab);
}

UIPopup* GameManager::ShowPopupWithPrefab(const engine::Template& prefab) {
    engine::SceneObject& instance = prefab.Instantiate(PopupLayer());
    UIPopup* popup = ShowPopup(instance);
    // An instance without a popup component would stay in the scene with nobody to close it, so it
    // is destroyed here.
    if (!popup) instance.Destroy();
    return popup;
}

// The step that every shown popup passes through. On failure the object is left as it was, and its
// disposal is up to the caller.
UIPopup* GameManager::ShowPopup(engine::SceneObject& object) {
    UIPopup* popup = object.GetComponent<UIPopup>();
    if (!popup) {
        engine::Log::Error("GameManager::ShowPopup() '" + object.Name() + "' carries no popup");
        return nullptr;
    }
    // The popup is on the stack before it is activated, so code that runs on activation already
    // finds it there.
    popups.Push(*popup);
    object.SetActive(true);
    object.SetParent(PopupLayer(), false);
    // The newcomer may now sit above a toast that is still open, so the toast is moved back to the
    // end.
    if (Popup_Toast* toast = LiveToast()) toast->Owner().SetAsLastSibling();
    return popup;
}

// HideIfOpen checks each popup again just before hiding it, since hiding one may already have
// closed another in the list.
void GameManager::HideAllPopups(std::string_view className) {
    for (UIPopup* popup : popups.Named(className)) HideIfOpen(*popup);
}

// Returns true when the back key is used up. That includes a running loading overlay and a front
// popup that is not cancelable, neither of which closes; only an empty stack returns false.
bool GameManager::BackPopup() {
    if (isLoading()) return true;
    const std::vector<UIPopup*> open = popups.Live();
    if (open.empty()) return false;
    if (open.front()->cancelable) open.front()->OnCancel();
    return true;
}

// Unlike BackPopup, this looks past popups that are not cancelable: with one of those in front of
// a cancelable one, BackPopup closes nothing, while this hides the second.
bool GameManager::HidePopup() {
    for (UIPopup* popup : popups.Live()) {
        if (!popup->cancelable) continue;
        popup->Hide();
        return true;
    }
    return false;
}

void GameManager::HandlePopupRemoved(UIPopup& popup) { popups.Remove(popup); }

// Popups that let touches through do not count.
bool GameManager::isPopupOpening() {
    return std::ranges::any_of(popups.Live(), [](const UIPopup* popup) { return popup->blockRaycasts; });
}

bool GameManager::HideIfOpen(UIPopup& popup) {
    if (!PopupStack::IsOpen(&popup)) return false;
    popup.Hide();
    return true;
}

// --- Loading overlay, toast, centre labels, alerts -------------------------

Popup_Loading* GameManager::LiveLoading() const {
    // The handle may outlast the overlay's time on screen, so the stack decides whether it still
    // counts as live.
    Popup_Loading* overlay = _loadingAlert.Get();
    return PopupStack::IsOpen(overlay) ? overlay : nullptr;
}

Popup_Toast* GameManager::LiveToast() const {
    Popup_Toast* toast = _lastToast.Get();
    return PopupStack::IsOpen(toast) ? toast : nullptr;
}

// An overlay already open is reset and reused, so calls are not counted: after two calls a single
// HideLoading ends the loading state.
Popup_Loading* GameManager::ShowLoading() {
    if (!scene_) return nullptr;
    if (Popup_Loading* overlay = LiveLoading()) {
        overlay->Reset();
        return overlay;
    }
    if (!_loadingPopupPrefab) {
        engine::Log::Warning("Failed to ShowPopup(Popup_Loading)");
        return nullptr;
    }
    _loadingAlert = dynamic_cast<Popup_Loading*>(ShowPopupWithPrefab(*_loadingPopupPrefab));
    return _loadingAlert.Get();
}

void GameManager::HideLoading() {
    if (Popup_Loading* overlay = LiveLoading()) overlay->Hide();
    // Cleared at once, so isLoading is false from here on, even if the overlay takes time to
    // close.
    _loadingAlert = {};
}

void GameManager::SetLoadingProgress(float progress) {
    if (Popup_Loading* overlay = LiveLoading()) overlay->ShowProgress(progress);
}

bool GameManager::isLoading() const { return LiveLoading() != nullptr; }

void GameManager::ShowToast(const std::string& text) {
    if (Popup_Toast* previous = LiveToast()) previous->HideAnimated();
    Popup_Toast* toast = ShowPopup<Popup_Toast>();
    // Stored even when null, so a toast on its way out is no longer the one that ShowPopup keeps
    // on top.
    _lastToast = toast;
    if (!toast) return;
    toast->Initialize(text);
    // While ShowPopup ran, _lastToast still named the previous toast, which may have been raised
    // above this one.
    toast->Owner().SetAsLastSibling();
}

void GameManager::ShowCenterLabel(const std::string& text, engine::Color color) {
    if (Popup_CenterLabel* label = ShowPopup<Popup_CenterLabel>()) label->Initialize(text, color);
}

// Returns null if the alert could not be shown; the callback is then never called.
Popup_Alert* GameManager::ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback callback,
                                    int price, int cashPrice) {
    auto* alert = dynamic_cast<Popup_Alert*>(ShowPopup("Popup_Alert"));
    if (alert) alert->Initialize(type, text, std::move(callback), price, cashPrice);
    return alert;
}

// The return value depends on the status alone. A message is shown for success as well as failure,
// unless it is empty or verbose is off.
bool GameManager::HandleCommonStatus(int status, std::string_view message, StatusDisplay display) {
    if (!message.empty() && display.verbose) {
        if (display.showCenterLabel) {
            PlayFX("ui_fail", nullptr);
            ShowCenterLabel(std::string(message), engine::Color{1, 1, 1, 1});
        } else {
            ShowAlert(Popup_Alert::Type::OK, std::string(message), [](int) {}, -1, -1);
        }
    }
    return StatusCode::IsSuccess(status);
}

// --- Options -----------------------------------------------------------------

void GameManager::SetBgmVolume(float volume) {
    _bgmVolume = ClampVolume(volume);
    if (engine::Audio* audio = engine::Audio::Find()) audio->SetCategoryVolume(kMusicCategory, _bgmVolume);
}

void GameManager::SetFxVolume(float volume) {
    _fxVolume = ClampVolume(volume);
    if (engine::Audio* audio = engine::Audio::Find()) {
        // Only the mixer gets the scaled value. A setting of 0.8 is stored as 0.8 and played at
        // 0.4; storing the product would halve the volume with each save and reload.
        audio->SetCategoryVolume(kEffectCategory, _fxVolume * kEffectVolumeFactor);
    }
}

// Missing entries mean full volume and vibration on. The volumes go through the setters, so they
// are clamped and reach the mixer at once.
void GameManager::ReloadOptions() {
    const engine::Preferences& store = engine::Preferences::Get();
    SetBgmVolume(store.GetFloat(kVolumeBgmKey, 1));
    SetFxVolume(store.GetFloat(kVolumeFxKey, 1));
    _vibration = store.GetInt(kVibrationKey, 1) == 1;
}

void GameManager::SaveOptions() {
    engine::Preferences& store = engine::Preferences::Get();
    store.SetFloat(kVolumeBgmKey, _bgmVolume);
    store.SetFloat(kVolumeFxKey, _fxVolume);
    store.SetFloat(kSensitivityKey, _sensitivity);
    store.SetInt(kVibrationKey, _vibration ? 1 : 0);
    store.Save();
}

// A development run may override the stored id through Config; an empty override counts as none.
std::string GameManager::GetSNSID() const {
    if (Constants::IsDevelopmentRun() && Config::snsID && !Config::snsID->empty()) return *Config::snsID;
    return engine::Preferences::Get().GetString(Constants::Key::SNS_ID);
}

engine::Sprite GameManager::GetMedalSprite(int level) {
    // The cache is keyed by the level asked for, before clamping: 100 and 150 show the same medal
    // but take one entry each.
    if (const auto cached = _medalSprites.find(level); cached != _medalSprites.end()) return cached->second;
    const std::string name = "Images/Medals/" + std::to_string(std::clamp(level, kFirstMedal, kLastMedal));
    engine::Sprite medal;
    if (engine::Resources::Find(name)) {
        medal.name = name;
    } else {
        engine::Log::Warning("GameManager::GetMedalSprite() no image " + name);
    }
    // A missing image is cached too, as a sprite without a name, so each level warns only once.
    _medalSprites.emplace(level, medal);
    return medal;
}

// --- Sounds ------------------------------------------------------------------------

engine::SoundObject* GameManager::PlayFX(std::string_view name, engine::SceneObject* parent) {
    engine::Audio* audio = engine::Audio::Find();
    if (name.empty() || !audio) return nullptr;
    if (engine::SoundObject* sound = audio->PlayEffect(name, parent)) return sound;
    // A sound that neither plays nor loads is not looked for again.
    if (!_loadedFXs.emplace(name).second) return nullptr;
    std::optional<engine::AudioClip> clip = LoadSound(name);
    if (!clip) {
        engine::Log::Warning("GameManager: no sound '" + std::string(name) + "'");
        return nullptr;
    }
    // Registered under the full name as asked for, not the stem that found the file, because later
    // calls look it up by that name.
    audio->RegisterClip(std::string(name), std::string(kEffectCategory), std::move(*clip));
    return audio->PlayEffect(name, parent);
}

void GameManager::PlayClick() { PlayFX("click", nullptr); }

void GameManager::PlayMusic(std::string_view name) {
    engine::Audio* audio = engine::Audio::Find();
    if (!audio) return;
    // An empty name is the request for silence.
    if (name.empty()) {
        audio->StopMusic();
        return;
    }
    // Asking for the track that is already playing lets it run on instead of starting it over.
    if (audio->PlayingMusicId() == name) return;
    // Music is loaded when first asked for; a missing one is logged by the service.
    if (!audio->HasClip(name)) {
        if (std::optional<engine::AudioClip> clip = LoadSound(name)) {
            audio->RegisterClip(std::string(name), std::string(kMusicCategory), std::move(*clip));
        }
    }
    audio->PlayMusic(name);
}
