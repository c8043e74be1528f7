#include "social/Popup_PlayerInfo.h"

#include <optional>

#include "engine/Log.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/StateHost.h"

void Popup_PlayerInfo::Initialize(std::int64_t id) {
    playerID = id;
    GetPlayerInfo request;
    request.playerID = id;
    const engine::Handle<Popup_PlayerInfo> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetPlayerInfo, request,
        [self](const Client::PacketPtr& reply) {
            if (!reply || !self) return;
            std::optional<GetPlayerInfo::Result> result = Utility::Get<GetPlayerInfo::Result>(*reply);
            if (!result) {
                engine::Log::Warning("GetPlayerInfoResult without a body");
                return;
            }
            if (!StateHost::CommonStatus(result->status, result->message, true) || !result->player) return;
            self->tplayer = std::move(result->player);
            self->Refresh();
        },
        true);
}
