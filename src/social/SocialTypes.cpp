#include "social/SocialTypes.h"

#include "engine/ComponentTypes.h"
#include "social/Popup_Community.h"

void RegisterSocialTypes() {
    engine::ComponentTypes::Get().Register<Popup_Community>(UIPopup::ClassName<Popup_Community>());
}
