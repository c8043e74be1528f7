#pragma once

#include <functional>
#include <vector>

#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The base of the reward popups: the items they show, and the close action
// that runs once, when the popup hides.
class RewardPopup : public UIPopup {
public:
    using CloseCallback = std::function<void()>;

    void Hide() override;

    const std::vector<TItem>& Items() const { return items_; }

protected:
    void Keep(std::vector<TItem> items, CloseCallback onClose);

private:
    std::vector<TItem> items_;
    CloseCallback onClose_;
};
