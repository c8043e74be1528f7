#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

class ResourceItem;

// The daily attendance card: one cell per day, in day order, each with its
// reward from the attendance table; the days attended have the attended
// background, those before today a tick, and today a stamp effect. The
// server's push opens it from the lobby and the main menu opens it with the
// kept count; it sends nothing. Closing shows the information of newly
// received cards first and hands them the close action. Main thread only.
class Popup_EventAttendance : public UIPopup {
public:
    // The cells, each with its own background image and the children "Day",
    // "Icon", "Count", "Checked" and "fx_Stamp".
    std::vector<engine::Handle<engine::SceneObject>> cells;
    std::vector<engine::Sprite> spriteIcons;
    engine::Sprite bgSpriteChecked;
    engine::Sprite bgSpriteUnchecked;

    // `onClose` may be empty.
    void Initialize(const ShowEventAttendance& l, std::function<void()> onClose);
    void OnCancel() override;

    // The reward table shown: 8004, unless 8006 exists and 8004's param1 at
    // level 1 reaches 7. None without either definition.
    static const ResourceItem* RewardTable();

    void DescribeFields(engine::Fields& fields) override;

private:
    void FillCell(engine::SceneObject& cell, int index, int dayContinued, const ResourceItem* table) const;

    ShowEventAttendance _data;
    std::function<void()> _onClose;
};
