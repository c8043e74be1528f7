/*
 * Draws the attendance card from a day count and a reward table, and hands the close action on
 * when the player leaves. Initialize keeps the message and the callback, updates the login result,
 * picks the table once and fills the cells that exist. A cell's background, tick and stamp follow
 * from comparing its zero-based index with the day count. OnCancel passes the callback on before
 * the base class handles the cancel.
 */
#include "popups/Popup_EventAttendance.h"

#include <cstddef>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/RecordCopy.h"
#include "state/NewCardList.h"
#include "ui/PopupParts.h"

namespace {

// The 8004 table's param1 from which the repeating table takes over.
constexpr float kRepeatFromDay = 7;

// Without an item or its sprite the image is emptied and switched off, so no earlier icon remains.
void ShowSprite(engine::Image* image, const ResourceItem* item) {
    if (image == nullptr) return;
    const std::shared_ptr<const engine::Sprite> shown = item != nullptr ? item->sprite.Get() : nullptr;
    image->sprite = shown ? *shown : engine::Sprite{};
    image->SetEnabled(shown != nullptr);
}

}  // namespace

// The switch to the repeating table is read from the first table, so the result is null when the
// first is missing, even if the repeating one exists. FillCell accepts that null and shows the
// days without rewards.
const ResourceItem* Popup_EventAttendance::RewardTable() {
    const ResourceItem* first = ResourceItem::Get(ItemIDs::EVENT_ATTENDANCE);
    const ResourceItem* repeat = ResourceItem::Get(ItemIDs::EVENT_ATTENDANCE_REPEAT);
    if (repeat != nullptr && first != nullptr && first->param1.Get(1, 0) >= kRepeatFromDay) return repeat;
    return first;
}

void Popup_EventAttendance::Initialize(const ShowEventAttendance& l, std::function<void()> onClose) {
    _data = CopyRecord(l);
    _onClose = std::move(onClose);
    // The login result keeps the count for a later opening of the card that brings no new message
    // from the server.
    if (LoginResult* login = GameManager::Get().loginResult.get()) login->dayContinued = l.dayContinued;
    const ResourceItem* table = RewardTable();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (engine::SceneObject* cell = cells[i].Get()) FillCell(*cell, static_cast<int>(i), l.dayContinued, table);
    }
}

// With dayContinued at 3, indexes 0 to 2 get the attended background, 0 and 1 the tick, and 2 the
// stamp; index 3 onwards stays unattended. With 0 there is no tick and no stamp.
void Popup_EventAttendance::FillCell(engine::SceneObject& cell, int index, int dayContinued,
                                     const ResourceItem* table) const {
    using PopupParts::SetShown;
    using PopupParts::SetText;
    if (auto* background = cell.GetComponent<engine::Image>()) {
        background->sprite = index < dayContinued ? bgSpriteChecked : bgSpriteUnchecked;
    }
    SetText(Utility::Get<engine::Label>(cell, "Day"), LocalizerUtility::L("Day_F", index + 1));
    // A table shorter than the card leaves the later days without a reward.
    const ResourceItem::AddItem* reward =
        table != nullptr && static_cast<std::size_t>(index) < table->addItems.size()
            ? &table->addItems[static_cast<std::size_t>(index)]
            : nullptr;
    // A reward whose id has no definition is shown like no reward at all: no icon and an empty
    // text.
    const ResourceItem* item = reward != nullptr ? ResourceItem::Get(reward->id) : nullptr;
    ShowSprite(Utility::Get<engine::Image>(cell, "Icon"), item);
    std::string count = item != nullptr ? item->name.value_or("") : "";
    // A single piece shows the name alone; the number is added from 2 up. A non-null item implies
    // a non-null reward, so the count can be read here.
    if (item != nullptr && reward->count >= 2) count += " " + std::to_string(reward->count);
    SetText(Utility::Get<engine::Label>(cell, "Count"), count);
    if (auto* checked = Utility::Get<engine::Image>(cell, "Checked")) checked->SetEnabled(index < dayContinued - 1);
    SetShown(Utility::Get(cell, "fx_Stamp"), index + 1 == dayContinued);
}

void Popup_EventAttendance::OnCancel() {
    NewCardList::ShowNewItem(std::move(_onClose));
    // A moved-from std::function has no specified content, so it is emptied explicitly; a second
    // cancel then cannot hand on the same action again.
    _onClose = nullptr;
    UIPopup::OnCancel();
}

void Popup_EventAttendance::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("cells", cells);
    fields.Field("spriteIcons", spriteIcons);
    fields.Field("bgSpriteChecked", bgSpriteChecked);
    fields.Field("bgSpriteUnchecked", bgSpriteUnchecked);
}
