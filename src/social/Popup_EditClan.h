#pragma once

#include "social/ClanFormPopup.h"

// Changes the player's own clan (emblem, description, minimum level,
// language; the name is shown, not sent) and dissolves it on the first
// press, without asking again. It reads the clan the clan page last fetched.
class Popup_EditClan : public ClanFormPopup {
public:
    void OnOK() override;
    void OnDestroyClan();

    bool InvokeAction(std::string_view action) override;

protected:
    void OnCreate() override;
};
