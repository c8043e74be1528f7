/*
 * Keeps the installed host as a plain pointer, without owning it.
 */
#include "platform/PlatformHost.h"

namespace {

PlatformHost* installed = nullptr;

}  // namespace

PlatformHost* PlatformHost::Get() { return installed; }

void PlatformHost::Set(PlatformHost* host) { installed = host; }
