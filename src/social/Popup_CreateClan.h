#pragma once

#include "social/ClanFormPopup.h"

// Founds a clan. The first visible clan emblem is pictured, but the request
// carries emblem 0 until the player picks one (the server decides what 0
// means); the language starts at the device's own when the list has it.
// An empty name sends nothing.
class Popup_CreateClan : public ClanFormPopup {
public:
    void OnOK() override;

protected:
    void OnCreate() override;
};
