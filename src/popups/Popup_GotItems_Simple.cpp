/*
 * Passes the rewards to the base popup, hides the cell templates and builds the cells in the same
 * call, with the header falling back to a localized text.
 */
#include "popups/Popup_GotItems_Simple.h"

#include <utility>

#include "data/LocalizerUtility.h"

void Popup_GotItems_Simple::Initialize(std::vector<TItem> items, const std::string& title, CloseCallback onClose) {
    Keep(std::move(items), std::move(onClose));
    for (engine::SceneObject* part : {cellTemplate.Get(), cellTemplateNonCard.Get()}) {
        if (part) part->SetActive(false);
    }
    SetHeader(title.empty() ? LocalizerUtility::L("Popup_GotItems") : title);
    PlayFX("ui_reward_get");
    BuildCells({});
    PlayFX("ui_box_result");
}
