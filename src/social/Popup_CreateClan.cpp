/*
 * Prefills the founding form when it is created, then on OK gathers its fields into one CreateClan
 * request, using the inputs and helpers of ClanFormPopup.
 */
#include "social/Popup_CreateClan.h"

#include "data/ResourceManager.h"
#include "data/UnicodeText.h"
#include "platform/PlatformManager.h"

namespace {

// Takes the first match in table order, skipping hidden emblems, and gives 0 when there is none.
std::int32_t FirstClanEmblem() {
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.type == ResourceItem::Type::CLAN_EMBLEM && item.visible) return item.id;
    }
    return 0;
}

}  // namespace

void Popup_CreateClan::OnCreate() {
    ClanFormPopup::OnCreate();
    ClanParts::SetEmblem(imgLogo.Get(), FirstClanEmblem());
    language_.Select(PlatformManager::GetLanguage());
    OnAddMinLevel(0);
    OnAddLanguage(0);
}

void Popup_CreateClan::OnOK() {
    PlayClick();
    // A step of 0 changes no choice but applies the limits again, so text typed since the last
    // step is settled before MinLevel is read.
    OnAddMinLevel(0);
    OnAddLanguage(0);
    const std::string name = inputName ? UnicodeText::Trim(inputName->Text()) : std::string();
    if (name.empty()) return;
    CreateClan request;
    request.name = name;
    request.desc = inputDesc ? UnicodeText::Trim(inputDesc->Text()) : std::string();
    request.clanLogoID = logoID;
    request.minLevel = MinLevel();
    request.language = language_.Chosen();
    Send<CreateClan::Result>(Packet::Type::CreateClan, request, true);
}
