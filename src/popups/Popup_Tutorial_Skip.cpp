/*
 * Turns the confirm button into a skip request and closes the popup only when that request reports
 * success.
 */
#include "popups/Popup_Tutorial_Skip.h"

#include "app/GameManager.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"

void Popup_Tutorial_Skip::OnOK() {
    // The handle is tested when the answer comes, as the popup may be gone or hidden by then. The
    // qualified call reaches the base's confirm; a plain OnOK would send the skip again.
    const auto confirmed = [popup = engine::Handle<Popup_Tutorial_Skip>(this)] {
        if (popup && !popup->IsHidden()) popup->UIPopup::OnOK();
    };
    if (skipTutorial) {
        skipTutorial(confirmed);
    } else {
        SkipOnWorldServer(confirmed);
    }
}

void Popup_Tutorial_Skip::SkipOnWorldServer(std::function<void()> onSkipped) {
    WorldClient::Get().SendPacket(
        Packet::Type::TutorialSkip, TutorialSkip{},
        [onSkipped = std::move(onSkipped)](const Client::PacketPtr& reply) {
            if (!reply) return;
            const auto result = Utility::Get<TutorialSkip::Result>(*reply);
            if (result && GameManager::Get().HandleCommonStatus(result->status, result->message)) onSkipped();
        },
        true);
}
