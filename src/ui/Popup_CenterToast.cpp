/*
 * Fills the toast from the server's message and then leaves its life to the timed fades: the
 * fade-in's last callback calls HideAnimated, which starts the fade-out.
 */
#include "ui/Popup_CenterToast.h"

#include <string>

#include "engine/Fields.h"
#include "engine/widgets/CanvasGroup.h"
#include "ui/PopupParts.h"
#include "ui/TimedMessage.h"

void Popup_CenterToast::Initialize(const ShowCenterToast& l) {
    // The sign is tested before the cast, since a negative id would turn into a huge unsigned
    // value. With three icons, ids 0 to 2 are known.
    const bool known = l.iconID >= 0 && static_cast<std::size_t>(l.iconID) < spriteIcons.size();
    if (imgIcon) {
        imgIcon->sprite = known ? spriteIcons[static_cast<std::size_t>(l.iconID)] : engine::Sprite{};
        // An empty sprite in the list also disables the image.
        imgIcon->SetEnabled(known && imgIcon->sprite);
    }
    PopupParts::SetText(txtTitle, l.text);
    PopupParts::SetText(txtPrice, std::to_string(l.addClanMoney));
    TimedMessage::FadeIn(*this, Owner().GetComponent<engine::CanvasGroup>(), {},
                         [toast = engine::Handle<Popup_CenterToast>(this)] {
                             if (toast) toast->HideAnimated();
                         });
}

void Popup_CenterToast::HideAnimated() { TimedMessage::FadeOut(*this, Owner().GetComponent<engine::CanvasGroup>()); }

void Popup_CenterToast::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgIcon", imgIcon);
    fields.Field("txtTitle", txtTitle);
    fields.Field("txtPrice", txtPrice);
    fields.Field("spriteIcons", spriteIcons);
}
