#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "ui/UITableView.h"
#include "ui/UIPopup.h"

class ResourceItem;

// The card picker of a clan card request: every visible card of grade 2 or
// lower that is not in beta, five a row, in the order the definitions were
// read. A card's button closes the picker and asks the clan for it; a
// success makes the clan page fetch the clan again.
class Popup_Clan_CardRequest : public UIPopup {
public:
    static constexpr int kPerRow = 5;
    static constexpr int kMaxGrade = 2;

    engine::Handle<UITableView> table;

    // The cards offered, as the picker lists them.
    static std::vector<const ResourceItem*> Candidates();
    void Request(std::int32_t dataID);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void FillRow(int row, engine::SceneObject& cell);

    std::vector<const ResourceItem*> candidates_;
};
