#include "social/SocialTypes.h"

#include "engine/ComponentTypes.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_Community.h"
#include "social/Popup_CreateAccount.h"
#include "social/Popup_Friends.h"
#include "social/Popup_Mailbox.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Popup_PlayerMenu.h"
#include "social/Popup_SelectPlayer.h"
#include "social/Tab_Teams.h"

void RegisterSocialTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    types.Register<Popup_Community>(UIPopup::ClassName<Popup_Community>());
    types.Register<Popup_ClanInfo>(UIPopup::ClassName<Popup_ClanInfo>());
    types.Register<Popup_PlayerInfo>(UIPopup::ClassName<Popup_PlayerInfo>());
    types.Register<Popup_CreateAccount>(UIPopup::ClassName<Popup_CreateAccount>());
    types.Register<Popup_Mailbox>(UIPopup::ClassName<Popup_Mailbox>());
    types.Register<Popup_Friends>(UIPopup::ClassName<Popup_Friends>());
    types.Register<Popup_SelectPlayer>(UIPopup::ClassName<Popup_SelectPlayer>());
    types.Register<Popup_PlayerMenu>(UIPopup::ClassName<Popup_PlayerMenu>());
    types.Register<Tab_Teams>("Tab_Teams");
}
