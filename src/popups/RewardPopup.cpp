#include "popups/RewardPopup.h"

#include <utility>

void RewardPopup::Keep(std::vector<TItem> items, CloseCallback onClose) {
    items_ = std::move(items);
    onClose_ = std::move(onClose);
}

void RewardPopup::Hide() {
    if (IsHidden()) return;
    UIPopup::Hide();
    if (CloseCallback onClose = std::exchange(onClose_, {})) onClose();
}
