#include "social/Popup_ClanInfo.h"

#include <optional>

#include "engine/Log.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"

void Popup_ClanInfo::Initialize(std::int64_t id) {
    clanID = id;
    GetClan request;
    request.clanID = id;
    const engine::Handle<Popup_ClanInfo> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetClan, request,
        [self](const Client::PacketPtr& reply) {
            if (!reply || !self) return;
            std::optional<GetClan::Result> result = Utility::Get<GetClan::Result>(*reply);
            if (!result) {
                engine::Log::Warning("GetClanResult without a body");
                return;
            }
            self->data = std::make_unique<GetClan::Result>(std::move(*result));
            self->Refresh();
        },
        true);
}
