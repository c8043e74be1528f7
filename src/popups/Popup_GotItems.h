#pragma once

#include <string>
#include <vector>

#include "popups/RewardPopup.h"

// The reward popup with the animated box reveal, for rewards whose item
// definition asks for it; Show picks it or the simple list.
class Popup_GotItems : public RewardPopup {
public:
    // Shows the rewards `items`: this popup when the item definition
    // `itemDataID` carries the tag PLAY_GREAT, else Popup_GotItems_Simple
    // titled `title` (L("Popup_GotItems") when empty). `onClose`, when set,
    // runs once the popup hides.
    static void Show(int itemDataID, std::vector<TItem> items, const std::string& title, CloseCallback onClose);

    void Initialize(std::vector<TItem> items, CloseCallback onClose);
};
