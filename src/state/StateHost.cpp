#include "state/StateHost.h"

#include "app/core/EventPublisher.h"

namespace {

StateHost* installed = nullptr;

}  // namespace

StateHost* StateHost::Get() {
    return installed;
}

void StateHost::Set(StateHost* host) {
    installed = host;
}

void StateHost::Dispatch(GameEventType type) {
    if (installed != nullptr) installed->Events().DispatchEvent(type);
}
