#pragma once

#include <string>
#include <vector>

#include "popups/RewardPopup.h"

// The reward popup as a titled list.
class Popup_GotItems_Simple : public RewardPopup {
public:
    // Shows `title` in the "Title" label and plays "ui_reward_get";
    // `onClose`, when set, runs once the popup hides.
    void Initialize(const std::string& title, std::vector<TItem> items, CloseCallback onClose);
};
