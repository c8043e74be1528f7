#include "state/MyPlayer.h"

#include "app/core/EventPublisher.h"
#include "net/WorldClient.h"
#include "state/RecordCopy.h"
#include "state/StateHost.h"

#include <utility>

namespace {

template <class Part>
void KeepPart(std::unique_ptr<Part>& previous, std::unique_ptr<Part>& next) {
    if (!next) next = std::move(previous);
}

}  // namespace

MyPlayer* MyPlayer::Get() {
    StateHost* host = StateHost::Get();
    return host != nullptr ? host->myPlayer() : nullptr;
}

MyPlayer::MyPlayer(const LoginResult& lr, TPlayer tplayer) : tplayer_(std::move(tplayer)) {
    for (const TAchievement& achievement : lr.achievements) achievements.push_back(CopyRecord(achievement));
    if (lr.castle) tcastle_ = std::make_unique<TCastle>(CopyRecord(*lr.castle));
    if (StateHost* host = StateHost::Get()) host->Events().AddListener(*this);
    WorldClient::Get().AddListener(*this);
}

void MyPlayer::Destroy() {
    if (StateHost* host = StateHost::Get()) host->Events().RemoveListener(*this);
    WorldClient::Get().RemoveListener(*this);
}

void MyPlayer::SetTPlayer(TPlayer player) {
    TPlayer previous = std::exchange(tplayer_, std::move(player));
    KeepPart(previous.public_, tplayer_.public_);
    KeepPart(previous.private_, tplayer_.private_);
    KeepPart(previous.game, tplayer_.game);
    KeepPart(previous.privateBag, tplayer_.privateBag);
    KeepPart(previous.clan, tplayer_.clan);
    StateHost::Dispatch(GameEventType::MY_PLAYER_UPDATED);
}

const TItem* MyPlayer::GetItemByItemID(int itemDataID) const {
    if (!tplayer_.privateBag) return nullptr;
    for (const TItem& item : tplayer_.privateBag->items) {
        if (item.dataID == itemDataID) return &item;
    }
    return nullptr;
}

void MyPlayer::HandleEvent(GameEvent&) {}
