/*
 * Supplies the popup gallery with its list of popups and with sample content for them.
 * PopupTemplates reads the names from the resource folder, OpenedOnARoad names those to leave out,
 * and OpenFilled opens one by name and hands it data through the popup's own calls. SomeCards and
 * SampleClan build the larger samples. The card, avatar and profile samples come from MyPlayer,
 * which is why the gallery test enters the lobby before it calls OpenFilled.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "engine/Screen.h"
#include "data/ResourceItem.h"
#include "popups/Popup_AvatarInfo.h"
#include "popups/Popup_CardInfo.h"
#include "popups/Popup_EventAttendance.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_ItemTooltip.h"
#include "popups/Popup_GotItems_Simple.h"
#include "state/MyPlayer.h"
#include "popups/Popup_Notice.h"
#include "popups/Popup_RankSeasonEnd.h"
#include "popups/Popup_RankTierChanged.h"
#include "popups/Popup_SelectBoss.h"
#include "popups/Popup_SelectWave.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Popup_PlayerMenu.h"
#include "popups/Popup_SetEmblem.h"
#include "social/Popup_ClanInfo.h"
#include "ui/Popup_CenterToast.h"
#include "ui/Popup_ChangeColor.h"
#include "ui/Popup_Input.h"
#include "ui/Popup_Select.h"

namespace gallery {

// The popups the road tests open with what fills them: the rest are opened
// here over the lobby.
inline const std::set<std::string>& OpenedOnARoad() {
    // A name belongs here only while another test shoots that popup, since the popup gallery skips
    // it: Popup_BuyItem, for one, is shot by the shop purchase test. The set is built on the first
    // call and shared after that.
    static const std::set<std::string> names = {
        "Popup_SelectMode", "Popup_GameResult", "Popup_GameResult_Statistics",
        "Popup_GameResult_SinglePlay", "Popup_Rooms", "Popup_CreateRoom", "Popup_ModeLobby", "Popup_BuyItem"};
    return names;
}

inline std::vector<std::string> PopupTemplates() {
    std::vector<std::string> names;
    // The folder is the source of the list, so a new .json template joins the gallery without a
    // change here. Popup_Toast.json gives Popup_Toast; files with another extension are passed
    // over.
    for (const auto& entry : std::filesystem::directory_iterator(CLIENT_SOURCE_DIR "/resources/Popups")) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    // Directory iteration has no fixed order; sorting makes the gallery open the popups in the
    // same one on each machine.
    std::ranges::sort(names);
    return names;
}

// A few of the player's cards, as a reward shows them.
inline std::vector<TItem> SomeCards() {
    std::vector<TItem> cards;
    for (const TItem* card : MyPlayer::Get()->allCards()) {
        // At most three cards: a player with five gives three, one with none gives an empty
        // vector, which callers have to expect.
        if (cards.size() < 3) cards.push_back(MyPlayer::Get()->GetOrCreateItem(card->dataID));
    }
    return cards;
}

// What fills a popup the way the game opens it; the rest open bare, as
// their template makes them.
// A clan of three members, one of them its master.
inline GetClan::Result SampleClan() {
    GetClan::Result reply;
    reply.clan = std::make_unique<TClan>();
    TClan& clan = *reply.clan;
    clan.id = 12;
    clan.name = "Night Wolves";
    clan.level = 4;
    clan.master = "Camper";
    clan.desc = "Friendly clan, daily card help.";
    clan.emblemID = 12001;
    clan.exp = 420;
    clan.maxEXP = 1000;
    clan.maxPlayers = 30;
    clan.onlinePlayers = 2;
    clan.totalRankEXP = 15320;
    clan.ranking = 7;
    const char* names[] = {"Camper", "Duelist", "Rookie"};
    // The rank EXP comes to 8000, 5500 and 3000. The first two members are online, which agrees
    // with onlinePlayers above, and member 0 is both the clan's master by name and the one with
    // role 1000.
    for (int i = 0; i < 3; ++i) {
        TPlayer member;
        member.id = 100 + i;
        member.public_ = std::make_unique<TPlayerPublic>();
        member.public_->name = names[i];
        member.public_->rankEXP = 8000 - 2500 * i;
        member.public_->online = i < 2;
        member.public_->emblemDataID = 11000;
        member.clan = std::make_unique<TPlayerClan>();
        member.clan->role = i == 0 ? 1000 : -1;
        clan.players.push_back(std::move(member));
    }
    return reply;
}

// Popups with a call of their own return early; the others go through ShowPopup and the chain of
// casts below. A dynamic_cast of null, or to a type the popup is not, gives null, so an unmatched
// popup comes back bare and a failed ShowPopup comes back as null.
inline UIPopup* OpenFilled(const std::string& name) {
    GameManager& game = GameManager::Get();
    if (name == "Popup_Alert") return game.ShowAlert(Popup_Alert::Type::YES_NO, "Do you want to leave the game?");
    if (name == "Popup_Toast") {
        game.ShowToast("Saved.");
        // The toast is looked up by name after the call; with none open under that name the result
        // is null, which the gallery test reports as a failure.
        return game.popups.Named(name).empty() ? nullptr : game.popups.Named(name).front();
    }
    if (name == "Popup_CenterLabel") {
        game.ShowCenterLabel("Wave 3", {1, 1, 1, 1});
        return game.popups.Named(name).empty() ? nullptr : game.popups.Named(name).front();
    }
    if (name == "Popup_PlayerMenu") {
        // A friend of the development world's, touched mid-screen.
        TPlayer friendPlayer;
        friendPlayer.id = 900001;
        return Popup_PlayerMenu::Show(Popup_PlayerMenu::Type::FRIENDS, friendPlayer, engine::Screen::Size() * 0.5f,
                                      std::nullopt, {});
    }
    if (name == "Popup_ItemTooltip") {
        const std::vector<TItem> cards = SomeCards();
        // Without a card there is nothing for the tooltip to show, so no popup is opened. The card
        // popups further down differ: they are open already and just stay unfilled.
        if (cards.empty()) return nullptr;
        return Popup_ItemTooltip::Show(cards.front(), engine::Vec2{300, 700}, std::nullopt, TooltipType::UNKNOWN, {});
    }
    UIPopup* popup = game.ShowPopup(name);
    if (auto* profile = dynamic_cast<Popup_PlayerInfo*>(popup)) profile->Initialize(MyPlayer::Get()->id());
    if (auto* card = dynamic_cast<Popup_CardInfo*>(popup)) {
        const std::vector<const TItem*> owned = MyPlayer::Get()->allCards();
        if (!owned.empty()) card->Initialize(*owned.front(), false, {});
    }
    if (auto* shown = dynamic_cast<Popup_UpgradeSuccess*>(popup)) {
        const std::vector<const TItem*> owned = MyPlayer::Get()->allCards();
        if (!owned.empty()) shown->Initialize(*owned.front());
    }
    if (auto* hero = dynamic_cast<Popup_AvatarInfo*>(popup)) {
        // Each link may be missing: the public data, the equipped avatar, its definition.
        // Initialize needs the definition itself, so one gap leaves the popup as its template made
        // it.
        const TPlayerPublic* own = MyPlayer::Get()->tplayer().public_.get();
        const TItem* equipped = own ? own->avatar.get() : nullptr;
        const ResourceItem* definition = equipped ? ResourceItem::Get(equipped->dataID) : nullptr;
        if (definition) hero->Initialize(*definition, equipped, 0, true, {});
    }
    if (auto* tier = dynamic_cast<Popup_RankTierChanged*>(popup)) {
        ShowRankTierChanged change;
        change.oldTierID = 20000;
        change.rankEXP = 120;
        change.newTierID = 20001;
        tier->Initialize(change, nullptr);
    }
    if (auto* seasonEnd = dynamic_cast<Popup_RankSeasonEnd*>(popup)) {
        ShowSeasonEnd ended;
        ended.tierID = 20003;
        ended.rankEXP = 812;
        TItem rubies, coins;
        rubies.dataID = -2;
        rubies.count = 75;
        coins.dataID = -1;
        coins.count = 3000;
        ended.items.push_back(std::move(rubies));
        ended.items.push_back(std::move(coins));
        seasonEnd->Initialize(ended);
    }
    if (auto* wave = dynamic_cast<Popup_SelectWave*>(popup)) wave->Initialize(3);
    if (auto* boss = dynamic_cast<Popup_SelectBoss*>(popup)) boss->Initialize(401);
    if (auto* toast = dynamic_cast<Popup_CenterToast*>(popup)) {
        ShowCenterToast shown;
        shown.text = "Your clan got 100 coins.";
        shown.addClanMoney = 100;
        toast->Initialize(shown);
    }
    if (auto* select = dynamic_cast<Popup_Select*>(popup)) select->Initialize("Invite a friend", "", {"Camper", "Duelist"}, {});
    if (auto* colour = dynamic_cast<Popup_ChangeColor*>(popup)) colour->Initialize("Name colour", "Choose the colour of your name.", {});
    if (auto* reveal = dynamic_cast<Popup_GotItems*>(popup)) reveal->Initialize(0, SomeCards(), "Rewards", {});
    if (auto* simple = dynamic_cast<Popup_GotItems_Simple*>(popup)) simple->Initialize(SomeCards(), "Rewards", {});
    if (auto* input = dynamic_cast<Popup_Input*>(popup)) input->SetDesc("Enter your nickname.");
    if (auto* emblems = dynamic_cast<Popup_SetEmblem*>(popup)) {
        emblems->Initialize(ResourceItem::Type::EMBLEM, MyPlayer::Get()->tplayer().public_->emblemDataID, {});
    }
    if (auto* attendance = dynamic_cast<Popup_EventAttendance*>(popup)) {
        ShowEventAttendance day;
        day.dayContinued = 3;
        attendance->Initialize(day, nullptr);
    }
    if (auto* notices = dynamic_cast<Popup_Notice*>(popup)) notices->Initialize(true);
    // 12 is also the clan.id that SampleClan sets, so the ID passed and the reply name the same
    // clan.
    if (auto* clan = dynamic_cast<Popup_ClanInfo*>(popup)) clan->ShowReply(12, SampleClan());
    return popup;
}

}  // namespace gallery
