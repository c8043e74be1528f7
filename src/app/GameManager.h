#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/PopupStack.h"
#include "app/core/EventPublisher.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Template.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/Popup_Alert.h"
#include "ui/PopupHost.h"
#include "ui/ToolkitHost.h"
#include "ui/UIPopup.h"

class MyPlayer;
class Popup_Loading;
class Room;
class Popup_Toast;
class Scene_Base;

namespace engine {
class SceneObject;
class SoundObject;
}  // namespace engine

// How GameManager::HandleCommonStatus shows a server message, named at the
// call: HandleCommonStatus(status, message, {.showCenterLabel = true}).
struct StatusDisplay {
    // Changes nothing; kept as reply handlers have always passed it.
    bool showAnotherAlert = true;
    bool showCenterLabel = false;
    bool verbose = true;
};

// The application hub every screen reaches through GameManager::Get(): the
// publisher of the application's own events, the stack of open popups with
// the shared loading overlay and toast, the common reporting of server
// results, the current scene, the player's options, the medal images and the
// sounds. It is made on first use and lives to the end of the process.
// Main thread only.
class GameManager : public EventPublisher {
public:
    static GameManager& Get();
    static bool Has();

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // What the lobby tutorial says of the signed-in player and the loaded
    // scene. The tutorial lives in the screens, above the hub, so the screens
    // install these at start; an unset query answers false (no tutorial).
    struct TutorialQueries {
        std::function<bool()> isAvailable;
        std::function<bool()> inScene;
        std::function<bool()> firstCoopRewardTaken;
    };
    static void SetTutorialQueries(TutorialQueries queries);
    // The item tooltip lives above the hub; it installs how it is shown.
    struct ItemTooltips {
        std::function<void(const TItem&, TooltipAnchor, TooltipType, std::function<void()>)> showItem;
        std::function<void(const TBuff&, TooltipAnchor, TooltipType, std::function<void()>)> showBuff;
    };
    static void SetItemTooltips(ItemTooltips tooltips);

    // --- The current scene ---------------------------------------------
    // Every scene calls these from its creation and destruction steps.
    void HandleSceneEntered(Scene_Base& entered);
    void HandleSceneLeft(Scene_Base& left);
    // The current scene, or null between scenes.
    Scene_Base* scene() const;

    // Changes scenes through the current scene (Scene_Base::GoScene).
    void GoScene(const std::string& name, bool forced);

    // --- Sign-in state -------------------------------------------------------
    // The last LoginResult of the world server; null before the first.
    std::unique_ptr<LoginResult> loginResult;
    // The edge server the last edge sign-in reply named; 0 until then.
    int edgeServerID = 0;
    MyPlayer* myPlayer() const { return _myPlayer.get(); }
    Room* room() const { return _room.get(); }
    // Replaces the signed-in player and forgets the room, without an event;
    // sends the remembered push token for the new player.
    void HandleLoginResult(LoginResult lr);
    // Remembers the device's push token and reports it to the world server
    // while a player is signed in (else with the next sign-in).
    void HandlePushToken(std::string pushToken);
    // Makes the joined room and opens its screen: the room-lobby popup for a
    // friendship room waiting in its lobby, else the match scene. Raises
    // MY_ROOM_UPDATED once the hub holds the new room.
    void HandleJoinedRoom(JoinRoom::Result l);
    void DestroyRoom();
    // Asks the edge server to leave the room; the room goes when it says so.
    void LeaveRoom();
    void DestroyMyPlayer();

    // --- Popups ----------------------------------------------------------
    // A new popup from the template "Popups/" + id; null, with the warning
    // "Failed to ShowPopup(id)", when there is no such template.
    UIPopup* ShowPopup(std::string_view id);
    // The popup whose template is named after the class; null when the
    // template is missing or its popup is of another class.
    template <class T>
    T* ShowPopup() {
        return dynamic_cast<T*>(ShowPopup(UIPopup::ClassName<T>()));
    }
    // A new instance of the template; null (and the instance destroyed)
    // when it carries no popup.
    UIPopup* ShowPopupWithPrefab(const engine::Template& prefab);
    // Puts an existing object's popup on top of the stack and under the
    // current scene's popup layer, keeping its local placement.
    UIPopup* ShowPopup(engine::SceneObject& object);

    template <class T>
    T* GetPopup() {
        return popups.Newest<T>();
    }
    // Newest first; none, rather than an empty list, when none is open.
    template <class T>
    std::optional<std::vector<T*>> GetPopups() {
        std::vector<T*> found = popups.All<T>();
        if (found.empty()) return std::nullopt;
        return found;
    }
    template <class T>
    void HideAllPopups() {
        for (T* popup : popups.All<T>()) HideIfOpen(*popup);
    }
    // The same by class name, for the popup classes that live above the hub.
    void HideAllPopups(std::string_view className);
    // Hides every open T but `without`; true when one was hidden.
    template <class T>
    bool HideAllPopupByType(const UIPopup* without) {
        bool hidden = false;
        for (T* popup : popups.All<T>()) {
            if (popup == without) continue;
            hidden = HideIfOpen(*popup) || hidden;
        }
        return hidden;
    }

    // The back key: swallowed while loading; otherwise offered to the newest
    // open popup, which closes when it is cancelable. True when a popup (or
    // the overlay) took the key, so that the scene's own back action must
    // not run.
    bool BackPopup();
    // Hides the newest cancelable popup; false when there is none.
    bool HidePopup();
    void HandlePopupRemoved(UIPopup& popup);
    // Whether an open popup blocks the screen below it.
    bool isPopupOpening();

    // --- Loading overlay, toast, centre labels, alerts ---------------------
    // One overlay however often it is asked for: a second call only hides
    // its percentage. Null without a current scene.
    Popup_Loading* ShowLoading();
    void HideLoading();
    void SetLoadingProgress(float progress);
    bool isLoading() const;

    // One toast at a time, always drawn on top; the previous one fades out.
    void ShowToast(const std::string& text);
    void ShowCenterLabel(const std::string& text, engine::Color color);
    Popup_Alert* ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback callback = {},
                           int price = -1, int cashPrice = -1);

    // Shows a non-empty server message, for a success as for a failure:
    // with `verbose`, as a centre label with the "ui_fail" sound when
    // `showCenterLabel`, else as an OK alert; without `verbose` not at all.
    // True when the status is a success.
    bool HandleCommonStatus(int status, std::string_view message, StatusDisplay display = {});

    // --- Options -----------------------------------------------------------
    float bgmVolume() const { return _bgmVolume; }
    float fxVolume() const { return _fxVolume; }
    bool vibration() const { return _vibration; }
    // Volumes are clamped to 0..1 and reach the audio categories at once.
    void SetBgmVolume(float volume);
    void SetFxVolume(float volume);
    void SetVibration(bool on) { _vibration = on; }
    void ReloadOptions();
    void SaveOptions();

    // The account's social id: the development override when set, else the
    // preference "SNS_ID".
    std::string GetSNSID() const;

    // The medal image of a level (clamped to 1..100), cached under the level
    // asked for; an empty sprite when the image is missing.
    engine::Sprite GetMedalSprite(int level);

    // --- Sounds ----------------------------------------------------------------
    // Plays an effect, attached to `parent` when given. A name the audio
    // service does not know is loaded from "Sounds/" into the category "FX",
    // tried once per process. Null when nothing plays.
    engine::SoundObject* PlayFX(std::string_view name, engine::SceneObject* parent = nullptr);
    void PlayClick();
    // Starts the music `name` unless it is playing already; an empty name
    // stops the music. Nothing without an audio service.
    void PlayMusic(std::string_view name);

    PopupStack popups;

private:
    class Host;

    GameManager();
    ~GameManager();

    engine::SceneObject* PopupLayer() const;
    Popup_Loading* LiveLoading() const;
    Popup_Toast* LiveToast() const;
    static bool HideIfOpen(UIPopup& popup);

    engine::Handle<Scene_Base> scene_;
    std::shared_ptr<const engine::Template> _loadingPopupPrefab;
    engine::Handle<Popup_Loading> _loadingAlert;
    engine::Handle<Popup_Toast> _lastToast;

    float _bgmVolume = 1;
    float _fxVolume = 1;
    float _sensitivity = 0.5f;
    bool _vibration = true;

    std::map<int, engine::Sprite> _medalSprites;
    std::set<std::string, std::less<>> _loadedFXs;
    std::unique_ptr<MyPlayer> _myPlayer;
    std::unique_ptr<Room> _room;
    std::optional<std::string> _pushToken;
    std::unique_ptr<Host> host_;
};
