/*
 * Ties a scene's three event subscriptions to its creation and destruction, and supplies empty
 * Refresh and HandleEvent bodies so that a derived scene overrides just what it needs.
 */
#include "ui/UIPanel.h"

#include "app/core/EventPublisher.h"
#include "engine/Input.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "ui/PopupHost.h"

void UIPanel::OnCreate() {
    if (PopupHost* host = PopupHost::Get()) host->Events().AddListener(*this);
    WorldClient::Get().AddListener(*this);
    EdgeClient::Get().AddListener(*this);
}

void UIPanel::OnStart() { Refresh(); }

void UIPanel::OnDestroy() {
    if (PopupHost* host = PopupHost::Get()) host->Events().RemoveListener(*this);
    WorldClient::Get().RemoveListener(*this);
    EdgeClient::Get().RemoveListener(*this);
}

void UIPanel::Refresh() {}

void UIPanel::HandleEvent(GameEvent&) {}

bool UIPanel::IsPointerOnUI(int button) const {
    const engine::Input& input = engine::Input::Get();
    for (const int pointer : input.PointersDown()) {
        // With fingers 0 and 1 down, a `button` of 1 skips finger 0, while -1 tests both until one
        // hits.
        if (button >= 0 && pointer != button) continue;
        if (input.IsPointerOverTarget(pointer)) return true;
    }
    return false;
}
