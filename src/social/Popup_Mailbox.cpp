#include "social/Popup_Mailbox.h"

#include "app/GameManager.h"

bool Popup_Mailbox::HasNew() {
    // Asking for the badge must not make the hub.
    if (!GameManager::Has()) return false;
    const GameManager& hub = GameManager::Get();
    return hub.loginResult && hub.loginResult->badgeNewMails;
}
