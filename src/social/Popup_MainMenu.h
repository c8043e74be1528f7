#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/UIPopup.h"

// The lobby's drop-down menu: notices and updates, the play history, the
// settings, the game's page on the social network, the channel choice and
// the attendance board, each closing the menu first. It shows a dot while
// new mail waits, and closes when a press begins outside its content.
// Main thread only.
class Popup_MainMenu : public UIPopup {
public:
    engine::Handle<engine::SceneObject> imgMailboxNew;

    void Refresh() override;

    void OnNotice();
    void OnUpdates();
    void OnHistory();
    void OnSettings();
    void OnFacebook();
    void OnChannels();
    void OnEventAttendance();

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;

private:
    // Click sound and close, before the menu's item acts.
    void Leave();
    bool PressedOutside() const;
};
