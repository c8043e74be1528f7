/*
 * Ties class names to component types so that popup templates can create their components, and
 * hands the scene base two callbacks for showing server pushes. RegisterPopupTypes has to run
 * before the first of these templates is made or a push arrives. A new popup needs both its header
 * above and its own registration below, because nothing here finds classes by itself.
 */
#include "popups/PopupTypes.h"

#include <utility>

#include "app/FramePopups.h"
#include "app/GameManager.h"
#include "engine/ComponentTypes.h"
#include "popups/Panel_Deck.h"
#include "popups/Panel_SeasonPass.h"
#include "popups/Popup_Achievements.h"
#include "popups/Popup_AvatarInfo.h"
#include "popups/Popup_BuyItem.h"
#include "popups/Popup_CardInfo.h"
#include "popups/Popup_CreateRoom.h"
#include "popups/Popup_EditTeam.h"
#include "popups/Popup_EventAttendance.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GameResult_SinglePlay.h"
#include "popups/Popup_GameResult_Statistics.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "popups/Popup_GuideQuest.h"
#include "popups/Popup_ItemTooltip.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_ModeHistory.h"
#include "popups/Popup_ModeLobby.h"
#include "popups/Popup_ModeRewardInfo.h"
#include "popups/Popup_Notice.h"
#include "popups/Popup_Quests.h"
#include "popups/Popup_RankRewardInfo.h"
#include "popups/Popup_RankSeasonEnd.h"
#include "popups/Popup_RankSeasonEndRewardInfo.h"
#include "popups/Popup_RankTierChanged.h"
#include "popups/Popup_Ranking.h"
#include "popups/Popup_Rooms.h"
#include "popups/Popup_SelectBoss.h"
#include "popups/Popup_SelectChannel.h"
#include "popups/Popup_SelectMode.h"
#include "popups/Popup_SeasonPass.h"
#include "popups/Popup_SeasonPass_Promotion.h"
#include "popups/Popup_SelectWave.h"
#include "popups/Popup_SetEmblem.h"
#include "popups/Popup_SinglePlayLobby.h"
#include "popups/Popup_Tiers.h"
#include "popups/Popup_Tutorial_Skip.h"

namespace {

// Takes the registry name from the class itself, so for popups the name and the type cannot drift
// apart. Types registered with a written-out name need that text changed by hand when the class is
// renamed.
template <class T>
void Register() {
    engine::ComponentTypes::Get().Register<T>(UIPopup::ClassName<T>());
}

}  // namespace

void RegisterPopupTypes() {
    // The panels are plain components rather than popups, so they do not go through the Register
    // helper and their names are spelled out.
    engine::ComponentTypes::Get().Register<Panel_Deck>("Panel_Deck");
    engine::ComponentTypes::Get().Register<Panel_SeasonPass>("Panel_SeasonPass");
    Register<Popup_Achievements>();
    Register<Popup_AvatarInfo>();
    Register<Popup_BuyItem>();
    Register<Popup_CardInfo>();
    Register<Popup_CreateRoom>();
    Register<Popup_EditTeam>();
    // A part used inside the team popup needs an entry of its own; registering the popup does not
    // cover it.
    engine::ComponentTypes::Get().Register<Popup_EditTeam_Cell>("Popup_EditTeam_Cell");
    Register<Popup_EventAttendance>();
    Register<Popup_GameResult>();
    Register<Popup_GameResult_SinglePlay>();
    Register<Popup_GameResult_Statistics>();
    Register<Popup_GotItems>();
    Register<Popup_GotItems_Simple>();
    Register<Popup_GuideQuest>();
    Register<Popup_ItemTooltip>();
    Register<Popup_Matching>();
    Register<Popup_ModeHistory>();
    Register<Popup_ModeLobby>();
    Register<Popup_ModeRewardInfo>();
    Register<Popup_Notice>();
    Register<Popup_Quests>();
    Register<Popup_RankRewardInfo>();
    Register<Popup_RankSeasonEnd>();
    Register<Popup_RankSeasonEndRewardInfo>();
    Register<Popup_RankTierChanged>();
    Register<Popup_Ranking>();
    Register<Popup_Rooms>();
    Register<Popup_SelectBoss>();
    Register<Popup_SelectChannel>();
    Register<Popup_SelectMode>();
    Register<Popup_SeasonPass>();
    Register<Popup_SeasonPass_Promotion>();
    Register<Popup_SelectWave>();
    Register<Popup_SetEmblem>();
    Register<Popup_SinglePlayLobby>();
    Register<Popup_Tiers>();
    Register<Popup_Tutorial_Skip>();
    // This popup and AvatarView have no header of their own in the list above: their declarations
    // arrive through one of the other includes, so removing an include that looks unused can break
    // these lines.
    Register<Popup_UpgradeSuccess>();
    engine::ComponentTypes::Get().Register<AvatarView>("AvatarView");
    Popup_ItemTooltip::InstallInHub();
    // The scene base shows these for the servers' pushes.
    FramePopups::Install(
        [](int itemDataID, std::vector<TItem> items, const std::string& title) {
            // The list is received by value and moved on, so the items are handed over without a
            // second copy.
            Popup_GotItems::Show(itemDataID, std::move(items), title, nullptr);
        },
        [](const ShowRankTierChanged& l) {
            // ShowPopup may give no popup, in which case the tier change is simply not shown.
            if (auto* popup = GameManager::Get().ShowPopup<Popup_RankTierChanged>()) popup->Initialize(l, nullptr);
        });
}
