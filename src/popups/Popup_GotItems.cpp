#include "popups/Popup_GotItems.h"

#include <utility>

#include "app/GameManager.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "popups/Popup_GotItems_Simple.h"

void Popup_GotItems::Show(int itemDataID, std::vector<TItem> items, const std::string& title, CloseCallback onClose) {
    const ResourceItem* definition = ResourceItem::Get(itemDataID);
    GameManager& hub = GameManager::Get();
    if (definition && definition->ContainsTag(Tag::PLAY_GREAT)) {
        if (auto* popup = hub.ShowPopup<Popup_GotItems>()) popup->Initialize(std::move(items), std::move(onClose));
        return;
    }
    if (auto* popup = hub.ShowPopup<Popup_GotItems_Simple>()) {
        popup->Initialize(title.empty() ? LocalizerUtility::L("Popup_GotItems") : title, std::move(items),
                          std::move(onClose));
    }
}

void Popup_GotItems::Initialize(std::vector<TItem> items, CloseCallback onClose) {
    Keep(std::move(items), std::move(onClose));
}
