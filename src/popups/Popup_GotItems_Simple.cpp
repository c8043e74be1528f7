#include "popups/Popup_GotItems_Simple.h"

#include <utility>

#include "app/UtilitySceneGraph.h"
#include "engine/widgets/Label.h"

void Popup_GotItems_Simple::Initialize(const std::string& title, std::vector<TItem> items, CloseCallback onClose) {
    if (auto* label = Utility::Get<engine::Label>(*this, "Title")) label->text = title;
    items_ = std::move(items);
    onClose_ = std::move(onClose);
    PlayFX("ui_reward_get");
}

void Popup_GotItems_Simple::Hide() {
    if (IsHidden()) return;
    UIPopup::Hide();
    if (CloseCallback onClose = std::exchange(onClose_, {})) onClose();
}
