/*
 * Answers the free helpers from one installed host, or with false and an empty sprite while there
 * is none.
 */
#include "ui/ToolkitHost.h"

#include "ui/PopupHost.h"

namespace {
// Not owned: a host must be uninstalled before it is destroyed.
ToolkitHost* installed = nullptr;
}

ToolkitHost* ToolkitHost::Get() { return installed; }
void ToolkitHost::Set(ToolkitHost* host) { installed = host; }

namespace toolkit {

bool LobbyTutorialAvailable() { return installed && installed->IsLobbyTutorialAvailable(); }

engine::Sprite GradeSprite(int grade) { return installed ? installed->GradeSprite(grade) : engine::Sprite{}; }

void PlayClick() {
    if (PopupHost* host = PopupHost::Get()) host->PlayFX("click");
}

}  // namespace toolkit
