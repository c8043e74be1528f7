#pragma once

#include <functional>

class ResourceItem;
class TItem;

// The information popups that show a card or hero the player has not looked
// at yet. They sit above the player state, so the new-card list opens them by
// class name ("Popup_CardInfo", "Popup_AvatarInfo") and fills them through
// these interfaces. `onClose` may be empty; the popup runs it once it closes.
class CardInfoPopup {
public:
    virtual void Initialize(const TItem& item, bool showNewItem, std::function<void()> onClose) = 0;

protected:
    ~CardInfoPopup() = default;
};

class AvatarInfoPopup {
public:
    virtual void Initialize(const ResourceItem& definition, const TItem& item, int form, bool isCursor,
                            std::function<void()> onClose) = 0;

protected:
    ~AvatarInfoPopup() = default;
};
