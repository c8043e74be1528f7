#pragma once

#include <string>

#include "ui/Popup_Alert.h"

class ResourceItem;

// The purchase confirmation of the shop cells: the confirmation dialog with
// the item's picture above the message. It answers 1 for buy (or OK, yes)
// and 0 for no or the back key, then closes. The item's contents are not
// listed yet.
class Popup_BuyItem : public Popup_Alert {
public:
    using Type = Popup_Alert::Type;

    // Prices below 0 for both show none of their own.
    void Initialize(Type type, const ResourceItem& resItem, const std::string& text, Callback callback, int price,
                    int cashPrice);

    // The definition it was opened for; 0 before Initialize.
    int itemID() const { return itemID_; }

private:
    int itemID_ = 0;
};
