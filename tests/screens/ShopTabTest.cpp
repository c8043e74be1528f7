/*
 * Checks the lobby's shop page, store purchases and the separate shop scene, using the built-in
 * item definitions and a world server on loopback. Tests sign a player in offline with a chosen
 * bag, or as a guest through the world, then open a screen and compare its cells with the
 * definitions. Purchases are judged by the BuyCashItem packets the server received, and other
 * actions by recorded analytics events and popups. Scripted platform services have to be installed
 * before the purchase manager is initialised. The fixtures build on one another, so teardown runs
 * from the most derived one down.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DevWorldSceneTest.h"
#include "app/components/GlobalData.h"
#include "app/components/SceneComponentTypes.h"
#include "data/Localizer.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "engine/Resources.h"
#include "data/XmlStreamReader.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "ui/UITabBar.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ScrollRect.h"
#include "data/ResourceItemExtensions.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "platform/PlatformServices.h"
#include "platform/PurchaseManager.h"
#include "platform/ScriptedServices.h"
#include "popups/Popup_BuyItem.h"
#include "screens/Scene_Shop.h"
#include "ui/Popup_Alert.h"
#include "ui/Popup_ChangeColor.h"
#include "ui/Popup_Input.h"
#include "ui/UITableView.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Shop.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"

namespace {

using loopback::LoopbackServer;
using LocalizerUtility::L;

constexpr int kStarterPackage = 7600;  // ONLY_ONCE, sold for money
constexpr int kCoins1000 = 6001;       // section 2, 30 rubies
constexpr int kRuby60 = 6101;          // section 3, sold for money
constexpr int kCardBox = 10000;

// For a shop offer, param1 is the definition on sale, param2 the count, param3 the coin price and
// param4 the ruby price, where -1 means not sold in that currency. An exp of 1 marks the offer as
// bought. For example, Slot(7501, kCardBox, 2, 300) offers two card boxes for 300 coins.
TItem Slot(int dataID, int param1, int count = 0, int coins = -1, int rubies = -1, int exp = 0) {
    TItem item;
    item.id = dataID;
    item.dataID = dataID;
    item.param1 = param1;
    item.param2 = count;
    item.param3 = coins;
    item.param4 = rubies;
    item.exp = exp;
    return item;
}

// Records are move-only: a bag from the items given.
template <class... Items>
std::vector<TItem> Bag(Items... items) {
    // The fold appends in argument order. Arguments are taken by value, so a named item has to be
    // passed with std::move.
    std::vector<TItem> bag;
    (bag.push_back(std::move(items)), ...);
    return bag;
}

// Cells are siblings of their template cell, so the template itself and inactive siblings are left
// out. The order is that of the parent's children, which the tests compare with the order of the
// definitions.
std::vector<engine::SceneObject*> CellsOf(const engine::Handle<engine::SceneObject>& templateCell) {
    std::vector<engine::SceneObject*> cells;
    for (engine::SceneObject* child : templateCell->Parent()->Children()) {
        if (child != templateCell.Get() && child->ActiveSelf()) cells.push_back(child);
    }
    return cells;
}

std::string Text(engine::SceneObject& cell, std::string_view child) {
    engine::SceneObject* found = cell.Search(child);
    const auto* label = found ? found->GetComponent<engine::Label>() : nullptr;
    return label ? label->text : "<none>";
}

// The first visible cell with that name wins, and null means none was drawn.
engine::SceneObject* CellNamed(const engine::Handle<engine::SceneObject>& templateCell, const std::string& name) {
    for (engine::SceneObject* cell : CellsOf(templateCell)) {
        if (Text(*cell, "Name") == name) return cell;
    }
    return nullptr;
}

// An empty result means the currency icon is hidden, as it is for items sold for real money.
std::string PriceSprite(engine::SceneObject& cell) {
    engine::SceneObject* icon = cell.Search("PriceType");
    if (!icon->ActiveSelf()) return "";
    return icon->GetComponent<engine::Image>()->sprite.name;
}

bool Clickable(engine::SceneObject& cell) { return cell.GetComponent<engine::Button>()->interactable; }

// The id has to name an existing definition, because the result is dereferenced unchecked.
std::string NameOf(int id) { return ResourceItem::Get(id)->name.value_or(""); }

// The shop page on a bare page object of a lobby scene, with the built-in
// data set and a world server on loopback.
class ShopTabTest : public scene_test::DevWorldSceneTest {
protected:
    ShopTabTest() : DevWorldSceneTest("shop_tab") {
        // Later tests cast the installed analytics back to RecordingAnalytics to read its events.
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
    }
    ~ShopTabTest() override {
        WorldClient::Get().CloseSilently();
        world_.DisconnectClients();
        GameManager::Get().DestroyMyPlayer();
        if (GameManager::Get().loginResult) GameManager::Get().loginResult.reset();
        // The purchase manager's object is destroyed and a frame is run before the platform
        // services are reset, so the manager goes before the services do.
        PurchaseManager::Get().Owner().Destroy();
        Frame();
        PlatformServices::Reset();
    }

    void InstallStore(scripted::StoreScript store) {
        scripted::Script script;
        script.store = std::move(store);
        PlatformServices::Install(scripted::MakeServices(script));
    }
    // A store that initialises and sells the 60 rubies. The receipt given here is the one the
    // store cases expect to find in the packet sent to the world.
    static scripted::StoreScript OpenStore() {
        scripted::StoreScript store;
        store.initFails = false;
        store.receipt = "receipt-60";
        store.products = {{"com.mergedefence.ruby_60", true, "$0.99", "USD", 0.99}};
        return store;
    }

    // A player of our own making, without a server.
    void SignInOffline(std::vector<TItem> bag) {
        // Goes through the same HandleLoginResult as a real login, so it also replaces a player
        // who is already signed in. The record reset test relies on that to swap the bag while
        // staying connected.
        LoginResult lr;
        lr.status = StatusCode::SUCCESS;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = 1;
        lr.player->private_ = std::make_unique<TPlayerPrivate>();
        lr.player->private_->gameMoney = 500;
        lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
        lr.player->privateBag->items = std::move(bag);
        GameManager::Get().HandleLoginResult(std::move(lr));
    }

    // A guest signed in to the development world over loopback.
    void SignInToWorld() {
        EnterLobby();  // the scene delivers the replies
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
        Login login;
        login.snsID = "guest-shop";
        bool answered = false;
        WorldClient::Get().SendPacket(Packet::Type::Login, login, [&](const Client::PacketPtr& reply) {
            // Any reply ends the wait; whether the login succeeded shows in the check on myPlayer
            // below.
            answered = true;
            if (auto lr = Utility::Get<LoginResult>(*reply)) GameManager::Get().HandleLoginResult(std::move(*lr));
        });
        ASSERT_TRUE(FramesUntil([&] { return answered; }));
        ASSERT_NE(GameManager::Get().myPlayer(), nullptr);
    }

    // Enters the lobby and puts a bare page object with the shop on it.
    void EnterLobby() {
        if (engine::Scenes::Get().ActiveName() != "Scene_Lobby") Enter("Scene_Lobby");
    }
    // The returned component sits on the page object itself. Two frames are run first, so the
    // cells can be read as soon as this returns.
    Tab_Shop& OpenShop() {
        EnterLobby();
        engine::SceneObject& page = engine::SceneObject::Create("PageShop", &Current()->Owner());
        Tab_Shop& tab = page.AddComponent<Tab_Shop>();
        Frame();
        Frame();
        return tab;
    }

    std::vector<BuyCashItem> Purchases() {
        std::vector<BuyCashItem> sent;
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type == Packet::Type::BuyCashItem) sent.push_back(*Utility::Get<BuyCashItem>(*packet));
        }
        return sent;
    }
    // Clicks the cell and answers its confirmation.
    void Buy(engine::SceneObject& cell, int answer) {
        // The click only opens the confirmation; nothing is decided until OnOK, for an answer of
        // 1, or OnNo, for any other value.
        cell.GetComponent<engine::Button>()->onClick.Invoke();
        Popup_BuyItem* confirm = GameManager::Get().GetPopup<Popup_BuyItem>();
        ASSERT_NE(confirm, nullptr);
        answer == 1 ? confirm->OnOK() : confirm->OnNo();
    }

};

TEST_F(ShopTabTest, TheFixedSectionsComeFromTheItemDefinitionsOnce) {
    SignInOffline({});
    // The capture starts before the page opens, so errors logged while the cells are built are
    // seen. Warnings are let through.
    engine::LogCapture log;
    Tab_Shop& tab = OpenShop();
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;

    struct Section {
        engine::Handle<engine::SceneObject> cell;
        int shopTab;
    };
    for (const Section& section : {Section{tab.cell3, Tab_Shop::TAB_GOLD}, Section{tab.cell4, Tab_Shop::TAB_RUBY},
                                   Section{tab.cell5, Tab_Shop::TAB_GACHA}}) {
        std::vector<std::string> expected;
        // The definitions are walked in their stored order, so the comparison below covers the
        // order of the cells as well as their names.
        for (const ResourceItem& item : ResourceManager::Get().items) {
            if (item.shopTab != section.shopTab) continue;
#ifdef NDEBUG
            // With NDEBUG defined, items tagged for debugging are not expected in the shop.
            if (item.ContainsTag(Tag::DEBUG)) continue;
#endif
            expected.push_back(item.name.value_or(""));
        }
        // Without this, a section with no definitions and no cells would pass by comparing two
        // empty lists.
        ASSERT_FALSE(expected.empty());
        std::vector<std::string> shown;
        for (engine::SceneObject* cell : CellsOf(section.cell)) shown.push_back(Text(*cell, "Name"));
        EXPECT_EQ(shown, expected) << section.shopTab;
        EXPECT_FALSE(section.cell->ActiveSelf());
    }

    engine::SceneObject* coins = CellNamed(tab.cell3, NameOf(kCoins1000));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(Text(*coins, "Price"), L("CashPrice_F", 30));
    EXPECT_EQ(PriceSprite(*coins), GlobalData::Get()->spriteRuby.name);
    EXPECT_EQ(Text(*coins, "Count"), "");
    engine::SceneObject* rubies = CellNamed(tab.cell4, NameOf(kRuby60));
    ASSERT_NE(rubies, nullptr);
    // The price text of an item sold for money comes from the purchase manager, not from a coin or
    // ruby format.
    EXPECT_EQ(Text(*rubies, "Price"), PurchaseManager::GetProductPrice(*ResourceItem::Get(kRuby60)));
    EXPECT_EQ(PriceSprite(*rubies), "");

    // A redraw leaves them alone.
    const auto before = CellsOf(tab.cell3).size();
    tab.Refresh();
    EXPECT_EQ(CellsOf(tab.cell3).size(), before);
}

TEST_F(ShopTabTest, TheConfirmationShowsTheCellsPriceInItsCurrency) {
    SignInOffline({});
    Tab_Shop& tab = OpenShop();
    struct Case {
        engine::Handle<engine::SceneObject> section;
        int itemID;
        const char* price;  // none: no price plate
        bool ruby;
    };
    // The popup shows bare digits with a thousands separator, as in "20,000", and leaves the
    // currency to the icon. A null price means the whole plate is hidden.
    const Case cases[] = {
        {tab.cell3, kCoins1000, "30", true},
        {tab.cell5, 10010, "20,000", false},
        {tab.cell4, kRuby60, nullptr, false},  // the store names its own price
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemID);
        engine::SceneObject* cell = CellNamed(c.section, NameOf(c.itemID));
        ASSERT_NE(cell, nullptr);
        cell->GetComponent<engine::Button>()->onClick.Invoke();
        Popup_BuyItem* confirm = GameManager::Get().GetPopup<Popup_BuyItem>();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->txtPrice->Owner().ActiveSelf(), c.price != nullptr);
        if (c.price != nullptr) {
            EXPECT_EQ(confirm->txtPrice->text, c.price);
            const GlobalData& global = *GlobalData::Get();
            EXPECT_EQ(confirm->imgPriceType->sprite, c.ruby ? global.spriteRuby : global.spriteCoin);
        }
        // Closes this confirmation before the next case, whose lookup would otherwise find it
        // still open.
        confirm->OnNo();
        Frame();
    }
}

TEST_F(ShopTabTest, TheOffersComeFromTheBagRecordsAndAMissingDefinitionIsHidden) {
    // Of the four offers, 7502 points at an unknown definition and 7504 at 0, so only 7501 and
    // 7503 give cells. The last record is the package itself, which makes the player its owner.
    SignInOffline(Bag(Slot(Tab_Shop::RANDOM_SHOP, 0), Slot(7501, kCardBox, 2, 300, -1, 0),
                   Slot(7502, 99999, 1, 10, -1, 0),  // names no definition
                   Slot(7503, kCoins1000, 5, -1, 40, 1), Slot(7504, 0),
                   Slot(Tab_Shop::DAILY_PACKAGE_SHOP, kStarterPackage), Slot(kStarterPackage, 0)));
    Tab_Shop& tab = OpenShop();

    const auto daily = CellsOf(tab.cell2);
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_EQ(Text(*daily[0], "Name"), NameOf(kCardBox));
    EXPECT_EQ(Text(*daily[0], "Count"), "2");
    // Coin prices use Price_F and ruby prices CashPrice_F, so the text shows which of the two
    // price fields was used.
    EXPECT_EQ(Text(*daily[0], "Price"), L("Price_F", 300));
    EXPECT_TRUE(Clickable(*daily[0]));
    EXPECT_TRUE(daily[0]->Search("NewBadge")->ActiveSelf());
    EXPECT_EQ(Text(*daily[1], "Name"), NameOf(kCoins1000));
    EXPECT_EQ(Text(*daily[1], "Price"), L("CashPrice_F", 40));
    EXPECT_FALSE(Clickable(*daily[1])) << "bought already";
    EXPECT_FALSE(daily[1]->Search("NewBadge")->ActiveSelf());
    EXPECT_TRUE(tab.panelResetRandomShop->ActiveSelf());
    // One offer not yet bought is enough: 7501 has exp 0, although 7503 has been bought.
    EXPECT_TRUE(Tab_Shop::HasNew());

    const auto package = CellsOf(tab.cell1);
    ASSERT_EQ(package.size(), 1u);
    EXPECT_EQ(Text(*package[0], "Name"), NameOf(kStarterPackage));
    EXPECT_TRUE(tab.panelSpecialShop->ActiveSelf());
    EXPECT_FALSE(Clickable(*package[0])) << "ONLY_ONCE and owned";
}

// A card's description is a format of its stats: an offer of copies shows
// it filled in at the level the player has the card at.
TEST_F(ShopTabTest, ACardOffersDescriptionIsFilledInAtThePlayersLevel) {
    // Only card 1001 is owned, at level 3. Card 1000 is not in the bag, so its offer is described
    // at level 1.
    TItem owned = Slot(1001, 0);
    owned.level = 3;
    SignInOffline(Bag(Slot(Tab_Shop::RANDOM_SHOP, 0), Slot(7501, 1000, 10, 100), Slot(7502, 1001, 10, 100),
                      std::move(owned)));
    Tab_Shop& tab = OpenShop();
    const auto daily = CellsOf(tab.cell2);
    ASSERT_EQ(daily.size(), 2u);
    const struct {
        engine::SceneObject* cell;
        int card;
        int level;
    } offers[] = {{daily[0], 1000, 1}, {daily[1], 1001, 3}};
    for (const auto& offer : offers) {
        const std::string desc = Text(*offer.cell, "Desc");
        EXPECT_EQ(desc, ResourceItemExtensions::GetDescAtLevel(*ResourceItem::Get(offer.card), offer.level));
        // The comparison above would also hold if both texts were left unfilled, so the level and
        // the absence of an open brace are checked separately.
        EXPECT_NE(desc.find("Level " + std::to_string(offer.level)), std::string::npos) << desc;
        EXPECT_EQ(desc.find('{'), std::string::npos) << desc;
    }
}

TEST_F(ShopTabTest, WithoutAPackageOfferThePackageSectionIsHidden) {
    // The only offer has exp 1, meaning bought, so nothing counts as new, and no package record is
    // present.
    SignInOffline(Bag(Slot(7501, kCardBox, 1, 5, -1, 1)));
    Tab_Shop& tab = OpenShop();
    EXPECT_FALSE(tab.panelHeader1->ActiveSelf());
    EXPECT_FALSE(tab.panelSpecialShop->ActiveSelf());
    EXPECT_FALSE(Tab_Shop::HasNew());
}

TEST_F(ShopTabTest, ScrollingToASectionNeverDividesByZero) {
    SignInOffline({});
    Tab_Shop& tab = OpenShop();
    engine::ScrollRect& scroll = *tab.scrollRect;
    engine::SceneObject& content = *scroll.content;
    const float view = scroll.Owner().Transform().Size().y;
    // Sends the event that asks for a section and reads the scroll position straight after it,
    // with no frame in between.
    auto show = [&](int section) {
        GameEvent::Handle event = GameEvent::Get(GameEventType::LOBBY_SHOW_TAB_SHOP, section);
        tab.HandleEvent(*event);
        return scroll.NormalizedPosition().y;
    };
    // Content 1000 taller than the view gives a scroll range of 1000, with 1 at the top. A panel
    // 500 down lands at 1 - 500/1000 = 0.5, and one 750 down at 0.25.
    content.Transform().SetSizeDelta({content.Transform().SizeDelta().x, view + 1000});
    tab.panelGold->Transform().SetAnchoredPosition({0, -500});
    tab.panelRuby->Transform().SetAnchoredPosition({0, -750});
    EXPECT_NEAR(show(Tab_Shop::TAB_GOLD), 0.5f, 1e-4);
    EXPECT_NEAR(show(Tab_Shop::TAB_RUBY), 0.25f, 1e-4);
    // The position stays at the 0.25 left by the ruby section.
    EXPECT_NEAR(show(Tab_Shop::TAB_GACHA), 0.25f, 1e-4) << "only coins and rubies scroll";

    // Content as tall as the view has nowhere to scroll to.
    content.Transform().SetSizeDelta({content.Transform().SizeDelta().x, view});
    // The range is now zero, so an unguarded 500/0 would give an infinite position.
    EXPECT_TRUE(std::isfinite(show(Tab_Shop::TAB_GOLD)));
    Frame();
    // The content's own position is checked after a frame too, since a bad scroll value could
    // reach it during the update.
    EXPECT_TRUE(std::isfinite(content.Transform().AnchoredPosition().y));
}

TEST_F(ShopTabTest, AGameMoneyPurchaseIsOneBuyCashItemTheWorldAnswers) {
    InstallStore(OpenStore());
    SignInToWorld();
    Tab_Shop& tab = OpenShop();
    engine::SceneObject* coins = CellNamed(tab.cell3, NameOf(kCoins1000));
    ASSERT_NE(coins, nullptr);

    // The first confirmation is refused and the second accepted, so the single packet expected
    // below also proves that refusing sends nothing.
    Buy(*coins, 0);
    Frame();
    Buy(*coins, 1);
    ASSERT_TRUE(FramesUntil([&] { return GameManager::Get().myPlayer()->HasItem(kCoins1000) || !Purchases().empty(); }));
    // The loading state ends after the packet has gone out, so the count is taken once the
    // purchase has settled.
    ASSERT_TRUE(FramesUntil([&] { return !GameManager::Get().isLoading(); }));
    const auto sent = Purchases();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].itemID, kCoins1000);
    // An empty receipt marks a purchase paid with in-game currency; store purchases carry the
    // store's receipt.
    EXPECT_TRUE(sent[0].receipt.empty());
}

// One run of the store: how a purchase ends, which products were left over from before, and the
// receipts the world should have received, in order.
struct StoreCase {
    const char* name;
    scripted::StoreScript::Outcome outcome;
    std::vector<std::string> pending;  // completed in an earlier run
    std::vector<std::string> receipts;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class ShopStoreTest : public ShopTabTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ShopStoreTest, AStorePurchaseReachesTheWorldOnceWithItsReceipt) {
    const StoreCase& c = GetParam();
    scripted::StoreScript store = OpenStore();
    store.purchase = c.outcome;
    store.pending = c.pending;
    InstallStore(store);
    // The services are already installed at this point, so the manager starts on the scripted
    // store and its pending products.
    PurchaseManager::Init(false);
    SignInToWorld();
    Tab_Shop& tab = OpenShop();
    engine::SceneObject* rubies = CellNamed(tab.cell4, NameOf(kRuby60));
    ASSERT_NE(rubies, nullptr);
    // With a pending product nothing is clicked, so a receipt that arrives can only stem from the
    // earlier purchase.
    if (c.pending.empty()) Buy(*rubies, 1);
    // The pending count may be zero before the store has done anything, in which case the wait
    // below would pass at once. These frames give it time to act.
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(FramesUntil([] { return PurchaseManager::Get().PendingCount() == 0 && !GameManager::Get().isLoading(); }));
    // A later request answered means every earlier one reached the server.
    bool answered = false;
    WorldClient::Get().SendPacket(Packet::Type::GetRankings, GetRankings{}, [&](const Client::PacketPtr&) { answered = true; });
    ASSERT_TRUE(FramesUntil([&] { return answered; }));

    std::vector<std::string> receipts;
    for (const BuyCashItem& sent : Purchases()) {
        EXPECT_EQ(sent.itemID, kRuby60);
        receipts.push_back(sent.receipt);
    }
    // Comparing the whole list catches a receipt sent twice as well as one that is missing.
    EXPECT_EQ(receipts, c.receipts);
}

// The pending case is scripted to cancel new purchases, yet expects a receipt, which shows that
// delivery does not depend on a new purchase succeeding.
INSTANTIATE_TEST_SUITE_P(
    Store, ShopStoreTest,
    ::testing::Values(StoreCase{"Success", scripted::StoreScript::Outcome::Succeed, {}, {"receipt-60"}},
                      StoreCase{"Cancel", scripted::StoreScript::Outcome::Cancel, {}, {}},
                      StoreCase{"PendingFromAnEarlierRun", scripted::StoreScript::Outcome::Cancel,
                                {"com.mergedefence.ruby_60"}, {"receipt-60"}}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class SceneShopTest : public ShopTabTest {
protected:
    SceneShopTest() {
        // Registered by name so that Enter can load it; entering the scene instantiates its
        // template.
        engine::Scenes::Get().Register("Scene_Shop", [] { engine::Template::Load("Scenes/Scene_Shop")->Instantiate(); });
    }
    // Null when another scene is active, for example after a redirect to the login, so the tests
    // check the result before using it.
    Scene_Shop* Shop() { return dynamic_cast<Scene_Shop*>(GameManager::Get().scene()); }
};

TEST_F(SceneShopTest, WithoutAWorldConnectionItGoesToTheLoginScene) {
    // A player exists but the client is not connected, so the redirect is due to the connection
    // alone.
    SignInOffline({});
    Enter("Scene_Shop");
    Frame();
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_Login");
}

TEST_F(SceneShopTest, ASectionWithoutItemsShowsTheEmptyNotice) {
    SignInToWorld();
    Enter("Scene_Shop");
    Scene_Shop* shop = Shop();
    ASSERT_NE(shop, nullptr);
    shop->tabBar->SetSelected(1);  // no definition is in section 1
    EXPECT_TRUE(shop->panelItemsEmpty->ActiveSelf());
    // The item panel stays visible behind the notice. Only the face tab hides it and shows the
    // faces instead.
    EXPECT_TRUE(shop->panelItems->ActiveSelf());
    shop->tabBar->SetSelected(Scene_Shop::kFaceTab);
    EXPECT_FALSE(shop->panelItemsEmpty->ActiveSelf()) << "section 2 has items";
    EXPECT_FALSE(shop->panelItems->ActiveSelf());
    EXPECT_TRUE(shop->panelFaces->ActiveSelf());
}

constexpr int kRecordReset = 6402;  // function "ResetKD", not in a shop section

std::vector<std::string> AnalyticsNames() {
    std::vector<std::string> names;
    // The cast to a reference throws if other analytics are installed, so a wrong setup cannot
    // pass for an empty list.
    for (const auto& event : dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()).events) names.push_back(event.name);
    return names;
}

// A definition that sells for 30 rubies by `function`.
std::unique_ptr<ResourceItem> Selling(const std::string& function) {
    const std::string text = "<Root><Item ID=\"6001\"><CashPrice>30</CashPrice><Function>" + function +
                             "</Function></Item></Root>";
    XmlStreamReader reader(text);
    // The first Read lands on Root and the loop moves on to the next element, Item, which is where
    // the node has to start.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    auto item = std::make_unique<ResourceItem>(SmartXmlNode(reader));
    // An empty Function element is not the same as none at all, so the value is cleared to stand
    // for an item without a function.
    if (function.empty()) item->function = std::nullopt;
    return item;
}

// Rows are matched by the name they display. Null means no row for the item was drawn in the
// selected section.
engine::SceneObject* RowOf(Scene_Shop& shop, int itemID) {
    for (engine::SceneObject* row : shop.table->cells()) {
        if (Text(*row, "Name") == NameOf(itemID)) return row;
    }
    return nullptr;
}

TEST_F(SceneShopTest, EachFunctionBuysItsOwnWay) {
    struct Case {
        const char* function;
        std::vector<std::string> events;
        const char* popup;
    };
    // Both name functions log one event and open a popup. ResetKD logs its own event and then the
    // general purchase, an item without a function logs only the purchase, and ResetDailyShop does
    // neither.
    const Case cases[] = {
        {"ChangeName", {"Change_Name"}, "Popup_Input"},
        {"ChangeNameColor", {"Change_Name"}, "Popup_ChangeColor"},
        {"ResetKD", {"Reset_Data", "Buy_Item"}, nullptr},
        {"", {"Buy_Item"}, nullptr},
        {"ResetDailyShop", {}, nullptr},
    };
    SignInToWorld();
    Enter("Scene_Shop");
    Scene_Shop* shop = Shop();
    ASSERT_NE(shop, nullptr);
    for (const Case& c : cases) {
        // Events from entering the scene and from earlier cases are dropped, so the comparison
        // covers this purchase alone.
        dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()).Clear();
        const auto item = Selling(c.function);
        shop->BuyItem(*item, 0);
        EXPECT_EQ(AnalyticsNames(), c.events) << c.function;
        UIPopup* opened = shop->_lastPopup.Get();
        // A dynamic_cast of a null pointer gives null, so the kind is empty when no popup was
        // opened.
        const std::string kind = dynamic_cast<Popup_Input*>(opened)         ? "Popup_Input"
                                 : dynamic_cast<Popup_ChangeColor*>(opened) ? "Popup_ChangeColor"
                                                                            : "";
        EXPECT_EQ(kind, c.popup ? c.popup : "") << c.function;
        if (!opened) continue;
        EXPECT_EQ(Text(*opened->Owner().Search("OK"), "Text"), item->priceText()) << "the OK caption is the price";
        opened->Hide();
        // Cleared so that the next case cannot mistake this popup for its own. The wait below then
        // runs frames until the hidden popup is gone.
        shop->_lastPopup = {};
        ASSERT_TRUE(FramesUntil([&] { return GameManager::Get().GetPopup<UIPopup>() == nullptr; }));
    }
}

// The built-in resources with the record reset put in the coins section, so
// that a row of it is drawn: the data set is copied, everything else linked.
class SceneShopRecordResetTest : public SceneShopTest {
protected:
    // The old root is stored before SetRoot replaces it. The process id in the directory name
    // keeps test processes running at the same time apart.
    SceneShopRecordResetTest()
        : previous_(engine::Resources::Root()),
          root_(std::filesystem::temp_directory_path() / ("shop-reset-" + std::to_string(::getpid()))) {
        const std::filesystem::path builtIn = std::filesystem::path(CLIENT_SOURCE_DIR) / "resources";
        std::filesystem::create_directories(root_);
        for (const auto& entry : std::filesystem::directory_iterator(builtIn)) {
            if (entry.path().filename() != "EmbeddedResources") {
                // Links are enough for whatever is only read. EmbeddedResources is copied below
                // because Items.xml is rewritten, and through a link that would change the source
                // tree.
                std::filesystem::create_symlink(entry.path(), root_ / entry.path().filename());
            }
        }
        std::filesystem::copy(builtIn / "EmbeddedResources", root_ / "EmbeddedResources",
                              std::filesystem::copy_options::recursive);
        const std::filesystem::path items = root_ / "EmbeddedResources/Items.xml";
        std::ifstream in(items, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string record = "<Name>Record Reset</Name>";
        // The element goes in right after the item's name, which places it in section 2, the
        // coins.
        text.insert(text.find(record) + record.size(), "<ShopTab>2</ShopTab>");
        // The temporary stream is flushed and closed at the end of this statement, before Reload
        // reads the file.
        std::ofstream(items, std::ios::binary | std::ios::trunc) << text;
        engine::Resources::SetRoot(root_);
        ResourceManager::Get().Reload();
    }
    // Runs before the base fixtures' teardown, so the built-in definitions are back by then.
    // remove_all deletes the links themselves and does not follow them into the source tree.
    ~SceneShopRecordResetTest() override {
        engine::Resources::SetRoot(previous_);
        std::filesystem::remove_all(root_);
        ResourceManager::Get().Reload();
    }

    std::filesystem::path previous_;
    std::filesystem::path root_;
};

TEST_F(SceneShopRecordResetTest, RowsShowOwnershipAndTheRecordResetShowsItsPriceButBuysNothing) {
    // Confirms that the edited data set was really loaded before the rows are judged by it.
    ASSERT_EQ(ResourceItem::Get(kRecordReset)->shopTab, 2);
    SignInToWorld();
    Enter("Scene_Shop");
    Scene_Shop* shop = Shop();
    ASSERT_NE(shop, nullptr);
    const double now = Utility::GetTime();
    TItem timed = Slot(kRecordReset, 0);
    // 2.5 days is 216000 seconds. The spare half day absorbs the time the test itself takes, so
    // the remaining time still truncates to 2.
    timed.untilAt = static_cast<std::uint32_t>(now + 2.5 * 86400);
    SignInOffline(Bag(std::move(timed), Slot(kCoins1000, 0)));  // the world stays connected
    shop->tabBar->SetSelected(2);
    // The player was swapped after the scene had opened, so the rows are drawn again from the new
    // bag.
    shop->Refresh();

    engine::SceneObject* reset = RowOf(*shop, kRecordReset);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(Text(*reset, "Price"), L("DayLeft_F", 2)) << "whole days left, truncated";
    EXPECT_TRUE(reset->Search("Equip")->ActiveSelf());
    EXPECT_EQ(Text(*reset->Search("Equip"), "Text"), L("Scene_Shop_Equip"));
    EXPECT_EQ(Text(*reset->Search("Buy"), "Text"), ResourceItem::Get(kRecordReset)->priceText());
    // Only events from the clicks that follow should count.
    dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()).Clear();
    reset->Search("Buy")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(AnalyticsNames().empty()) << "the record reset's button does nothing";

    engine::SceneObject* owned = RowOf(*shop, kCoins1000);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(Text(*owned, "Price"), L("Scene_Shop_Owned"));
    EXPECT_TRUE(owned->Search("Buy")->ActiveSelf()) << "buyable";
    EXPECT_EQ(Text(*owned->Search("Buy"), "Text"), L("Buy")) << "no function: the plain caption";
    reset->Search("Buy")->GetComponent<engine::Button>()->onClick.Invoke();
    owned->Search("Buy")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(AnalyticsNames().empty()) << "without a function a row's button does nothing either";

    // Item 6002 is not in the bag, so its row has neither an ownership text nor an Equip button.
    engine::SceneObject* notOwned = RowOf(*shop, 6002);
    ASSERT_NE(notOwned, nullptr);
    EXPECT_EQ(Text(*notOwned, "Price"), "");
    EXPECT_FALSE(notOwned->Search("Equip")->ActiveSelf());
}

TEST_F(SceneShopTest, SavingAFaceAsksForTheLevelOfItsKind) {
    SignInToWorld();
    Enter("Scene_Shop");
    Scene_Shop* shop = Shop();
    ASSERT_NE(shop, nullptr);
    shop->OnSave();
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_Alert>(), nullptr) << "neither a picture nor a face: nothing";

    engine::Sprite face;
    face.name = "face_1";
    shop->OnSetFace(face);
    EXPECT_EQ(shop->_uploadedURL, "data://Units/Faces/face_1.png");
    shop->OnSave();  // a guest starts below the level a built-in face needs
    auto* alert = GameManager::Get().GetPopup<Popup_Alert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->txtDesc->text, L("Alert_AtLeast_Level", 3));
    alert->Hide();
    // The alert has to be gone before the final check, which expects that no alert is open.
    ASSERT_TRUE(FramesUntil([] { return GameManager::Get().GetPopup<Popup_Alert>() == nullptr; }));

    shop->OnSetDefault();
    EXPECT_EQ(shop->_uploadedURL, "");
    EXPECT_EQ(shop->_texFace, nullptr);
    // With the choice cleared, saving again does nothing, just like the first call before anything
    // was chosen.
    shop->OnSave();
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_Alert>(), nullptr);
}

}  // namespace
