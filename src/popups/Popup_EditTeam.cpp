/*
 * Fills a team card from an item record and its definition, and lists the fields of the card and
 * of the editor.
 */
#include "popups/Popup_EditTeam.h"

#include <memory>

#include "app/core/UtilityFormat.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "net/schema/RecordCopy.h"
#include "ui/PopupParts.h"

// The cell keeps its own record, so titem() does not refer back to the caller's object.
void Popup_EditTeam_Cell::Refresh(const TItem& titem) {
    _titem = CopyRecord(titem);
    const ResourceItem* item = ResourceItem::Get(titem.dataID);
    PopupParts::SetText(txtName, item != nullptr ? item->name.value_or("") : "");
    if (engine::Image* icon = imgIcon.Get()) {
        const std::shared_ptr<const engine::Sprite> sprite = item != nullptr ? item->sprite.Get() : nullptr;
        // A definition without a sprite is treated like a missing one. The sprite is emptied as
        // well as switched off, so a cell filled a second time does not keep the previous picture.
        icon->sprite = sprite ? *sprite : engine::Sprite{};
        icon->SetEnabled(sprite != nullptr);
    }
    PopupParts::SetText(txtAttackPower, item != nullptr ? Utility::ToMoneyNum(item->attack) : "");
}

void Popup_EditTeam_Cell::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("imgIcon", imgIcon);
    fields.Field("txtName", txtName);
    fields.Field("txtAttackPower", txtAttackPower);
    fields.Field("stars", stars);
}

void Popup_EditTeam::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("teamCells", teamCells);
}
