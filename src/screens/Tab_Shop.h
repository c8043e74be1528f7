#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Object.h"

class ResourceItem;
class SimplePool;
class TextTimeLeft;

namespace engine {
class ScrollRect;
class SceneObject;
}  // namespace engine

// The lobby's shop page: the package the world server offers, the daily
// slots it offers (with a reset earned by a rewarded video), and the fixed
// sections built once from the item definitions by their shop section.
// Real-money items go through the store (PurchaseManager forwards the
// completed purchase to the world server itself); everything else is a
// BuyCashItem the server decides. The page redraws on MY_PLAYER_UPDATED.
// It lives on the lobby's page object and finds its parts through its own
// template. Main thread only.
class Tab_Shop : public EventBehaviour {
public:
    static constexpr int TAB_SHOP = 0;
    static constexpr std::string_view kLayoutName = "Tab_Shop";
    static constexpr int TAB_GOLD = 2;
    static constexpr int TAB_RUBY = 3;
    static constexpr int TAB_GACHA = 5;

    // The bag records the world server keeps the offers in.
    static constexpr int RANDOM_SHOP = 7500;
    static constexpr int RANDOM_SHOP_1 = 7501;
    static constexpr int RANDOM_SHOP_END = 7506;
    static constexpr int DAILY_PACKAGE_SHOP = 7507;

    engine::Handle<engine::ScrollRect> scrollRect;
    // Above 0: the package section shows this definition instead of the offered one.
    int fixPackageID = 0;
    engine::Handle<engine::SceneObject> panelHeader1;
    engine::Handle<engine::SceneObject> cell1;
    engine::Handle<engine::SceneObject> cell1ResetShop;
    engine::Handle<TextTimeLeft> cell1TimeLeft;
    engine::Handle<engine::SceneObject> panelSpecialShop;
    engine::Handle<engine::SceneObject> panelHeader2;
    engine::Handle<engine::SceneObject> cell2;
    engine::Handle<TextTimeLeft> cell2TimeLeft;
    engine::Handle<engine::SceneObject> panelResetRandomShop;
    engine::Handle<engine::SceneObject> panelHeader3;
    engine::Handle<engine::SceneObject> cell3;
    engine::Handle<engine::SceneObject> panelHeader4;
    engine::Handle<engine::SceneObject> cell4;
    engine::Handle<engine::SceneObject> panelHeader5;
    engine::Handle<engine::SceneObject> cell5;
    engine::Handle<engine::SceneObject> panelGold;
    engine::Handle<engine::SceneObject> panelRuby;

    // The package cell's effect, found on the first draw.
    engine::Handle<engine::SceneObject> objFxShecialShop;
    // The package effect has not been shown yet.
    bool fristFx = true;

    // Registers this page and Scene_Shop with the component types.
    static void RegisterTypes();

    Tab_Shop();
    ~Tab_Shop() override;

    void Refresh() override;
    void InitPackageShop();
    void HandleEvent(GameEvent& e) override;
    void OnResetDailyShop();
    void OnChanged(int selected);

    // Fills one shop cell (also the clan shop's). Prices below 0 for both
    // take the definition's; a zero proxy buys the definition itself.
    static void RefreshItemCell(engine::SceneObject& cell, const ResourceItem& resItem, int count, int buyProxyDataID,
                                int price, int cashPrice, bool buyable);
    // The first daily slot is there and can be bought.
    static bool HasNew();
    // The definitions of the fixed sections, in the order of the item map;
    // DEBUG items only in debug builds.
    static std::vector<const ResourceItem*> allItems();

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    // On a page object whose layout names none of the parts, the page's own
    // layout "UI/Tab_Shop" is made under it (or found there) and the parts
    // are found in it by name.
    void BindLayout();
    void BuildSection(int shopTab, engine::SceneObject* cell, engine::SceneObject* header);
    void ScrollTo(const engine::SceneObject* panel);

    std::unique_ptr<SimplePool> poolCell1;
    std::unique_ptr<SimplePool> poolCell2;
};
