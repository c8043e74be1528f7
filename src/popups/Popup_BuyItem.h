#pragma once

#include <string>
#include <vector>

#include "data/ResourceItem.h"
#include "ui/Popup_Alert.h"

// The purchase confirmation of the shop cells: the confirmation dialog with
// the item's picture and what the item is, either the items it contains
// (two to a row, a card among them with an Info button that opens an
// information-only copy) or, for a card, its level-1 details. It answers 1
// for buy (or OK, yes) and 0 for no or the back key, then closes; it sends
// nothing itself. A purchase without a coin or ruby price (both below 0)
// shows no price plate.
class Popup_BuyItem : public Popup_Alert {
public:
    using Type = Popup_Alert::Type;

    engine::Handle<engine::Label> txtHeader;
    engine::Handle<engine::SceneObject> panelInfo;

    void Initialize(Type type, const ResourceItem& resItem, const std::string& text, Callback callback, int price,
                    int cashPrice);

    void SetItems(const ResourceItem& resItem);
    void SetInfo(const ResourceItem& resItem);
    void ShowItems(const std::vector<ResourceItem::AddItem>& addItems);

    // The definition it was opened for; 0 before Initialize.
    int itemID() const { return itemID_; }
    // The contents, two to a row, in the order shown.
    const std::vector<ResourceItem::AddItem>& contents() const { return items_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void ShowPricePlate(bool shown);
    void FillRow(int row, engine::SceneObject& cell);
    void FillSlot(const ResourceItem::AddItem& entry, engine::SceneObject& slot);

    int itemID_ = 0;
    std::vector<ResourceItem::AddItem> items_;
};
