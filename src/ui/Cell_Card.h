#pragma once

#include <optional>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"

class ResourceItem;

// How a caller wants a card drawn. Lobby and popup cells leave the price
// options off; the match's upgrade panel turns them on with the player's SP.
struct CardCellOptions {
    bool selected = false;
    // Accepted for the callers that pass it; the cell has no count display.
    bool showCount = false;
    bool showSPUpgradePrice = false;
    bool canSPUpgrade = false;
    // Pops a cell in that showed no owned item before.
    bool animated = false;
    bool interactable = true;
    int mySPMoney = 0;
    bool isInGame = false;
};

// The card or item tile of the whole client: icon in a frame by grade,
// level, the in-match SP price, a selection marker, an upgrade badge and a
// tap that opens the item tooltip. It keeps only the item; the icon and the
// frame are reloaded only when the item's data id changes, so a list that
// reuses cells for the same card loads no art. Every widget may be absent.
// Main thread only.
class Cell_Card : public engine::Component {
public:
    bool isColor = false;
    engine::Handle<engine::Button> bt;
    engine::Handle<engine::Image> imgSelected;
    engine::Handle<engine::Image> imgIcon;
    engine::Handle<engine::Image> imgBorder;
    engine::Handle<engine::Label> txtLevel;
    engine::Handle<engine::Label> txtOnlyLevel;
    engine::Handle<engine::SceneObject> panelPrice;
    engine::Handle<engine::SceneObject> newBadge;
    engine::Handle<engine::Label> txtPrice;
    // Level colours by grade; a grade past the end takes the last colour.
    std::vector<engine::Color> gradeColors;
    bool showTooltip = true;

    static constexpr float kPopSeconds = 0.3f;

    // Draws `titem` (none for an empty frame) with the item's definition.
    void Refresh(const TItem* titem, const CardCellOptions& options);
    // The same with the definition given, none when it has none.
    void Show(const TItem* titem, const ResourceItem* definition, const CardCellOptions& options);

    const TItem* titem() const { return titem_ ? &*titem_ : nullptr; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ShowArt(const ResourceItem& definition);
    void ShowLevel(const TItem& item, const ResourceItem& definition);

    std::optional<TItem> titem_;
};
