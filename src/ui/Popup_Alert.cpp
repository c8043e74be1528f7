#include "ui/Popup_Alert.h"

void Popup_Alert::Initialize(Type, const std::string&, Callback callback, int, int) { _callback = std::move(callback); }

void Popup_Alert::OnOK() { Close(1); }

void Popup_Alert::OnNo() { Close(0); }

void Popup_Alert::OnCancel() { OnNo(); }

void Popup_Alert::Close(int result) {
    // The answer is given once: a second press before the object goes would
    // repeat the caller's action (a second purchase, a second request).
    if (IsHidden()) return;
    PlayClick();
    if (_callback) _callback(result);
    Hide();
}
