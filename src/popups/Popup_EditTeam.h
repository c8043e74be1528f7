#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

// One card of the team editor: its picture, name and attack power.
class Popup_EditTeam_Cell : public engine::Component {
public:
    engine::Handle<engine::Image> imgIcon;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtAttackPower;
    std::vector<engine::Handle<engine::SceneObject>> stars;

    // An item without a definition shows no picture (the icon switched
    // off) and empty texts.
    void Refresh(const TItem& titem);
    const TItem& titem() const { return _titem; }

    void DescribeFields(engine::Fields& fields) override;

private:
    TItem _titem;
};

// The team editor, which nothing offers: its list and team cells are never
// filled, and it refreshes as every popup does.
class Popup_EditTeam : public UIPopup {
public:
    engine::Handle<UITableView> table;
    std::vector<engine::Handle<Popup_EditTeam_Cell>> teamCells;

    void DescribeFields(engine::Fields& fields) override;
};
