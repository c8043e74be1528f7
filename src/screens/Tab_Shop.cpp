/*
 * Draws shop cells from the player's bag records and the item definitions, and turns a click into
 * a confirmation that ends in a store purchase or a packet to the world server. OnCreate finds the
 * parts and builds the two cell pools, OnStart clones the fixed sections, and Refresh refills the
 * pooled cells whenever the player's data changes. All drawing meets in RefreshItemCell, which
 * gathers id, proxy and prices into a CellPurchase and hands a copy to the cell's button. A click
 * therefore acts on what the cell last showed, and nothing is marked as bought here: the page
 * changes once updated records arrive.
 */
#include "screens/Tab_Shop.h"

#include <chrono>
#include <string>
#include <type_traits>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityTime.h"
#include "app/text/UtilityDuration.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "data/ResourceManager.h"
#include "data/Tag.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ScrollRect.h"
#include "net/WorldClient.h"
#include "platform/AnalyticsEvents.h"
#include "platform/PlatformManager.h"
#include "platform/PurchaseManager.h"
#include "popups/Popup_BuyItem.h"
#include "screens/Scene_Shop.h"
#include "screens/Tutorial_Lobby.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/SmallWidgets.h"
#include "ui/TextTimeLeft.h"

namespace {

using LocalizerUtility::L;

using PopupParts::SetShown;

// An item whose sprite is not found yields an empty one, so a reused cell loses its former picture
// instead of keeping it.
engine::Sprite SpriteOf(const ResourceItem& item) {
    const auto sprite = item.sprite.Get();
    return sprite ? *sprite : engine::Sprite{};
}

// The id is either a definition or one of the shop's bag records: 7503 buys the offer in the third
// daily slot, and 7500 asks for new daily offers. No price travels with it.
void SendBuyCashItem(int itemID) {
    BuyCashItem buy;
    buy.itemID = itemID;
    WorldClient::Get().SendPacket(Packet::Type::BuyCashItem, buy, {}, true);
}

// What a click on a cell buys, as the cell was last filled.
struct CellPurchase {
    // For a daily slot the two ids differ: itemID is the offered definition, used for name and
    // popup, while proxy is the slot's record.
    int itemID = 0;  // the definition
    int proxy = 0;   // what BuyCashItem asks for
    // Below 0 means not sold in that currency. Where several are set, clan tokens win, then the
    // store, then rubies, then coins.
    int price = -1, cashPrice = -1, clanPrice = -1, realPrice = -1;
    bool buyable = false;
};

// The price the confirmation shows, in the currency the cell shows: coins
// or rubies; none (both -1) for clan tokens, store products and free goods.
std::pair<int, int> ConfirmationPrice(const CellPurchase& p) {
    // The order must match PriceText and PriceSprite, or the popup would show another currency
    // than the cell. With price 500 and cashPrice 20 the result is {-1, 20}: rubies win over
    // coins.
    if (p.clanPrice >= 0 || p.realPrice >= 0) return {-1, -1};
    if (p.cashPrice >= 1) return {-1, p.cashPrice};
    if (p.price >= 1) return {p.price, -1};
    return {-1, -1};
}

// Checks the purchase, then leaves the decision to the popup; nothing is sent before the player
// confirms.
void Buy(const CellPurchase& purchase) {
    GameManager::Get().PlayClick();
    if (!purchase.buyable) return;
    // The cell keeps an id rather than a pointer, so the definition is looked up afresh at each
    // click and a vanished one ends the purchase.
    const ResourceItem* item = ResourceItem::Get(purchase.itemID);
    if (!item) return;
    const bool store = purchase.realPrice >= 0;
    // All four prices below 0 means the item is not for sale. A price of 0 passes, because it
    // stands for free goods.
    if (!store && purchase.price < 0 && purchase.cashPrice < 0 && purchase.clanPrice < 0) return;
    auto* popup = GameManager::Get().ShowPopup<Popup_BuyItem>();
    if (!popup) return;
    // Copied out because the answer comes later, when the purchase this reference points to may be
    // gone with its button's old handler.
    const int itemID = purchase.itemID;
    const int proxy = purchase.proxy;
    const auto [price, cashPrice] = ConfirmationPrice(purchase);
    popup->Initialize(Popup_BuyItem::Type::YES_BUY_NO, *item, L("AlertBuyItem", item->name.value_or("")),
                      [store, itemID, proxy](int answer) {
                          // Only answer 1 is a yes; any other answer closes the matter without a
                          // purchase.
                          if (answer != 1) return;
                          if (store) {
                              // Definitions outlive a popup only while the data set is not reloaded.
                              if (const ResourceItem* bought = ResourceItem::Get(itemID)) PurchaseManager::RequestPurchase(*bought);
                              return;
                          }
                          SendBuyCashItem(proxy);
                          // Logged when the request is sent, whatever the server then decides.
                          // Store purchases have returned above and are not logged here.
                          PlatformManager::Get().LogEvent(AnalyticsEvents::kBuyItem, {{"Item_Id", std::to_string(proxy)}});
                      },
                      price, cashPrice);
}

// Clan and store prices count from 0 up, coins and rubies from 1 up. So price 0 with cashPrice 0
// reads as free, while clanPrice 0 is still written as a number.
std::string PriceText(const ResourceItem& item, const CellPurchase& p) {
    if (p.clanPrice >= 0) return Utility::ToMoneyNum(p.clanPrice);
    if (p.realPrice >= 0) return PurchaseManager::GetProductPrice(item);
    if (p.cashPrice >= 1) return L("CashPrice_F", p.cashPrice);
    if (p.price >= 1) return L("Price_F", p.price);
    return L("Free");
}

// Store products get no sprite, and RefreshItemCell hides the currency image when the sprite is
// empty. Free goods fall through to the coin.
engine::Sprite PriceSprite(const CellPurchase& p) {
    const GlobalData* data = GlobalData::Get();
    if (!data) return {};
    if (p.clanPrice >= 0) return data->spriteClanToken;
    if (p.realPrice >= 0) return {};
    return p.cashPrice >= 1 ? data->spriteRuby : data->spriteCoin;
}

std::string UntilAtText(const MyPlayer* player, int proxy) {
    const TItem* owned = player ? player->GetItemByItemID(proxy) : nullptr;
    if (!owned) return "-";
    const double seconds = static_cast<double>(owned->untilAt) - Utility::GetTime();
    // TimeSpan is given microseconds: 90 seconds left becomes 90,000,000.
    return Utility::ToPrettyFormat(Utility::TimeSpan(static_cast<std::int64_t>(seconds * 1e6)), false);
}

// A card's description is a format of its levelled stats: shown at the
// level the player has the card at, 1 before they own it.
std::string DescText(const MyPlayer* player, const ResourceItem& item) {
    if (item.type != ResourceItem::Type::CARD) return item.desc.value_or("");
    const TItem* owned = player ? player->GetItemByItemID(item.id) : nullptr;
    return ResourceItemExtensions::GetDescAtLevel(item, owned && owned->level > 0 ? owned->level : 1);
}

// The click holds its own copy of the purchase, since the caller's is a local that ends with
// RefreshItemCell. An AnimatedButton is preferred over a plain Button, and a cell with neither is
// left as it is.
void BindButton(engine::SceneObject& cell, const CellPurchase& purchase) {
    auto click = [purchase] { Buy(purchase); };
    if (auto* animated = cell.GetComponent<AnimatedButton>()) {
        animated->SetInteractable(purchase.buyable);
        Utility::SetOnClick(*animated, click);
    } else if (auto* button = cell.GetComponent<engine::Button>()) {
        button->interactable = purchase.buyable;
        Utility::SetOnClick(*button, click);
    }
}

}  // namespace

// Constructor and destructor are defined here because the header only forward declares SimplePool,
// and unique_ptr needs the full type to destroy it.
Tab_Shop::Tab_Shop() = default;
Tab_Shop::~Tab_Shop() = default;

void Tab_Shop::RegisterTypes() {
    engine::ComponentTypes::Get().Register<Tab_Shop>("Tab_Shop");
    engine::ComponentTypes::Get().Register<Scene_Shop>("Scene_Shop");
}

// BindLayout reads a filled scrollRect, cell1 or cell2 as the sign that a layout supplied the
// parts, and then looks for none itself.
void Tab_Shop::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("scrollRect", scrollRect);
    fields.Field("fixPackageID", fixPackageID);
    fields.Field("panelHeader1", panelHeader1);
    fields.Field("cell1", cell1);
    fields.Field("cell1ResetShop", cell1ResetShop);
    fields.Field("cell1TimeLeft", cell1TimeLeft);
    fields.Field("panelSpecialShop", panelSpecialShop);
    fields.Field("panelHeader2", panelHeader2);
    fields.Field("cell2", cell2);
    fields.Field("cell2TimeLeft", cell2TimeLeft);
    fields.Field("panelResetRandomShop", panelResetRandomShop);
    fields.Field("panelHeader3", panelHeader3);
    fields.Field("cell3", cell3);
    fields.Field("panelHeader4", panelHeader4);
    fields.Field("cell4", cell4);
    fields.Field("panelHeader5", panelHeader5);
    fields.Field("cell5", cell5);
    fields.Field("panelGold", panelGold);
    fields.Field("panelRuby", panelRuby);
}

void Tab_Shop::BindLayout() {
    if (scrollRect || cell1 || cell2) return;  // the scene's layout gave the parts
    engine::SceneObject* layout = Owner().FindChild(kLayoutName);
    // A layout already under the owner is reused, so no second copy of the page is made.
    if (!layout) {
        const auto page = engine::Template::Load(std::string("UI/") + std::string(kLayoutName));
        if (!page) {
            engine::Log::Error("Tab_Shop: no layout \"UI/Tab_Shop\"; the page stays empty");
            return;
        }
        layout = &page->Instantiate(&Owner());
    }
    // A SceneObject handle takes the node itself, any other handle the component of its type on
    // that node. A missing part is logged and its handle stays empty, which the later steps test
    // for.
    const auto Bind = [layout]<class T>(engine::Handle<T>& part, std::string_view path) {
        engine::SceneObject* found = layout->FindChild(path);
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            if (found) part = engine::Handle<T>(found);
        } else {
            if (T* component = found ? found->GetComponent<T>() : nullptr) part = engine::Handle<T>(component);
        }
        if (!part) engine::Log::Error("Tab_Shop: the layout lacks \"" + std::string(path) + "\"");
    };
        Bind(scrollRect, "Scroll");
        Bind(panelHeader1, "Scroll/Content/HeaderPackage");
        Bind(cell1, "Scroll/Content/SpecialShop/Cells/Cell");
        Bind(cell1ResetShop, "Scroll/Content/SpecialShop/Cells/Cell/ResetShop");
        Bind(cell1TimeLeft, "Scroll/Content/SpecialShop/TimeLeft");
        Bind(panelSpecialShop, "Scroll/Content/SpecialShop");
        Bind(panelHeader2, "Scroll/Content/HeaderDaily");
        Bind(cell2, "Scroll/Content/DailyCells/Cell");
        Bind(cell2TimeLeft, "Scroll/Content/DailyTimeLeft");
        Bind(panelResetRandomShop, "Scroll/Content/ResetDaily");
        Bind(panelHeader3, "Scroll/Content/HeaderGold");
        Bind(cell3, "Scroll/Content/GoldCells/Cell");
        Bind(panelHeader4, "Scroll/Content/HeaderRuby");
        Bind(cell4, "Scroll/Content/RubyCells/Cell");
        Bind(panelHeader5, "Scroll/Content/HeaderGacha");
        Bind(cell5, "Scroll/Content/GachaCells/Cell");
        // The gold and ruby headers are each bound twice: as the header that BuildSection shows or
        // hides, and as the target that ScrollTo moves to.
        Bind(panelGold, "Scroll/Content/HeaderGold");
        Bind(panelRuby, "Scroll/Content/HeaderRuby");
}

// BindLayout has to come first, because the pools are built on the cell templates it finds.
// Without a template its pool stays null and that section is skipped on each refresh.
void Tab_Shop::OnCreate() {
    EventBehaviour::OnCreate();
    BindLayout();
    if (engine::SceneObject* cell = cell1.Get()) poolCell1 = std::make_unique<SimplePool>(*cell);
    if (engine::SceneObject* cell = cell2.Get()) {
        SetShown(cell->Parent(), true);
        poolCell2 = std::make_unique<SimplePool>(*cell);
    }
    SetShown(panelHeader2.Get(), true);
    // The reset offer's button, wherever it sits in the offer's panel.
    if (engine::SceneObject* panel = panelResetRandomShop.Get()) {
        // The click holds a handle instead of a bare pointer, so a click that outlives the page
        // does nothing.
        const engine::Handle<Tab_Shop> self(this);
        auto reset = [self] {
            if (self) self->OnResetDailyShop();
        };
        if (auto* animated = panel->GetComponentInChildren<AnimatedButton>(true)) Utility::SetOnClick(*animated, reset);
        else if (auto* button = panel->GetComponentInChildren<engine::Button>(true)) Utility::SetOnClick(*button, reset);
    }
}

void Tab_Shop::OnStart() {
    EventBehaviour::OnStart();
    BuildSection(TAB_GOLD, cell3.Get(), panelHeader3.Get());
    BuildSection(TAB_RUBY, cell4.Get(), panelHeader4.Get());
    BuildSection(TAB_GACHA, cell5.Get(), panelHeader5.Get());
}

// Clones the template once for each item of the section. With no matching item, both the header
// and the cells' parent are hidden, so no empty section shows.
void Tab_Shop::BuildSection(int shopTab, engine::SceneObject* cell, engine::SceneObject* header) {
    if (!cell) return;
    cell->SetActive(false);
    bool any = false;
    for (const ResourceItem* item : allItems()) {
        if (item->shopTab != shopTab) continue;
        // No count, no proxy and no price override: the cell buys the definition itself at the
        // definition's own prices.
        RefreshItemCell(Utility::Clone(*cell, true), *item, 0, 0, -1, -1, true);
        any = true;
    }
    SetShown(header, any);
    SetShown(cell->Parent(), any);
}

// The pointers lead into the resource manager's items and hold only until the data set is
// reloaded, so use them at once, as BuildSection does.
std::vector<const ResourceItem*> Tab_Shop::allItems() {
    std::vector<const ResourceItem*> items;
    for (const ResourceItem& item : ResourceManager::Get().items) {
#ifdef NDEBUG
        if (item.ContainsTag(Tag::DEBUG)) continue;
#endif
        items.push_back(&item);
    }
    return items;
}

void Tab_Shop::Refresh() {
    EventBehaviour::Refresh();
    InitPackageShop();
    const MyPlayer* player = GameManager::Get().myPlayer();
    if (poolCell2) {
        // Init must run before the cells are popped again, so that slots skipped below leave no
        // old cell on show.
        poolCell2->Init();
        for (int slot = RANDOM_SHOP_1; slot <= RANDOM_SHOP_END; ++slot) {
            // In a slot's record param1 is the offered definition, and 0 means the slot is empty.
            const TItem* offer = player ? player->GetItemByItemID(slot) : nullptr;
            if (!offer || offer->param1 == 0) continue;
            // A slot naming a definition this data set lacks cannot be drawn: it stays hidden.
            const ResourceItem* item = ResourceItem::Get(offer->param1);
            if (!item) continue;
            // The record gives count (param2), coin price (param3), ruby price (param4) and
            // whether it is still unsold (exp 0). Slot 7502 with param2 5, param3 300 and param4
            // -1 shows five pieces for 300 coins, and its click asks for 7502.
            RefreshItemCell(poolCell2->PopCell(), *item, offer->param2, slot, offer->param3, offer->param4,
                            offer->exp == 0);
        }
    }
    const TItem state = player ? player->GetOrCreateItem(RANDOM_SHOP) : TItem{};
    if (TextTimeLeft* timer = cell2TimeLeft.Get()) timer->SetTargetTimeAt(state.untilAt);
    // The reset offer stays only while the shop record's param1 is 0.
    SetShown(panelResetRandomShop.Get(), state.param1 == 0);
}

void Tab_Shop::InitPackageShop() {
    if (!poolCell1) return;
    poolCell1->Init();
    const MyPlayer* player = GameManager::Get().myPlayer();
    const TItem state = player ? player->GetOrCreateItem(DAILY_PACKAGE_SHOP) : TItem{};
    // The cell is popped before the offer is checked, so its effect is found and switched off even
    // when there is no package.
    engine::SceneObject& cell = poolCell1->PopCell();
    if (engine::SceneObject* fx = cell.Search("Fx_ShecialShop")) {
        fx->SetActive(false);
        if (!objFxShecialShop) objFxShecialShop = engine::Handle<engine::SceneObject>(fx);
    }
    if (state.param1 == 0) {
        SetShown(panelHeader1.Get(), false);
        SetShown(panelSpecialShop.Get(), false);
        return;
    }
    if (ResourceItem::Get(state.param1)) {
        // An override changes only what is drawn; the click still asks for the package record,
        // 7507.
        const int id = fixPackageID > 0 ? fixPackageID : state.param1;
        if (const ResourceItem* item = ResourceItem::Get(id)) RefreshItemCell(cell, *item, 0, DAILY_PACKAGE_SHOP, -1, -1, true);
    }
    SetShown(cell1ResetShop.Get(), false);
    if (TextTimeLeft* timer = cell1TimeLeft.Get()) timer->SetTargetTimeAt(state.untilAt);
    SetShown(panelHeader1.Get(), true);
    SetShown(panelSpecialShop.Get(), true);
    if (engine::SceneObject* template1 = cell1.Get()) SetShown(template1->Parent(), true);
}

void Tab_Shop::RefreshItemCell(engine::SceneObject& cell, const ResourceItem& resItem, int count, int buyProxyDataID,
                               int price, int cashPrice, bool buyable) {
    const MyPlayer* player = GameManager::Get().myPlayer();
    CellPurchase purchase;
    purchase.itemID = resItem.id;
    purchase.proxy = buyProxyDataID != 0 ? buyProxyDataID : resItem.id;
    purchase.realPrice = resItem.realPrice;
    purchase.clanPrice = resItem.clanPrice;
    // The definition's prices apply only when both arguments are below 0. With price 300 and
    // cashPrice -1 the item sells for coins alone, even if its definition has a ruby price. Clan
    // and store prices come from the definition in either case.
    if (price < 0 && cashPrice < 0) {
        price = resItem.price;
        cashPrice = resItem.cashPrice;
    }
    purchase.price = price;
    purchase.cashPrice = cashPrice;

    if (auto* icon = Utility::Get<engine::Image>(cell, "Icon")) icon->sprite = SpriteOf(resItem);
    Utility::SetChildText(cell, "Name", resItem.name.value_or(""));
    Utility::SetChildText(cell, "Desc", DescText(player, resItem));
    // A count below 1 writes an empty text, which also clears the number a reused cell showed
    // before.
    Utility::SetChildText(cell, "Count", count < 1 ? "" : std::to_string(count));
    // Looked up by proxy, so a daily slot shows the time of its own record and a fixed item that
    // of the player's own copy.
    Utility::SetChildText(cell, "UntilAt", UntilAtText(player, purchase.proxy));
    Utility::SetChildText(cell, "Price", PriceText(resItem, purchase));

    const int gameMoney = player && player->tplayer().private_ ? player->tplayer().private_->gameMoney : 0;
    // Compares coins only: 500 in hand marks an item priced 300, while a price of -1 never gets
    // the badge.
    SetShown(cell.Search("NewBadge"), price >= 0 && gameMoney >= price && buyable);

    if (auto* priceType = Utility::Get<engine::Image>(cell, "PriceType")) {
        priceType->sprite = PriceSprite(purchase);
        priceType->Owner().SetActive(static_cast<bool>(priceType->sprite));
    }

    if (engine::SceneObject* minClanLevel = cell.Search("MinClanLevel")) {
        // A player without a clan counts as level 1. With minClanLevel 3 they see the requirement
        // and the button is disabled; with 1 the requirement stays hidden.
        const int clanLevel = player && player->tclan ? player->tclan->level : 1;
        buyable = buyable && clanLevel >= resItem.minClanLevel;
        minClanLevel->SetActive(clanLevel < resItem.minClanLevel);
        Utility::SetChildText(*minClanLevel, "Text", L("MinClanLevel_F", resItem.minClanLevel));
    }
    if (resItem.ContainsTag(Tag::ONLY_ONCE) && player && player->HasItem(resItem.id)) buyable = false;

    // Set last, because the clan level and the once-only rule may have withdrawn it. BindButton
    // copies the purchase, so later changes would not reach the click.
    purchase.buyable = buyable;
    BindButton(cell, purchase);
}

// Static, so it can be asked without a page; with no game manager or player yet, the answer is no.
bool Tab_Shop::HasNew() {
    const MyPlayer* player = GameManager::Has() ? GameManager::Get().myPlayer() : nullptr;
    const TItem* first = player ? player->GetItemByItemID(RANDOM_SHOP_1) : nullptr;
    return first && first->exp == 0;
}

void Tab_Shop::HandleEvent(GameEvent& e) {
    EventBehaviour::HandleEvent(e);
    switch (e.type) {
        case GameEventType::LOBBY_SHOW_TAB_SHOP:
            // Without a section argument the scroll position is left alone, and only gold and ruby
            // have a place to scroll to.
            if (const int* section = e.Arg<int>(0)) {
                if (*section == TAB_GOLD) ScrollTo(panelGold.Get());
                if (*section == TAB_RUBY) ScrollTo(panelRuby.Get());
            }
            break;
        // PURCHASE_COMPLETED is forwarded to the world server by PurchaseManager,
        // which keeps the receipt until the server confirms it; sending it
        // here too would hand the server every receipt twice.
        case GameEventType::MY_PLAYER_UPDATED:
            Refresh();
            break;
        default:
            break;
    }
}

void Tab_Shop::ScrollTo(const engine::SceneObject* panel) {
    engine::ScrollRect* scroll = scrollRect.Get();
    const engine::SceneObject* content = scroll ? scroll->content.Get() : nullptr;
    if (!panel || !content) return;
    const float range = content->Transform().Size().y - scroll->Owner().Transform().Size().y;
    // Content no taller than the view cannot scroll: the position stays.
    if (range <= 0) return;
    engine::Vec2 position = scroll->NormalizedPosition();
    // Position 1 is the top and 0 the bottom, while panels lie at negative y below the top. With
    // content 1200 high and a view of 400 the range is 800, so a panel at -200 gives -0.25 + 1 =
    // 0.75.
    position.y = panel->Transform().AnchoredPosition().y / range + 1;
    scroll->SetNormalizedPosition(position);
}

void Tab_Shop::OnResetDailyShop() {
    GameManager::Get().PlayClick();
    // The callback captures nothing of the page, which may be gone when the video ends. New offers
    // are asked for only after a watched video, but the event is logged either way.
    PlatformManager::ShowVideoAD([](bool watched) {
        if (watched) SendBuyCashItem(RANDOM_SHOP);
        PlatformManager::Get().LogEvent(AnalyticsEvents::kResetDaily);
    });
}

void Tab_Shop::OnChanged(int selected) {
    // Returning before fristFx is cleared saves the one showing of the effect for a visit after
    // the tutorial.
    if (Tutorial_Lobby::IsAvailable()) return;
    // The effect shows on the first selection of the shop tab; any later selection, of this tab or
    // another, hides it.
    const bool show = selected == TAB_SHOP && fristFx;
    if (show) fristFx = false;
    SetShown(objFxShecialShop.Get(), show);
}
