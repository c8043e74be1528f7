#pragma once

#include <optional>
#include <string>

#include "app/Scene_Base.h"
#include "app/core/LoginType.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Button;
class Image;
class Label;
class SceneObject;
}  // namespace engine

class SignInService;

// The first scene and the only road into the game: patch the content packs,
// sign in with the saved sign-in type (guest when none), log in to the world
// server, pick and log in to an edge server, then hand over to the lobby
// with a short fade. Every failure on the road ends in an alert whose close
// reloads this scene, which runs the road again from the start; a few leave
// the scene standing with the retry button as the way on.
//
// A guest keeps its account across retries and failed social sign-ins: with
// no saved social id, the guest id the world server issued before is sent.
// Social ids and tokens are never logged. Main thread only.
class Scene_Login : public Scene_Base {
public:
    static constexpr std::string_view kSceneName = "Scene_Login";
    static constexpr std::string_view kLobbySceneName = "Scene_Lobby";
    static constexpr std::string_view kPatchFailedText = "Failed to download patch.\nPlease check your WIFI/Storage.";

    // A step of the road is under way; Login ignores calls meanwhile.
    bool _logining = false;
    // The sign-in type of the current attempt; -1 before the first.
    int _loginType = -1;

    engine::Handle<engine::Label> txtDetails;  // may be absent
    engine::Handle<engine::Button> btRetry;    // may be absent
    engine::Handle<engine::SceneObject> panelLoginAndroid;
    engine::Handle<engine::SceneObject> panelLoginIOS;
    engine::Handle<engine::Button> btLoginGuest;
    engine::Handle<engine::Image> imgLoading;

    void ShowPanelLogin(bool visible);
    void Login(int loginType);
    void LoginAsGuest();
    void ConnectNow();
    void OnRetry();
    bool OnBack() override;
    void HandleEvent(GameEvent& e) override;

    void DescribeFields(engine::Fields& fields) override;

    // "address:port" with a non-empty address and a port of 1..65535; none otherwise.
    struct Endpoint {
        std::string address;
        int port = 0;
    };
    static std::optional<Endpoint> ParseHost(std::string_view host);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void StartPatch();
    void OnDownloaded(bool success);
    void OnLoaded(bool success);
    void ShowPatchFailed();
    engine::Routine WaitAndLogin();
    void SetStatus(const std::string& text);
    void SetProgress(float progress);

    // The sign-in of a service whose answer may never come.
    struct Service {
        SignInService& service;
        const char* prefix;
        float timeout;           // 0: no timer
        const char* timeoutText;
    };
    void LoginWithService(const Service& service);
    void OnServiceAnswer(const Service& service, bool succeeded, const std::string& error);
    void LoginWithApple();
    // The service was signed in already: keep its id and go on.
    void SignedInAlready(const std::string& snsID);
    void SaveSignIn(const std::string& snsID);
    void LogAuth(bool success);

    void SendLogin();
    void OnLoginResult(const Packet& packet);
    void ChooseEdgeServer();
    void OnLoginEdgeResult(const Packet& packet);
    void HandOverToLobby();
    // The one "AlertLoginFailed" of this pass, however many failures report.
    void ShowLoginFailed();
    void ShowErrorAndReload(const std::string& text);
    void ReloadScene();

    bool loginFailedShown_ = false;
    // Set once the lobby has loaded: what stays is a picture fading out, deaf
    // to a new sign-in road that may start before it is gone.
    bool fadingOut_ = false;
};
