#pragma once

#include "ui/UIPopup.h"

// The mailbox. Its badge is the sign-in's new-mail flag.
class Popup_Mailbox : public UIPopup {
public:
    // The last LoginResult's badgeNewMails; false before a sign-in.
    static bool HasNew();
};
