#pragma once

#include <functional>
#include <vector>

#include "data/ResourceItem.h"
#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

// The emblem chooser: every visible emblem definition of one type (player
// or clan emblems) in a grid of five columns, the one in use marked, and a
// preview with name and description of the one selected. OK hands the
// chosen definition id to the callback; for a player emblem it also asks the
// world server to equip the owned emblem item. A player emblem not owned is
// greyed and cannot be confirmed, and with no emblem at all there is nothing
// to confirm. Closing any other way answers nothing. Main thread only.
class Popup_SetEmblem : public UIPopup {
public:
    static constexpr int kColumns = 5;

    engine::Handle<engine::Image> imgIcon;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtDesc;
    engine::Handle<UITableView> table;
    engine::Handle<AnimatedButton> btOK;

    // Before the first frame.
    void Initialize(ResourceItem::Type type, int equippedDataID, std::function<void(int dataID)> callback);

    ResourceItem::Type type() const { return _type; }
    int equippedDataID() const { return _equippedDataID; }
    const std::vector<const ResourceItem*>& items() const { return _items; }
    const ResourceItem* selectedItem() const { return _selectedItem; }
    void Select(const ResourceItem* item);

    void OnOK() override;
    void Refresh() override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void FillRow(int row, engine::SceneObject& cell);
    // A player emblem needs an owned item to be worn; clan emblems are the server's to judge.
    bool Confirmable(const ResourceItem& item) const;

    ResourceItem::Type _type = ResourceItem::Type::EMBLEM;
    int _equippedDataID = 0;
    std::function<void(int dataID)> _callback;
    std::vector<const ResourceItem*> _items;
    const ResourceItem* _selectedItem = nullptr;
};
