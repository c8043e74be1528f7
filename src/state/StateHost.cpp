/*
 * Keeps the installed hub in one plain pointer and forwards the static calls to it. Set stores the
 * address without owning it, so a host has to be uninstalled before it is destroyed. Events and
 * toasts sent while no host is installed are dropped, not queued for a later one.
 */
#include "state/StateHost.h"

#include "app/core/EventPublisher.h"
#include "net/schema/StatusCode.h"

#include <utility>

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

void StateHost::Dispatch(GameEventType type, std::any first) {
    if (installed != nullptr) installed->Events().DispatchEvent(type, std::move(first));
}

bool StateHost::CommonStatus(int status, std::string_view message, bool verbose) {
    if (installed != nullptr) return installed->HandleCommonStatus(status, message, verbose);
    return StatusCode::IsSuccess(status);
}

void StateHost::Toast(const std::string& text) {
    if (installed != nullptr) installed->ShowToast(text);
}

// Judges the status exactly as CommonStatus does without a host.
bool StateHost::HandleCommonStatus(int status, std::string_view, bool) { return StatusCode::IsSuccess(status); }
