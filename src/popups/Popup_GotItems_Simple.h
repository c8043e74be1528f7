#pragma once

#include <string>
#include <vector>

#include "popups/RewardPopup.h"

// The rewards as a plain titled list, complete at once.
class Popup_GotItems_Simple : public RewardPopup {
public:
    // The header shows `title`, or L("Popup_GotItems") when it is empty.
    // `onClose` may be empty.
    void Initialize(std::vector<TItem> items, const std::string& title, CloseCallback onClose);
};
