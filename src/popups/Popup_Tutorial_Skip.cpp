#include "popups/Popup_Tutorial_Skip.h"

#include "app/GameManager.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"

void Popup_Tutorial_Skip::OnOK() {
    const auto confirmed = [popup = engine::Handle<Popup_Tutorial_Skip>(this)] {
        if (popup && !popup->IsHidden()) popup->UIPopup::OnOK();
    };
    if (skipTutorial) {
        skipTutorial(confirmed);
        return;
    }
    WorldClient::Get().SendPacket(
        Packet::Type::TutorialSkip, TutorialSkip{},
        [confirmed](const Client::PacketPtr& reply) {
            if (!reply) return;
            const auto result = Utility::Get<TutorialSkip::Result>(*reply);
            if (result && GameManager::Get().HandleCommonStatus(result->status, result->message)) confirmed();
        },
        true);
}
