/*
 * Initialize stores the callback and prepares the field; OnOK then passes the text through
 * trimming, the empty check, the word filter and the callback, in that order. A failure at one of
 * these steps leaves the dialog open with the typed text untouched.
 */
#include "ui/Popup_Input.h"

#include "data/BadWordFilter.h"
#include "data/LocalizerUtility.h"
#include "data/UnicodeText.h"
#include "engine/Fields.h"
#include "ui/Popup_Alert.h"
#include "ui/PopupHost.h"
#include "ui/PopupParts.h"

void Popup_Input::OnCreate() {
    UIPopup::OnCreate();
    PopupParts::SetShown(txtDesc, false);
}

void Popup_Input::Initialize(const std::string& title, const std::string& text, InputCallback callback, int maxLength) {
    _callback = std::move(callback);
    PopupParts::SetText(txtTitle, title);
    if (input) {
        input->SetCharacterLimit(maxLength);
        input->SetText(text);
    }
}

void Popup_Input::SetDesc(const std::string& desc) {
    PopupParts::SetText(txtDesc, desc);
    PopupParts::SetShown(txtDesc, true);
}

void Popup_Input::SetOkText(std::string_view text) { PopupParts::SetChildText(btOK, "Text", text); }

void Popup_Input::SetPlaceholder(std::string_view text) {
    if (input) PopupParts::SetText(input->placeholder, text);
}

void Popup_Input::OnOK() {
    if (IsHidden()) return;
    PlayClick();
    // Names typed on a phone keyboard may carry ideographic or no-break spaces.
    const std::string text = UnicodeText::Trim(input ? input->Text() : std::string());
    // Text of nothing but spaces ends here too, without a message.
    if (text.empty()) return;
    if (BadWordFilter::ContainsBadWord(text)) {
        if (PopupHost* host = PopupHost::Get()) {
            // The alert opens with no callback and no price. Without a host the text is still
            // refused, just silently.
            host->ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("AlertContainsBadWord"), {}, -1, -1);
        }
        return;
    }
    // With no callback set, acceptable text simply closes the dialog.
    if (_callback && !_callback(text)) return;
    Hide();
}

void Popup_Input::OnNo() {
    PlayClick();
    Hide();
}

bool Popup_Input::InvokeAction(std::string_view action) {
    if (action != "OnNo") return UIPopup::InvokeAction(action);
    OnNo();
    return true;
}

void Popup_Input::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtTitle", txtTitle);
    fields.Field("txtDesc", txtDesc);
    fields.Field("input", input);
    fields.Field("btOK", btOK);
}
