#pragma once

#include <functional>
#include <memory>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "ui/SmallWidgets.h"

class ResourceItem;

// The clan shop page: the visible items of shop tab 1000 by shop order (then
// id), drawn and bought as the lobby shop's cells are, and the player's clan
// money. It draws again on its first frame, whenever it is shown and on
// every update of the player. Main thread only.
class Tab_Team_Shop : public EventBehaviour {
public:
    static constexpr int kClanShopTab = 1000;
    // Fills one cell the lobby shop's way, purchase flow included. The lobby
    // lives above this page, so it installs its filler at start.
    using CellFiller = std::function<void(engine::SceneObject& cell, const ResourceItem& item)>;
    static void SetCellFiller(CellFiller filler);

    // Hidden; the pool clones it.
    engine::Handle<engine::SceneObject> cellPrefab;
    engine::Handle<engine::Label> txtClanMoney;

    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    std::unique_ptr<SimplePool> poolCell1;
    bool started_ = false;
};
