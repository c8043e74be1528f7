#include "social/Popup_Mailbox.h"

#include "app/GameManager.h"

bool Popup_Mailbox::HasNew() {
    const GameManager& hub = GameManager::Get();
    return hub.loginResult && hub.loginResult->badgeNewMails;
}
