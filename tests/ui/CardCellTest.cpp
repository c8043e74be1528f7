/*
 * Shows items in one Cell_Card and reads the result back from its labels, images and child
 * objects. Each test pairs an owned-item record with a card definition parsed from a small XML
 * text, and passes both to Show along with the options for that screen. The cell is reused between
 * calls, so the tests also cover what it remembers: the art it has loaded, whether the last item
 * was owned, and which item a tap refers to. Sprites and tooltips are observed through the toolkit
 * fake and the names it yields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeToolkitHost.h"
#include "UiTestSupport.h"
#include "data/ResourceItem.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "ui/Cell_Card.h"

namespace {

// A definition read as the loader reads one record.
std::unique_ptr<ResourceItem> Definition(const std::string& children) {
    const std::string text = "<Root><Item ID=\"42\">" + children + "</Item></Root>";
    XmlStreamReader reader(text);
    // Steps onto the root first; the loop then moves on to the next element, Item, which is where
    // the node has to start reading.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    return std::make_unique<ResourceItem>(SmartXmlNode(reader));
}

// The default id is non-zero, which makes the item an owned one; an id of 0 means the player does
// not have the card.
TItem Item(int dataID, int level, std::int64_t id = 7) {
    TItem item;
    item.dataID = dataID;
    item.level = level;
    item.id = id;
    return item;
}

class CardCellTest : public ui::testing::PopupTest {
protected:
    CardCellTest() {
        engine::SceneObject& object = engine::SceneObject::Create("Cell_Card");
        // Kept inactive until every field is wired, so that code run on activation finds a
        // complete cell.
        object.SetActive(false);
        const auto child = [&object](const char* name) -> engine::SceneObject& {
            return engine::SceneObject::Create(name, &object);
        };
        cell = &object.AddComponent<Cell_Card>();
        cell->bt = &object.AddComponent<engine::Button>();
        cell->imgSelected = &child("Selected").AddComponent<engine::Image>();
        cell->imgIcon = &child("Icon").AddComponent<engine::Image>();
        cell->imgBorder = &child("Border").AddComponent<engine::Image>();
        cell->txtLevel = &child("Level").AddComponent<engine::Label>();
        cell->txtOnlyLevel = &child("OnlyLevel").AddComponent<engine::Label>();
        cell->panelPrice = &child("Price");
        cell->newBadge = &child("New");
        cell->txtPrice = &child("PriceText").AddComponent<engine::Label>();
        cell->isColor = true;
        // Indexed by grade: the default card has grade 1 and gets the second colour, green.
        cell->gradeColors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
        object.SetActive(true);
        Frame();
    }

    // Built before the constructor body runs, so the fake is already in place when the cell is
    // activated.
    ui::testing::FakeToolkitHost toolkit;
    Cell_Card* cell = nullptr;
    // The price list is read by level, starting at 1: level 2 costs 20, level 5 costs 50, and
    // level 6 is past the end and reads MAX.
    std::unique_ptr<ResourceItem> card = Definition(
        "<Grade>1</Grade><MaxLevel>10</MaxLevel><InUpgradeSPPriceList>10,20,30,40,50</InUpgradeSPPriceList>");
};

TEST_F(CardCellTest, NoItemDrawsTheEmptyFrameOfGradeZero) {
    const TItem item = Item(42, 3);
    // Fills the cell first, so the empty call has to clear an icon, a level and a price label
    // rather than find them blank.
    cell->Show(&item, card.get(), {});
    cell->Show(nullptr, nullptr, {.selected = true});
    EXPECT_FALSE(cell->imgIcon->Enabled());
    EXPECT_EQ(cell->imgBorder->sprite.name, "grade0");
    EXPECT_EQ(cell->txtLevel->text, "");
    EXPECT_FALSE(cell->panelPrice->ActiveSelf());
    EXPECT_FALSE(cell->txtPrice->Owner().ActiveSelf());
    EXPECT_TRUE(cell->imgSelected->Owner().ActiveSelf()) << "the marker still follows selected";
    EXPECT_EQ(cell->titem(), nullptr);
}

TEST_F(CardCellTest, OptionsDecidePriceButtonAndBadge) {
    struct Case {
        const char* what;
        int level;
        CardCellOptions options;
        const char* price;
        bool panel;
        bool button;
        bool badge;
    };
    // In a match the button needs both an allowed upgrade and enough SP, and exactly the price is
    // enough: 50 passes, 49 does not. In the lobby the button follows the interactable option, and
    // a possible upgrade shows as a badge instead.
    const Case cases[] = {
        {"lobby cell", 3, {}, "", false, true, false},
        {"lobby cell greyed out", 3, {.interactable = false}, "", false, false, false},
        {"lobby cell with an upgrade", 3, {.canSPUpgrade = true}, "", false, true, true},
        {"match, enough SP", 5, {.showSPUpgradePrice = true, .canSPUpgrade = true, .mySPMoney = 50, .isInGame = true},
         "50", true, true, false},
        {"match, short of SP", 5,
         {.showSPUpgradePrice = true, .canSPUpgrade = true, .mySPMoney = 49, .isInGame = true}, "50", true, false, false},
        {"match, past the last price", 6,
         {.showSPUpgradePrice = true, .canSPUpgrade = true, .mySPMoney = 999, .isInGame = true}, "MAX", true, false, false},
        {"match, no upgrade possible", 2,
         {.showSPUpgradePrice = true, .canSPUpgrade = false, .mySPMoney = 999, .isInGame = true}, "20", true, false, false},
    };
    // The same cell goes through all rows, so each Show must also undo what the previous row
    // switched on.
    for (const Case& c : cases) {
        const TItem item = Item(42, c.level);
        cell->Show(&item, card.get(), c.options);
        EXPECT_EQ(cell->txtPrice->text, c.price) << c.what;
        EXPECT_TRUE(cell->txtPrice->Owner().ActiveSelf()) << c.what;
        EXPECT_EQ(cell->panelPrice->ActiveSelf(), c.panel) << c.what;
        EXPECT_EQ(cell->bt->interactable, c.button) << c.what;
        EXPECT_EQ(cell->newBadge->ActiveSelf(), c.badge) << c.what;
    }
}

TEST_F(CardCellTest, LevelLabelsFollowTheMaximumLevelAndTheGradeColour) {
    const TItem three = Item(42, 3);
    cell->Show(&three, card.get(), {});
    EXPECT_EQ(cell->txtLevel->text, "Lv3");
    EXPECT_EQ(cell->txtOnlyLevel->text, "3");
    EXPECT_EQ(cell->txtLevel->color, (engine::Color{0, 1, 0, 1}));
    // Level 0 and a card whose maximum level is 1 both leave the level label empty, even when the
    // item itself claims level 4.
    const TItem zero = Item(42, 0);
    cell->Show(&zero, card.get(), {});
    EXPECT_EQ(cell->txtLevel->text, "");
    const auto single = Definition("<MaxLevel>1</MaxLevel>");
    const TItem other = Item(43, 4);
    cell->Show(&other, single.get(), {});
    EXPECT_EQ(cell->txtLevel->text, "");
}

TEST_F(CardCellTest, AGradePastTheColoursTakesTheLastAndOnePastTheFramesShowsNoFrame) {
    // Grade 5 is beyond the two colours, so the colour index stops at 1. The border has no such
    // fallback and is switched off.
    const auto legendary = Definition("<Grade>5</Grade><MaxLevel>10</MaxLevel>");
    const TItem item = Item(50, 2);
    cell->Show(&item, legendary.get(), {});
    EXPECT_EQ(cell->txtLevel->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_FALSE(cell->imgBorder->Enabled());
}

TEST_F(CardCellTest, TheArtIsReloadedOnlyWhenTheDataIdChanges) {
    const TItem first = Item(42, 1, 1);
    cell->Show(&first, card.get(), {});
    EXPECT_EQ(cell->imgBorder->sprite.name, "grade1");
    // A marker that loading would overwrite. The next item differs in level and id but keeps data
    // id 42, so the marker survives; data id 44 replaces it.
    cell->imgBorder->sprite = engine::Sprite("kept");
    const TItem sameCard = Item(42, 2, 2);
    cell->Show(&sameCard, card.get(), {});
    EXPECT_EQ(cell->imgBorder->sprite.name, "kept");
    const auto other = Definition("<Grade>2</Grade>");
    const TItem otherCard = Item(44, 1, 3);
    cell->Show(&otherCard, other.get(), {});
    EXPECT_EQ(cell->imgBorder->sprite.name, "grade2");
}

TEST_F(CardCellTest, OnlyACellThatShowedNoOwnedItemPopsIn) {
    const TItem notOwned = Item(42, 1, 0);
    cell->Show(&notOwned, card.get(), {.animated = true});
    // The pop-in starts from zero scale within Show itself, before any frame has run.
    EXPECT_EQ(cell->Transform().LocalScale().x, 0);
    Run(0.35f);
    EXPECT_EQ(cell->Transform().LocalScale().x, 1);
    const TItem owned = Item(42, 1, 9);
    // What counts is the item shown before, not the new one: this owned card still pops in because
    // the last had id 0. Showing it again finds an owned item in the cell and stays at full size.
    cell->Show(&owned, card.get(), {.animated = true});
    EXPECT_EQ(cell->Transform().LocalScale().x, 0) << "the last one shown was not owned";
    Run(0.35f);
    cell->Show(&owned, card.get(), {.animated = true});
    EXPECT_EQ(cell->Transform().LocalScale().x, 1);
}

TEST_F(CardCellTest, ATapOpensTheTooltipOfTheItemShownLast) {
    const TItem first = Item(42, 1);
    cell->Show(&first, card.get(), {});
    const TItem second = Item(43, 1);
    cell->Show(&second, card.get(), {});
    // The list holds 43 alone, so showing a second item neither leaves the first one's handler
    // behind nor opens two tooltips.
    cell->bt->onClick.Invoke();
    EXPECT_EQ(toolkit.tooltips, std::vector<int>{43});
}

}  // namespace
