/*
 * Redraws the clan shop from scratch on each refresh: the pool is rebuilt, the last cells are
 * removed, and one cell is popped per listed item. The cells' content comes from one filler shared
 * by the whole process; while none is installed, cells appear as cloned. The clan money is read
 * from the player's private record.
 */
#include "social/Tab_Team_Shop.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

namespace {

// Built on first use, so a filler can be installed before a page exists.
Tab_Team_Shop::CellFiller& Filler() {
    static Tab_Team_Shop::CellFiller filler;
    return filler;
}

std::vector<const ResourceItem*> ClanShopItems() {
    std::vector<const ResourceItem*> items;
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.shopTab == Tab_Team_Shop::kClanShopTab && item.visible) items.push_back(&item);
    }
    // The id settles equal shop orders, which this unstable sort could otherwise swap between
    // draws.
    std::ranges::sort(items, [](const ResourceItem* a, const ResourceItem* b) {
        return std::tie(a->shopOrder, a->id) < std::tie(b->shopOrder, b->id);
    });
    return items;
}

}  // namespace

void Tab_Team_Shop::SetCellFiller(CellFiller filler) { Filler() = std::move(filler); }

void Tab_Team_Shop::OnStart() {
    EventBehaviour::OnStart();
    started_ = true;
}

void Tab_Team_Shop::OnEnable() {
    // An enable that comes before OnStart draws nothing.
    if (started_) Refresh();
}

void Tab_Team_Shop::HandleEvent(GameEvent& e) {
    EventBehaviour::HandleEvent(e);
    if (e.type == GameEventType::MY_PLAYER_UPDATED) Refresh();
}

void Tab_Team_Shop::Refresh() {
    EventBehaviour::Refresh();
    if (engine::SceneObject* prefab = cellPrefab.Get()) {
        prefab->SetActive(false);
        poolCell1 = std::make_unique<SimplePool>(*prefab);
        poolCell1->Init();
        if (engine::SceneObject* shelf = prefab->Parent()) {
            // This sweep has to precede the first PopCell, because it removes active siblings of
            // the prefab, new cells included.
            for (engine::SceneObject* cell : shelf->Children()) {
                if (cell != prefab && cell->ActiveSelf()) cell->Destroy();
            }
        }
        for (const ResourceItem* item : ClanShopItems()) {
            engine::SceneObject& cell = poolCell1->PopCell();
            if (Filler()) Filler()(cell, *item);
        }
    }
    const MyPlayer* player = MyPlayer::Get();
    const TPlayerPrivate* own = player ? player->tplayer().private_.get() : nullptr;
    PopupParts::SetText(txtClanMoney, LocalizerUtility::L("ClanMoney_F", Utility::ToMoneyNum(own ? own->clanMoney : 0)));
}

void Tab_Team_Shop::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("cellPrefab", cellPrefab);
    fields.Field("txtClanMoney", txtClanMoney);
}
