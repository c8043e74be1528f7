#pragma once

#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The base of the two reward popups: the items they show as cells cloned
// from `cellTemplateNonCard`, and the caller's close action.
//
// Closing, by the confirm button or the back key alike, first opens the
// information of every newly received card (NewCardList::ShowNewItem),
// which hands the close action to the first of them or runs it at once.
// A popup hidden any other way (swept by the hub) still runs the close
// action, at once, so that a tutorial step waiting on it is not lost.
class RewardPopup : public UIPopup {
public:
    using CloseCallback = std::function<void()>;

    engine::Handle<engine::Label> txtHeader;
    // A card cell template; only switched off.
    engine::Handle<engine::SceneObject> cellTemplate;
    // Every reward cell is a copy: "Cell_Card" (optional; else "Icon"),
    // "Name" (optional), "Count", "Panel_Count" (optional slider with "Fill").
    engine::Handle<engine::SceneObject> cellTemplateNonCard;
    engine::Sprite spriteGaugeOn, spriteGaugeOff;

    void OnOK() override;
    void OnCancel() override;
    void Hide() override;

    const std::vector<TItem>& Items() const { return items_; }
    // The reward cells made so far, in item order.
    const std::vector<engine::Handle<engine::SceneObject>>& Cells() const { return cells_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    struct CellStyle {
        // "Name" shows the definition's name.
        bool showName = false;
        // "Count" is hidden for a count of 0 or less.
        bool hideEmptyCount = false;
    };

    void Keep(std::vector<TItem> items, CloseCallback onClose);
    void SetHeader(const std::string& text);
    void BuildCells(const CellStyle& style);

private:
    void Close();
    void FillCell(engine::SceneObject& cell, const TItem& item, const CellStyle& style) const;
    void FillGauge(engine::SceneObject& cell, const TItem& item) const;

    std::vector<TItem> items_;
    std::vector<engine::Handle<engine::SceneObject>> cells_;
    CloseCallback onClose_;
};
