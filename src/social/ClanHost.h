#pragma once

#include <string>
#include <string_view>

#include "state/StateHost.h"
#include "ui/PopupHost.h"
#include "ui/UIPopup.h"

// What the clan screens ask of the hub, through the interfaces it installs,
// so that the screens run the same under a stand-in hub. Main thread only.
namespace ClanHost {

inline void Click() {
    if (PopupHost* host = PopupHost::Get()) host->PlayFX("click");
}

inline UIPopup* Show(std::string_view name) {
    PopupHost* host = PopupHost::Get();
    return host ? host->ShowPopup(name) : nullptr;
}

template <class T>
T* Show() {
    return dynamic_cast<T*>(Show(UIPopup::ClassName<T>()));
}

// The server's message shown when there is one; true for a success.
inline bool Reported(int status, std::string_view message) { return StateHost::CommonStatus(status, message, true); }

}  // namespace ClanHost
