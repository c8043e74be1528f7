#pragma once

#include <string>

#include "ui/UIPopup.h"

// The confirmation dialog behind the hub's ShowAlert: a message with OK,
// yes/no or buy/no buttons. It reports 1 for OK, yes and buy, 0 for no and
// the back key, then closes.
class Popup_Alert : public UIPopup {
public:
    enum class Type : int { OK = 0, YES_NO = 1, YES_BUY_NO = 2 };

    // Callers without a price pass -1 for both prices.
    void Initialize(Type type, const std::string& text, Callback callback, int price, int cashPrice);

    void OnOK() override;
    void OnNo();
    void OnCancel() override;

private:
    void Close(int result);

    Callback _callback;
};
