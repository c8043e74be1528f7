#include "popups/Popup_GotItems_Simple.h"

#include <utility>

#include "app/UtilitySceneGraph.h"
#include "engine/widgets/Label.h"

void Popup_GotItems_Simple::Initialize(const std::string& title, std::vector<TItem> items, CloseCallback onClose) {
    if (auto* label = Utility::Get<engine::Label>(*this, "Title")) label->text = title;
    Keep(std::move(items), std::move(onClose));
    PlayFX("ui_reward_get");
}
