/*
 * Shows a short message that dismisses itself. Initialize sets the text and starts a timed fade
 * with a callback that leads to HideAnimated, while OnStart turns off input on the canvas group so
 * that touches reach what lies beneath.
 */
#include "ui/Popup_Toast.h"

#include "engine/Fields.h"
#include "engine/widgets/CanvasGroup.h"
#include "ui/PopupParts.h"
#include "ui/TimedMessage.h"

void Popup_Toast::OnStart() {
    // Not the base step: a toast neither refreshes nor reports its opening.
    if (auto* group = Owner().GetComponent<engine::CanvasGroup>()) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void Popup_Toast::Initialize(const std::string& message) {
    PopupParts::SetText(text, message);
    // The callback holds a handle instead of a bare pointer, so a toast destroyed before it runs
    // is skipped.
    TimedMessage::FadeIn(*this, Owner().GetComponent<engine::CanvasGroup>(), {},
                         [toast = engine::Handle<Popup_Toast>(this)] {
                             if (toast) toast->HideAnimated();
                         });
}

void Popup_Toast::HideAnimated() { TimedMessage::FadeOut(*this, Owner().GetComponent<engine::CanvasGroup>()); }

void Popup_Toast::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("text", text);
}
