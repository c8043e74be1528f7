/*
 * The percentage and the cancel button start hidden, and each appears when the hub's caller asks
 * for it.
 */
#include "ui/Popup_Loading.h"

#include <string>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "ui/PopupParts.h"

void Popup_Loading::OnCreate() {
    UIPopup::OnCreate();
    PopupParts::SetShown(txtProgress, false);
    PopupParts::SetShown(btCancel, false);
    engine::Log::Info("Popup_Loading");
}

void Popup_Loading::Reset() { PopupParts::SetShown(txtProgress, false); }

void Popup_Loading::ShowProgress(float progress) {
    // Shown on each call, because OnCreate and Reset hide the label.
    PopupParts::SetShown(txtProgress, true);
    // The cast drops the fraction, so 0.456 reads "45%".
    PopupParts::SetText(txtProgress, std::to_string(static_cast<int>(progress * 100)) + "%");
}

void Popup_Loading::ShowCancel(bool visible, std::function<void()> callback) {
    PopupParts::SetShown(btCancel, visible);
    // The listener is handed over even when the button is being hidden.
    if (btCancel) btCancel->SetListener(std::move(callback), false);
}

void Popup_Loading::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("text", text);
    fields.Field("txtProgress", txtProgress);
    fields.Field("btCancel", btCancel);
}
