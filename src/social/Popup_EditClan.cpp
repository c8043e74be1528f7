/*
 * Fills the clan form from the clan record held by MyPlayer and sends either the edited values or
 * a request to dissolve the clan.
 */
#include "social/Popup_EditClan.h"

#include <string>

#include "state/MyPlayer.h"

void Popup_EditClan::OnCreate() {
    ClanFormPopup::OnCreate();
    const MyPlayer* player = MyPlayer::Get();
    // With no player or no clan the inputs keep their template text, and the steps after this
    // block still run.
    if (const TClan* clan = player ? player->tclan.get() : nullptr) {
        logoID = clan->emblemID;
        if (inputName) inputName->SetText(clan->name);
        if (inputDesc) inputDesc->SetText(clan->desc);
        if (inputMinRankEXP) inputMinRankEXP->SetText(std::to_string(clan->minLevel));
        language_.Select(clan->language);
    }
    // Drawn after logoID has been taken from the clan, so the picture and the emblem that OnOK
    // sends agree.
    ClanParts::SetEmblem(imgLogo.Get(), logoID);
    // A clan minimum above the player's own level is lowered to it.
    OnAddMinLevel(0);
    OnAddLanguage(0);
}

void Popup_EditClan::OnOK() {
    PlayClick();
    // Settles the typed level and the language before they are read into the request.
    OnAddMinLevel(0);
    OnAddLanguage(0);
    EditClan request;
    // As typed: an emptied description is sent empty.
    request.desc = inputDesc ? inputDesc->Text() : std::string();
    request.clanLogoID = logoID;
    request.minLevel = MinLevel();
    request.language = language_.Chosen();
    Send<EditClan::Result>(Packet::Type::EditClan, request, true);
}

void Popup_EditClan::OnDestroyClan() {
    PlayClick();
    Send<DestroyClan::Result>(Packet::Type::DestroyClan, DestroyClan{}, false);
}

bool Popup_EditClan::InvokeAction(std::string_view action) {
    if (action != "OnDestroyClan") return ClanFormPopup::InvokeAction(action);
    OnDestroyClan();
    return true;
}
