#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "DevLobbyTest.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "app/UtilitySceneGraph.h"
#include "engine/widgets/Image.h"
#include "popups/Popup_CardInfo.h"
#include "screens/Tab_Items.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"
#include "ui/UIMultiSectionTableView.h"

namespace {

using LocalizerUtility::L;
using scene_test::Start;

constexpr int kHero = 2000;
constexpr int kHeroNotOwned = 2001;
constexpr int kCardCatalogue = 14;  // visible cards without the BETA tag

// The lowest and highest corners of an object's rectangle on the screen.
std::pair<engine::Vec2, engine::Vec2> Bounds(const engine::SceneObject& object) {
    const auto corners = object.Transform().WorldCorners();
    engine::Vec2 low = corners[0];
    engine::Vec2 high = corners[0];
    for (const engine::Vec2& corner : corners) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    return {low, high};
}

nlohmann::json Card(std::int64_t id, int dataID) {
    return {{"id", id}, {"dataID", dataID}, {"count", 1}, {"level", 1}, {"index", 0}};
}

// Not guided: past the tutorial's rank points, the first co-operative reward taken.
constexpr Start kVeteran{500, 101, 5, 1};

class TabItemsTest : public scene_test::DevLobbyTest {
protected:
    TabItemsTest() : DevLobbyTest("tab_items") {}

    Tab_Items& Items() {
        Tab_Items* found = GameManager::Get().scene()->Owner().GetComponentInChildren<Tab_Items>(true);
        EXPECT_NE(found, nullptr);
        return found->Page();
    }
    // Goes to the cards page and waits for it to stand still.
    void ShowCardsPage() {
        Pager().Move(Scene_Lobby::TAB_ITEMS);
        ASSERT_TRUE(FramesUntil([&] { return Pager().selected() == Scene_Lobby::TAB_ITEMS && !Pager().lerp; }));
    }
    engine::SceneObject& Slot(int i) { return *Items().deckCells.at(static_cast<std::size_t>(i)); }
    Cell_Card& SlotCard(int i) { return *Slot(i).FindChild("Cell_Card")->GetComponent<Cell_Card>(); }
    bool OverlayShown() { return Items().panelSetCardGuide->ActiveSelf(); }
    void Equip(int dataID) {
        const TItem* owned = MyPlayer::Get()->GetItemByItemID(dataID);
        ASSERT_NE(owned, nullptr);
        auto card = std::make_shared<TItem>();
        card->id = owned->id;
        card->dataID = dataID;
        GameManager::Get().DispatchEvent(GameEventType::TAB_ITEMS_EQUIP_CARD, std::shared_ptr<const TItem>(card));
    }
    std::vector<SetDeckCard> DeckChanges() { return Sent<SetDeckCard>(world_, Packet::Type::SetDeckCard); }
    // The column showing that card in the collection list, if it is in view.
    engine::SceneObject* ListColumnOf(int dataID) {
        for (engine::SceneObject* row : Items().table->cells()) {
            for (int c = 0; c < Tab_Items::MaxColumns; ++c) {
                engine::SceneObject* column = row->FindChild(std::to_string(c));
                Cell_Card* cell = column ? Utility::Get<Cell_Card>(*column, "Cell_Card") : nullptr;
                if (cell && column->ActiveSelf() && cell->titem() && cell->titem()->dataID == dataID) return column;
            }
        }
        return nullptr;
    }
};

TEST_F(TabItemsTest, TheCollectionListsOwnedCardsBeforeTheCatalogueInRowsOfFive) {
    // Eleven cards, one of them tagged BETA: owned, it is listed all the same.
    EnterLobby(kVeteran, [](nlohmann::json& record) {
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < 10; ++i) items.push_back(Card(i + 1, 1000 + i));
        items.push_back(Card(11, 1013));
        items.push_back(Card(12, kHero));
        record["items"] = items;
        record["nextItemID"] = 13;
    });
    Tab_Items& items = Items();
    items.Refresh();
    ASSERT_EQ(items.myCards().size(), 11u);
    EXPECT_EQ(items.myCards().back().dataID, 1013);
    EXPECT_EQ(items.otherCards().size(), 4u);  // 1010, 1011, 1012, 1211
    EXPECT_EQ(items.tableHeader(), L("Tab_Items_Cards", 11, kCardCatalogue));
    struct Rows {
        int section, cards, emoticons;
    };
    const Rows rows[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}, {4, 1, 0},
                         {5, 1, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 1}, {9, 0, 1}};
    for (const Rows& r : rows) EXPECT_EQ(items.RowCount(r.section), r.cards) << r.section;
    items.tab->OnClick(1);
    EXPECT_EQ(items.tableHeader(), L("Tab_Items_Emotions", 0, 4));
    for (const Rows& r : rows) EXPECT_EQ(items.RowCount(r.section), r.emoticons) << r.section;
    items.tab->OnClick(0);

    // The first owned row: five cards with their copies towards the next upgrade.
    ShowCardsPage();
    engine::SceneObject* first = ListColumnOf(1000);
    ASSERT_NE(first, nullptr);
    const int need = ResourceItem::Get(1000)->outUpgradeCount.Get(1, 0);
    EXPECT_EQ(Utility::Get<engine::Label>(*first, "Count")->text, "1/" + std::to_string(need));
    EXPECT_FALSE(Utility::Get<Cell_Card>(*first, "Cell_Card")->imgIcon->material.greyscale);
}

TEST_F(TabItemsTest, APlayerWithoutCardsOrHeroesHasTheBaseCriticalDamage) {
    EnterLobby(kVeteran, [](nlohmann::json& record) {
        record["items"] = nlohmann::json::array();
        record["deck"] = nlohmann::json::array();
        record["hero"] = 0;
    });
    Items().Refresh();
    EXPECT_EQ(Items().txtCriticalPercent->text, L("CriticalDamage_F", "100"));
    EXPECT_TRUE(Items().myCards().empty());
    EXPECT_EQ(Items().otherCards().size(), static_cast<std::size_t>(kCardCatalogue));
}

TEST_F(TabItemsTest, TheCarouselEquipsOwnedHeroesOnlyAndIgnoresPagesOutsideIt) {
    EnterLobby(kVeteran);
    Tab_Items& items = Items();
    // Every offered hero, in definition order; the BETA one is not offered.
    const auto indexOf = [&items](int dataID) {
        const auto& heroes = items.avatars();
        return static_cast<int>(std::ranges::find(heroes, dataID, &TItem::dataID) - heroes.begin());
    };
    const int heroes = static_cast<int>(items.avatars().size());
    ASSERT_LT(indexOf(kHeroNotOwned), heroes);
    EXPECT_EQ(indexOf(2002), heroes);
    EXPECT_EQ(items.selectedAvatarDataID(), kHero);
    for (const int outside : {-1, heroes, 99}) items.OnAvatarPage(outside);
    EXPECT_EQ(items.selectedAvatarDataID(), kHero);

    items.OnAvatarPage(indexOf(kHeroNotOwned));
    EXPECT_EQ(items.selectedAvatarDataID(), kHeroNotOwned);
    EXPECT_TRUE(items.panelCardsEmpty->ActiveSelf());
    EXPECT_EQ(Utility::Get<engine::Label>(*items.panelCardsEmpty, "Text")->text, L("Tab_Items_CardEmpty_2001"));
    // It stands for the deck: it lies over every slot, drawn opaque.
    const auto [bannerLow, bannerHigh] = Bounds(*items.panelCardsEmpty);
    for (const auto& slot : items.deckCells) {
        const auto [low, high] = Bounds(*slot);
        EXPECT_LE(bannerLow.x, low.x);
        EXPECT_LE(bannerLow.y, low.y);
        EXPECT_GE(bannerHigh.x, high.x);
        EXPECT_GE(bannerHigh.y, high.y);
    }
    EXPECT_EQ(items.panelCardsEmpty->GetComponent<engine::Image>()->color.a, 1);
    // Equipping asks for an owned hero.
    Equip(1007);
    EXPECT_FALSE(OverlayShown());

    items.OnAvatarPage(indexOf(kHero));
    EXPECT_FALSE(items.panelCardsEmpty->ActiveSelf());
    ASSERT_TRUE(FramesUntil([&] { return !Sent<UseCashItem>(world_, Packet::Type::UseCashItem).empty(); }));
    const std::vector<UseCashItem> used = Sent<UseCashItem>(world_, Packet::Type::UseCashItem);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].itemID, MyPlayer::Get()->GetItemByItemID(kHero)->id);
}

TEST_F(TabItemsTest, TheEquipModePutsTheCardIntoTheTappedSlotAndTheDeckFollowsThePlayerUpdate) {
    EnterLobby(kVeteran);
    ShowCardsPage();
    Tab_Items& items = Items();
    ASSERT_EQ(SlotCard(2).titem()->dataID, 1002);

    Equip(1007);
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(Pager().locked());
    Tap(SlotCard(2).Owner());
    ASSERT_TRUE(FramesUntil([&] { return DeckChanges().size() == 1; }));
    EXPECT_EQ(DeckChanges()[0].deckID, 0);
    EXPECT_EQ(DeckChanges()[0].cardDataID, 1007);
    EXPECT_EQ(DeckChanges()[0].slotID, 2);
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(items.selectedItem(), nullptr);
    // The world server's push of the player shows the new deck and frees the pager.
    ASSERT_TRUE(FramesUntil([&] { return SlotCard(2).titem()->dataID == 1007; }));
    EXPECT_FALSE(Pager().locked());

    // Cancelled, the choice sends nothing; a slot tap outside the mode neither.
    Equip(1006);
    ASSERT_TRUE(OverlayShown());
    Tap(*items.panelSetCardGuide->FindChild("Cancel"));
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(Pager().locked());
    Tap(SlotCard(1).Owner());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(DeckChanges().size(), 1u);
}

TEST_F(TabItemsTest, TheUpgradeLessonAcceptsOnlyTheSlotOfTheFirstCard) {
    EnterLobby({50, std::nullopt, 3, 5},
               [](nlohmann::json& record) { record["items"].push_back(Card(90, Tab_Items::kGuideCardID)); });
    // The pager waits on the home page with a cursor on the cards tab.
    ASSERT_TRUE(FramesUntil([&] { return Tutorial()->cursors().size() == 1; }));
    ASSERT_TRUE(FramesUntil([&] { return !Pager().lerp; }));
    Tap(Pager().buttons[Scene_Lobby::TAB_ITEMS]->Owner());
    ASSERT_TRUE(FramesUntil([&] { return Pager().selected() == Scene_Lobby::TAB_ITEMS && !Pager().lerp; }));
    EXPECT_TRUE(Pager().locked());
    EXPECT_TRUE(Items().isGuideMode());

    engine::SceneObject* guided = ListColumnOf(Tab_Items::kGuideCardID);
    ASSERT_NE(guided, nullptr);
    Tap(*guided->FindChild("Cell_Card"));
    // The card's sheet cannot be closed in the lesson: its Equip leads on.
    // Held by a handle: once closed, the sheet may be gone within the frame.
    const engine::Handle<Popup_CardInfo> sheet(GameManager::Get().GetPopup<Popup_CardInfo>());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isGuideMode);
    sheet->OnCancel();
    EXPECT_FALSE(sheet->IsHidden());
    Tap(sheet->btEquip->Owner());
    EXPECT_TRUE(!sheet || sheet->IsHidden());
    ASSERT_TRUE(OverlayShown());
    EXPECT_FALSE(Items().panelSetCardGuide->FindChild("Cancel")->ActiveSelf());
    // Any slot but the one holding card 1000 is passed over.
    Tap(SlotCard(1).Owner());
    EXPECT_TRUE(DeckChanges().empty());
    EXPECT_TRUE(OverlayShown());
    Tap(SlotCard(0).Owner());
    ASSERT_TRUE(FramesUntil([&] { return DeckChanges().size() == 1; }));
    EXPECT_EQ(DeckChanges()[0].cardDataID, Tab_Items::kGuideCardID);
    EXPECT_EQ(DeckChanges()[0].slotID, 0);
    EXPECT_FALSE(Items().isGuideMode());
    EXPECT_EQ(Saved(3), 6);
    ASSERT_TRUE(FramesUntil([&] { return Says(scene_test::Speech(2, 6)); }));
}

}  // namespace
