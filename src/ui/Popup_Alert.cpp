/*
 * One dialog serves three button layouts. Initialize fills the message, chooses the buttons and
 * stores the callback; each button or the back key then ends in Close, which calls that callback
 * and hides the popup. Parts the template lacks are skipped.
 */
#include "ui/Popup_Alert.h"

#include "app/core/UtilityFormat.h"
#include "engine/Fields.h"
#include "ui/PopupHost.h"
#include "ui/PopupParts.h"

void Popup_Alert::OnCreate() {
    UIPopup::OnCreate();
    PopupParts::SetShown(panelItems, false);
}

void Popup_Alert::Initialize(Type type, const std::string& text, Callback callback, int price, int cashPrice) {
    PopupParts::SetText(txtDesc, text);
    PopupParts::SetShown(btOK, type == Type::OK);
    PopupParts::SetShown(btYes, type == Type::YES_NO);
    PopupParts::SetShown(btYesBuy, type == Type::YES_BUY_NO);
    // The no button belongs to both question types; an OK alert shows btOK alone.
    PopupParts::SetShown(btNo, type == Type::YES_NO || type == Type::YES_BUY_NO);
    if (type == Type::YES_BUY_NO) ShowPrice(price, cashPrice);
    _callback = std::move(callback);
}

void Popup_Alert::ShowPrice(int price, int cashPrice) {
    // A negative cashPrice means the price is in coins: price 500 with cashPrice -1 shows the coin
    // icon and 500, while cashPrice 20 shows the ruby icon and 20. A cashPrice of 0 still counts
    // as rubies.
    const bool coins = cashPrice < 0;
    if (imgPriceType) {
        PopupHost* host = PopupHost::Get();
        // Without a host the icon is cleared, yet the amount is still written.
        imgPriceType->sprite = !host ? engine::Sprite{} : coins ? host->CoinSprite() : host->RubySprite();
    }
    PopupParts::SetText(txtPrice, Utility::ToMoneyNum(coins ? price : cashPrice));
}

void Popup_Alert::ShowIcon(const engine::Sprite& sprite) {
    if (!imgIcon) return;
    imgIcon->sprite = sprite;
    imgIcon->Owner().SetActive(static_cast<bool>(sprite));
}

void Popup_Alert::OnOK() { Close(1); }

void Popup_Alert::OnNo() { Close(0); }

void Popup_Alert::OnCancel() { OnNo(); }

void Popup_Alert::Close(int result) {
    // The answer is given once: a second press before the object goes would
    // repeat the caller's action (a second purchase, a second request).
    if (IsHidden()) return;
    PlayClick();
    // The callback runs before Hide, so the alert is still open while the caller acts on the
    // answer.
    if (_callback) _callback(result);
    Hide();
}

void Popup_Alert::Refresh() {
    UIPopup::Refresh();
    if (tableItems) tableItems->ReloadData();
}

bool Popup_Alert::InvokeAction(std::string_view action) {
    if (action != "OnNo") return UIPopup::InvokeAction(action);
    OnNo();
    return true;
}

void Popup_Alert::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtDesc", txtDesc);
    fields.Field("btOK", btOK);
    fields.Field("btYes", btYes);
    fields.Field("btYesBuy", btYesBuy);
    fields.Field("btNo", btNo);
    fields.Field("imgIcon", imgIcon);
    fields.Field("imgPriceType", imgPriceType);
    fields.Field("txtPrice", txtPrice);
    fields.Field("panelItems", panelItems);
    fields.Field("tableItems", tableItems);
}
