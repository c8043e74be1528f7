/*
 * Turns the emblem definitions of one type into a grid with a preview, and reports the confirmed
 * one by its id. Initialize has to come first, since it gathers the list from which the first
 * frame sizes the grid and takes its preselection. A tap on a slot moves only the selection, from
 * which Refresh redraws the preview and the OK button; the check mark stays on the equipped
 * emblem. The list points into the resource manager's own items, so these must stay in place while
 * the popup is in use.
 */
#include "popups/Popup_SetEmblem.h"

#include <algorithm>

#include "app/UtilitySceneGraph.h"
#include "app/components/GlobalData.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/widgets/Material.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

namespace {

// Also false while there is no player, which leaves player emblems grey and OK disabled.
bool Owned(int dataID) {
    const MyPlayer* player = MyPlayer::Get();
    return player != nullptr && player->GetItemByItemID(dataID) != nullptr;
}

// A missing sprite becomes an empty one, so an image that is filled again does not keep an earlier
// item's picture.
engine::Sprite SpriteOf(const ResourceItem& item) {
    const auto sprite = item.sprite.Get();
    return sprite ? *sprite : engine::Sprite{};
}

}  // namespace

void Popup_SetEmblem::Initialize(ResourceItem::Type type, int equippedDataID, std::function<void(int dataID)> callback) {
    _type = type;
    _equippedDataID = equippedDataID;
    _callback = std::move(callback);
    _items.clear();
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.type == type && item.visible) _items.push_back(&item);
    }
}

void Popup_SetEmblem::OnStart() {
    UIPopup::OnStart();
    if (IsHidden()) return;
    // A selection made before the first frame is kept. Otherwise the equipped emblem is
    // preselected, or the first one when the equipped id is not in the list.
    if (_selectedItem == nullptr && !_items.empty()) {
        const auto equipped = std::find_if(_items.begin(), _items.end(),
                                           [this](const ResourceItem* item) { return item->id == _equippedDataID; });
        _selectedItem = equipped != _items.end() ? *equipped : _items.front();
    }
    if (UITableView* grid = table.Get()) {
        const int count = static_cast<int>(_items.size());
        // Rounded up to whole rows: 11 items give (11 + 4) / 5 = 3 rows, and no items give 0.
        grid->Initialize((count + kColumns - 1) / kColumns,
                         [this](int row, engine::SceneObject& cell) { FillRow(row, cell); }, nullptr);
    }
    Refresh();
}

void Popup_SetEmblem::FillRow(int row, engine::SceneObject& cell) {
    const GlobalData* global = GlobalData::Get();
    for (int column = 0; column < kColumns; ++column) {
        engine::SceneObject* slot = Utility::Get(cell, std::to_string(column));
        if (slot == nullptr) continue;
        const std::size_t index = static_cast<std::size_t>(row * kColumns + column);
        // The state is set both ways, so a slot hidden by one fill shows again in the next. With
        // 11 items, row 2 shows column 0 (index 10) and hides columns 1 to 4.
        slot->SetActive(index < _items.size());
        if (index >= _items.size()) continue;
        const ResourceItem* item = _items[index];
        PopupParts::SetShown(Utility::Get(*slot, "Checked"), item->id == _equippedDataID);
        if (auto* icon = Utility::Get<engine::Image>(*slot, "Icon")) {
            icon->sprite = SpriteOf(*item);
            const bool grey = _type == ResourceItem::Type::EMBLEM && !Owned(item->id);
            // The empty material is assigned explicitly to bring the colours back in a slot that
            // was grey before.
            icon->material = grey && global != nullptr && !global->matGrayscale.empty()
                                 ? engine::Material::Load(global->matGrayscale)
                                 : engine::Material{};
        }
        if (auto* button = slot->GetComponent<AnimatedButton>()) {
            const engine::Handle<Popup_SetEmblem> self(this);
            button->SetListener(
                [self, item] {
                    if (self) self->Select(item);
                },
                true);
        }
    }
}

void Popup_SetEmblem::Select(const ResourceItem* item) {
    PlayClick();
    _selectedItem = item;
    Refresh();
}

bool Popup_SetEmblem::Confirmable(const ResourceItem& item) const {
    return _type != ResourceItem::Type::EMBLEM || Owned(item.id);
}

void Popup_SetEmblem::Refresh() {
    UIPopup::Refresh();
    if (_selectedItem == nullptr) {
        // Nothing to preview and nothing to confirm.
        if (_items.empty() && btOK) btOK->SetInteractable(false);
        // Between Initialize and the first frame the list can be filled with nothing selected yet;
        // OK then keeps its state.
        return;
    }
    if (engine::Image* icon = imgIcon.Get()) icon->sprite = SpriteOf(*_selectedItem);
    PopupParts::SetText(txtName, _selectedItem->name.value_or(""));
    PopupParts::SetText(txtDesc, _selectedItem->desc.value_or(""));
    if (btOK) btOK->SetInteractable(Confirmable(*_selectedItem));
}

void Popup_SetEmblem::OnOK() {
    // A disabled OK can still be reached by a bound action or a test tap.
    if (IsHidden() || _selectedItem == nullptr || !Confirmable(*_selectedItem)) return;
    UIPopup::OnOK();
    const int chosen = _selectedItem->id;
    if (_callback) _callback(chosen);
    if (_type != ResourceItem::Type::EMBLEM) return;
    MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return;
    // The request takes the owned item's own id, not the definition id given to the callback. The
    // lookup comes after the callback, and 0 is sent if the item is gone by then.
    const TItem* owned = player->GetItemByItemID(chosen);
    player->UseCashItem(owned != nullptr ? owned->id : 0, 0, 0, {}, true, true);
}

void Popup_SetEmblem::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgIcon", imgIcon);
    fields.Field("txtName", txtName);
    fields.Field("txtDesc", txtDesc);
    fields.Field("table", table);
    fields.Field("btOK", btOK);
}
