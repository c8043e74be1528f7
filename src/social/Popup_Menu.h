#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/UIPopup.h"

class AnimatedButton;

namespace engine {
class Label;
class Slider;
}  // namespace engine

// The settings: music and effect volumes (applied as they move, stored only
// when the popup is left by OK, cancel or quitting), and in the lobby the
// account panel, which links a guest account to a social sign-in, and the
// support panel (the support mail, quitting). In a match it offers leaving
// the room instead. A social account that already belongs to another game
// account may replace this one: the preferences store is cleared and the
// login scene signs in to that account. Main thread only.
class Popup_Menu : public UIPopup {
public:
    engine::Handle<engine::Slider> sliderBGM, sliderFX;
    engine::Handle<engine::Label> txtBGM, txtFX;
    engine::Handle<engine::SceneObject> panelLeaveRoom, panelGameSupport, panelLogin;
    engine::Handle<AnimatedButton> btOK;

    // An account link is on its way; further link requests are ignored.
    bool isLogining = false;

    // The in-match form: the volumes, and leaving the room outside the
    // co-operative modes.
    void InitializeInRoom();

    void OnSliderUpdated();
    void OnLeaveRoom();
    void OnEmail();
    void OnExitGame();
    // Links the guest account to that sign-in type (LoginType).
    void Login(int loginType);
    void OnOK() override;
    void OnCancel() override;

    // The support mail's body for the player id: the texts' body, then the
    // device and the account.
    static std::string MailBody(std::int64_t playerID);
    // A volume as the popup shows it: whole percent, cut, not rounded.
    static std::string VolumeText(float volume);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void SetUpAccountPanel();
    void SignInWithService(int loginType);
    void LinkFailed(int loginType, const std::string& text);
    void LinkSignedIn(int loginType, const std::string& snsID, const std::string& snsName);
    void HandleConnected(int loginType, const std::string& snsID, const std::string& snsName, int status,
                         const std::string& message);
    static void StoreAccount(int loginType, const std::string& snsID, const std::string& snsName);

    bool _initialized = false;
};
