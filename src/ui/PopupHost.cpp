/*
 * Holds one process-wide host pointer, replaced by Set without taking ownership.
 */
#include "ui/PopupHost.h"

namespace {
PopupHost* installedHost = nullptr;
}

PopupHost* PopupHost::Get() { return installedHost; }

void PopupHost::Set(PopupHost* host) { installedHost = host; }
