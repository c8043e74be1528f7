#include "social/Tab_Teams.h"

#include <optional>
#include <utility>

#include "app/core/GameEvent.h"
#include "engine/Log.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "state/StateHost.h"

void Tab_Teams::RequestGet(bool withLoading) {
    const engine::Handle<Tab_Teams> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetClan, GetClan{},
        [self](const Client::PacketPtr& reply) {
            if (!reply || !self) return;
            std::optional<GetClan::Result> result = Utility::Get<GetClan::Result>(*reply);
            if (!result) {
                engine::Log::Warning("GetClanResult without a body");
                return;
            }
            self->HandleGetClan(std::move(*result));
        },
        withLoading);
}

void Tab_Teams::HandleGetClan(GetClan::Result result) {
    // The clan is used whatever the status: a reply without one means no clan.
    data = std::make_unique<GetClan::Result>(std::move(result));
    if (MyPlayer* player = MyPlayer::Get()) {
        player->tclan = data->clan ? std::make_unique<TClan>(CopyRecord(*data->clan)) : nullptr;
    }
    StateHost::Dispatch(GameEventType::MY_CLAN_UPDATED);
}

void Tab_Teams::HandleEvent(GameEvent& e) {
    UIPanel::HandleEvent(e);
    if (e.type == GameEventType::UPDATE_MY_CLAN) RequestGet(false);
    if (e.type == GameEventType::MY_CLAN_UPDATED) Refresh();
}
