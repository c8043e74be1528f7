/*
 * Draws one item into whichever widgets the tile has. Refresh looks up the item's definition and
 * passes it to Show, which stores a copy of the item, compares it with the one shown before to
 * decide on reloading the art and on the pop-in, and then sets level, price, tap and badge. The
 * tap listener is attached once at start and reads the stored copy when it fires, so a reused cell
 * opens the tooltip of the item it shows at that moment.
 */
#include "ui/Cell_Card.h"

#include <string>

#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Tween.h"
#include "ui/ToolkitHost.h"

namespace {

void SetFrame(engine::Image& border, int grade) {
    border.sprite = toolkit::GradeSprite(grade);
    // A grade without a frame shows none rather than a blank square.
    border.SetEnabled(static_cast<bool>(border.sprite));
}

// Wire records are move-only: the cell keeps the plain fields it and the
// tooltip read, not the item's buffs or contained cards.
TItem PlainCopy(const TItem& item) {
    // Fields not listed here keep their defaults in the copy, so one that the cell or the tooltip
    // starts to read has to be added.
    TItem copy;
    copy.id = item.id;
    copy.dataID = item.dataID;
    copy.count = item.count;
    copy.level = item.level;
    copy.fakeDataID = item.fakeDataID;
    copy.exp = item.exp;
    copy.index = item.index;
    copy.locked = item.locked;
    copy.grade = item.grade;
    copy.untilAt = item.untilAt;
    copy.days = item.days;
    copy.param1 = item.param1;
    copy.param2 = item.param2;
    copy.param3 = item.param3;
    copy.param4 = item.param4;
    copy.createdAt = item.createdAt;
    return copy;
}

}  // namespace

void Cell_Card::OnCreate() {
    if (panelPrice) panelPrice->SetActive(false);
}

void Cell_Card::OnStart() {
    if (!bt || !showTooltip) return;
    // The listener holds a handle, not a bare pointer, so a tap that comes after the cell is gone
    // ends at the check below.
    bt->onClick.SetListener([cell = engine::Handle<Cell_Card>(this)] {
        ToolkitHost* host = ToolkitHost::Get();
        if (!cell || !cell->titem() || !host) return;
        host->ShowItemTooltip(*cell->titem(), engine::Input::Get().Position(0));
    });
}

void Cell_Card::Refresh(const TItem* item, const CardCellOptions& options) {
    Show(item, ResourceItemExtensions::GetData(item), options);
}

void Cell_Card::Show(const TItem* item, const ResourceItem* definition, const CardCellOptions& options) {
    // The old item is needed further down for the comparisons. Moving from an optional leaves it
    // engaged, hence the reset. As this happens before the copy is made, `item` has to point at a
    // record outside this cell.
    const std::optional<TItem> previous = std::move(titem_);
    titem_.reset();
    if (item) titem_ = PlainCopy(*item);
    if (imgSelected) imgSelected->Owner().SetActive(options.selected);

    // An item without a definition is drawn like no item at all, though titem() still returns it.
    if (!item || !definition) {
        if (imgIcon) imgIcon->SetEnabled(false);
        if (imgBorder) SetFrame(*imgBorder, 0);
        if (panelPrice) panelPrice->SetActive(false);
        if (txtLevel) txtLevel->text.clear();
        if (txtPrice) txtPrice->Owner().SetActive(false);
        return;
    }
    if (!previous || previous->dataID != item->dataID) ShowArt(*definition);

    const ConditionValue<std::int32_t>& prices = definition->inUpgradeSPPrice;
    const int price = prices.Get(item->level, 0);
    // The level itself is compared with the number of prices: with 5 prices, level 5 still shows a
    // price and level 6 shows "MAX".
    const bool pastLastPrice = item->level > prices.count();
    ShowLevel(*item, *definition);
    if (panelPrice) panelPrice->SetActive(options.showSPUpgradePrice);
    if (txtPrice) {
        // The empty-frame branch switches this label's object off, so a reused cell has to switch
        // it on again, even when the text stays empty.
        txtPrice->Owner().SetActive(true);
        std::string text;
        if (options.showSPUpgradePrice) text = pastLastPrice ? "MAX" : std::to_string(price);
        txtPrice->text = std::move(text);
    }
    if (bt) {
        // While prices are shown, a tap can only mean an upgrade: it needs all three options, a
        // level not past the last price and enough SP. At a price of 40, 39 SP leaves the button
        // off and 40 turns it on. With prices hidden, only options.interactable counts.
        const bool upgrading = options.showSPUpgradePrice && options.interactable && options.canSPUpgrade;
        bt->interactable = upgrading ? !pastLastPrice && options.mySPMoney >= price
                                     : options.interactable && !options.showSPUpgradePrice;
    }
    if (newBadge) newBadge->SetActive(options.canSPUpgrade && !options.isInGame);

    // An id of 0 counts as not owned, so the cell pops when it was empty or showed such an item,
    // and a redraw of an owned item does not restart the animation.
    if (options.animated && (!previous || previous->id == 0)) {
        Transform().SetLocalScale({0, 0, 0});
        engine::Tweens::Get().Scale(Owner(), {1, 1, 1}, kPopSeconds);
    }
}

void Cell_Card::ShowArt(const ResourceItem& definition) {
    if (imgIcon) {
        const auto sprite = definition.sprite.Get();
        imgIcon->sprite = sprite ? *sprite : engine::Sprite{};
        // A definition whose sprite cannot be had hides the icon, so the previous item's picture
        // does not stay behind.
        imgIcon->SetEnabled(sprite != nullptr);
    }
    if (imgBorder) SetFrame(*imgBorder, definition.grade);
}

void Cell_Card::ShowLevel(const TItem& item, const ResourceItem& definition) {
    if (txtLevel) {
        // Items that cannot go past level 1 show no level, nor does level 0; otherwise level 7
        // reads "Lv7".
        txtLevel->text = definition.maxLevel > 1 && item.level > 0 ? "Lv" + std::to_string(item.level) : "";
        if (isColor && !gradeColors.empty()) {
            // Negative grades are raised to 0 before the cast, which would otherwise turn -1 into
            // a huge index and pick the last colour. With 4 colours, grade 6 takes index 3.
            const std::size_t grade = static_cast<std::size_t>(std::max(0, definition.grade));
            txtLevel->color = gradeColors[std::min(grade, gradeColors.size() - 1)];
        }
    }
    if (txtOnlyLevel) txtOnlyLevel->text = std::to_string(item.level);
}

void Cell_Card::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("isColor", isColor);
    fields.Field("bt", bt);
    fields.Field("imgSelected", imgSelected);
    fields.Field("imgIcon", imgIcon);
    fields.Field("imgBorder", imgBorder);
    fields.Field("txtLevel", txtLevel);
    fields.Field("txtOnlyLevel", txtOnlyLevel);
    fields.Field("panelPrice", panelPrice);
    fields.Field("newBadge", newBadge);
    fields.Field("txtPrice", txtPrice);
    fields.Field("gradeColors", gradeColors);
    fields.Field("showTooltip", showTooltip);
}
