/*
 * Enters the social popups and tabs in the engine's component registry, one Register call for each
 * type. The popups take their names from UIPopup::ClassName, while the tabs give theirs as string
 * literals.
 */
#include "social/SocialTypes.h"

#include "engine/ComponentTypes.h"
#include "social/Popup_ClanFilter.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_ClanMenu.h"
#include "social/Popup_Clan_CardRequest.h"
#include "social/Popup_Community.h"
#include "social/Popup_CreateAccount.h"
#include "social/Popup_Friends.h"
#include "social/Popup_CreateClan.h"
#include "social/Popup_EditClan.h"
#include "social/Popup_Mailbox.h"
#include "social/Popup_MainMenu.h"
#include "social/Popup_Menu.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Tab_Team_CardRequests.h"
#include "social/Popup_PlayerMenu.h"
#include "social/Popup_SelectPlayer.h"
#include "social/Tab_Team_Shop.h"
#include "social/Tab_Teams.h"
#include "social/Tab_Teams_Members.h"
#include "social/Tab_Teams_Search.h"

void RegisterSocialTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    // A new popup needs its include above and a line like this one; without an entry, its template
    // could not be instantiated. The type argument and the one given to ClassName have to be the
    // same, or a template would produce a different component than its name says.
    types.Register<Popup_Community>(UIPopup::ClassName<Popup_Community>());
    types.Register<Popup_ClanInfo>(UIPopup::ClassName<Popup_ClanInfo>());
    types.Register<Popup_PlayerInfo>(UIPopup::ClassName<Popup_PlayerInfo>());
    types.Register<Popup_CreateAccount>(UIPopup::ClassName<Popup_CreateAccount>());
    types.Register<Popup_Mailbox>(UIPopup::ClassName<Popup_Mailbox>());
    types.Register<Popup_Friends>(UIPopup::ClassName<Popup_Friends>());
    types.Register<Popup_SelectPlayer>(UIPopup::ClassName<Popup_SelectPlayer>());
    types.Register<Popup_PlayerMenu>(UIPopup::ClassName<Popup_PlayerMenu>());
    types.Register<Popup_MainMenu>(UIPopup::ClassName<Popup_MainMenu>());
    types.Register<Popup_Menu>(UIPopup::ClassName<Popup_Menu>());
    // The literal repeats the class name by hand. Renaming the class does not change it, so the
    // two have to be kept in step, and templates that use the old name have to follow.
    types.Register<Tab_Teams>("Tab_Teams");
    types.Register<Tab_Team_CardRequests>("Tab_Team_CardRequests");
    types.Register<Popup_Clan_CardRequest>(UIPopup::ClassName<Popup_Clan_CardRequest>());
    types.Register<Popup_ClanFilter>(UIPopup::ClassName<Popup_ClanFilter>());
    types.Register<Popup_ClanMenu>(UIPopup::ClassName<Popup_ClanMenu>());
    types.Register<Popup_CreateClan>(UIPopup::ClassName<Popup_CreateClan>());
    types.Register<Popup_EditClan>(UIPopup::ClassName<Popup_EditClan>());
    types.Register<Tab_Team_Shop>("Tab_Team_Shop");
    types.Register<Tab_Teams_Members>("Tab_Teams_Members");
    types.Register<Tab_Teams_Search>("Tab_Teams_Search");
}
