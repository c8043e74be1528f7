#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The reward popup as a titled list.
class Popup_GotItems_Simple : public UIPopup {
public:
    using CloseCallback = std::function<void()>;

    // Shows `title` in the "Title" label and plays "ui_reward_get";
    // `onClose`, when set, runs once the popup hides.
    void Initialize(const std::string& title, std::vector<TItem> items, CloseCallback onClose);
    void Hide() override;

    const std::vector<TItem>& Items() const { return items_; }

private:
    std::vector<TItem> items_;
    CloseCallback onClose_;
};
