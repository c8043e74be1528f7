#include "popups/Popup_ModeLobby.h"

#include "app/GameManager.h"
#include "state/Room.h"

void Popup_ModeLobby::OnCreate() {
    UIPopup::OnCreate();
    if (const Room* joined = GameManager::Get().room()) roomSerial_ = joined->serial;
}

Room* Popup_ModeLobby::room() const {
    Room* joined = GameManager::Get().room();
    return joined != nullptr && joined->serial == roomSerial_ ? joined : nullptr;
}
