/*
 * Checks the purchase popup in its different uses: asking for a purchase, asking yes or no, and
 * only informing about a card. Open shows the popup, passes it the type, item, prices and
 * callback, and lets two frames run before the widgets are read. Lists of contents are built with
 * Entry and handed to ShowItems. The answer reaches the callback as 1 for OK and 0 for cancel.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProgressFixture.h"
#include "app/components/GlobalData.h"
#include "data/ResourceItem.h"
#include "popups/Popup_BuyItem.h"

namespace results_testing {
namespace {

// These are item ids. The -1 of the coin has nothing to do with the -1 that the tests pass as a
// price, which means that there is none.
constexpr int kCoin = -1, kRuby = -2, kDagger = 1000, kCardBox = 7501;

// Builds one line of contents from text attributes, which are matched by position: id, count, min,
// max. Positions left empty count as not given, so an entry may have a range and no count.
ResourceItem::AddItem Entry(int id, std::optional<std::string_view> count, std::optional<std::string_view> min = {},
                            std::optional<std::string_view> max = {}) {
    // The attributes hold views, not copies, so this string must live until Of has returned. A
    // view of a temporary would dangle.
    const std::string idText = std::to_string(id);
    std::array<std::optional<std::string_view>, ResourceItem::AddItem::kAttributes.size()> attributes{};
    attributes[0] = idText;
    attributes[1] = count;
    attributes[2] = min;
    attributes[3] = max;
    return ResourceItem::AddItem::Of(attributes);
}

class BuyItemTest : public ProgressTest {
protected:
    Popup_BuyItem* Open(Popup_BuyItem::Type type, int itemID, int price, int cashPrice,
                        UIPopup::Callback callback = {}) {
        auto* popup = GameManager::Get().ShowPopup<Popup_BuyItem>();
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) return nullptr;
        popup->Initialize(type, *ResourceItem::Get(itemID), "Buy it?", std::move(callback), price, cashPrice);
        Frame();
        Frame();
        return popup;
    }

    using ProgressTest::Shown;
    // Overloads declared here would hide the base class's Shown, which takes an object and a
    // child's name; the using declaration keeps it callable.
    static bool Shown(const engine::Handle<engine::SceneObject>& part) { return part->ActiveSelf(); }
    template <class T>
    static bool Shown(const engine::Handle<T>& part) {
        // A widget is judged by the object it sits on, not by its own enabled state.
        return part->Owner().ActiveSelf();
    }
};

TEST_F(BuyItemTest, ContentsFillTwoSlotsARowWithCountsAndAnInfoButtonOnCards) {
    struct Case {
        const char* name;
        std::vector<ResourceItem::AddItem> entries;
        // A row with only one name means that its second slot must be hidden.
        std::vector<std::vector<std::string>> rows;  // the shown slots' names, row by row
        std::vector<bool> info;                    // per entry
    };
    const Case cases[] = {
        {"one entry: the second slot hidden", {Entry(kCoin, "1")}, {{"Coin"}}, {false}},
        {"three entries: two rows",
         {Entry(kRuby, "5"), Entry(kDagger, "1"), Entry(kCoin, {}, "100", "300")},
         {{"Ruby x5", "Dagger"}, {"Coin x100 ~ 300"}},
         {false, true, false}},
        {"a missing definition: an empty name", {Entry(424242, "1"), Entry(kCoin, "2")}, {{"", "Coin x2"}}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Popup_BuyItem* popup = Open(Popup_BuyItem::Type::YES_BUY_NO, kCardBox, 300, -1);
        ASSERT_NE(popup, nullptr);
        // The entries come from the case, so the rows do not depend on what the card box itself
        // contains.
        popup->ShowItems(c.entries);
        Frame();
        Frame();
        EXPECT_TRUE(Shown(popup->panelItems));
        EXPECT_FALSE(Shown(popup->panelInfo));
        const std::vector<engine::SceneObject*> cells = popup->tableItems->cells();
        ASSERT_EQ(cells.size(), c.rows.size());
        // Runs over the entries across all rows and moves on only for shown slots. With three
        // entries, row 0 takes 0 and 1, and row 1 takes 2 and skips its hidden slot.
        std::size_t entry = 0;
        for (std::size_t r = 0; r < cells.size(); ++r) {
            for (std::size_t slot = 0; slot < 2; ++slot) {
                // The two slots of a row are children named "0" and "1".
                engine::SceneObject& part = *Utility::Get(*cells[r], std::to_string(slot));
                const bool expected = slot < c.rows[r].size();
                EXPECT_EQ(part.ActiveSelf(), expected) << "row " << r << " slot " << slot;
                if (!expected) continue;
                EXPECT_EQ(Text(part, "Name"), c.rows[r][slot]);
                EXPECT_EQ(Shown(part, "Info"), c.info[entry++]);
            }
        }
        popup->Hide();
        Frame();
    }
}

TEST_F(BuyItemTest, ThePriceShowsInTheCurrencyGivenAndNoPlateWithoutOne) {
    struct Case {
        const char* name;
        int price, cashPrice;
        bool plate;
        const char* text;
        bool ruby;
    };
    // A price of 0 is still a price, and only -1 means none. When both are given, the ruby price
    // is shown: 300 coins and 20 rubies give "20".
    const Case cases[] = {
        {"coins", 1500, -1, true, "1,500", false},
        {"rubies, even at 0", -1, 0, true, "0", true},
        {"rubies win over coins", 300, 20, true, "20", true},
        {"no price at all", -1, -1, false, nullptr, false},
    };
    const GlobalData* global = GlobalData::Get();
    ASSERT_NE(global, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Popup_BuyItem* popup = Open(Popup_BuyItem::Type::YES_BUY_NO, kCardBox, c.price, c.cashPrice);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(Shown(popup->btYesBuy));
        EXPECT_FALSE(Shown(popup->btYes));
        EXPECT_EQ(Shown(popup->txtPrice), c.plate);
        EXPECT_EQ(Shown(popup->imgPriceType), c.plate);
        // The button's plain caption and the price plate exclude each other.
        EXPECT_EQ(Shown(popup->btYesBuy->Owner(), "Text"), !c.plate);
        // The case without a plate has a null text, which must not be compared with a string.
        if (c.plate) {
            EXPECT_EQ(popup->txtPrice->text, c.text);
            EXPECT_EQ(popup->imgPriceType->sprite, c.ruby ? global->spriteRuby : global->spriteCoin);
        }
        EXPECT_EQ(popup->txtHeader->text, "Purchase");
        EXPECT_EQ(popup->txtDesc->text, "Buy it?");
        popup->Hide();
        Frame();
    }
}

TEST_F(BuyItemTest, ACardWithoutContentsShowsItsLevelOneDetailsAndTheInformationCopyAnswersWithYes) {
    std::vector<int> answers;
    Popup_BuyItem* popup = Open(Popup_BuyItem::Type::OK, kDagger, -1, -1, [&](int answer) { answers.push_back(answer); });
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->txtHeader->text, "Dagger");
    EXPECT_EQ(popup->txtDesc->text, "");
    EXPECT_TRUE(Shown(popup->btYes));
    EXPECT_FALSE(Shown(popup->btNo));
    EXPECT_FALSE(Shown(popup->btYesBuy));
    // The icon is expected only if the definition has a sprite, so the check holds with or without
    // one.
    EXPECT_TRUE(Shown(popup->imgIcon) == (ResourceItem::Get(kDagger)->sprite.Get() != nullptr));
    ASSERT_TRUE(Shown(popup->panelInfo));
    EXPECT_FALSE(Shown(popup->panelItems));
    engine::SceneObject& info = *popup->panelInfo;
    EXPECT_EQ(Text(*Utility::Get(info, "Desc"), "Text"), "Deals 20 damage every .9 s. Level 1.");
    // Each detail row nests its text two levels down, in a child "Value" and its own child "Text".
    const auto value = [&info](const char* row) { return Text(*Utility::Get(*Utility::Get(info, row), "Value"), "Text"); };
    EXPECT_EQ(value("Type"), "Physical");
    EXPECT_EQ(value("Target"), "Front enemy");
    EXPECT_EQ(value("Damage"), "20");
    EXPECT_EQ(value("Speed"), "0.9");
    EXPECT_EQ(value("Skill1"), "");

    popup->OnOK();
    popup->OnOK();  // answered once
    EXPECT_EQ(answers, (std::vector<int>{1}));
}

TEST_F(BuyItemTest, NoAndTheBackKeyAnswerZeroAndACardsInfoOpensAnInformationCopy) {
    std::vector<int> answers;
    Popup_BuyItem* popup =
        Open(Popup_BuyItem::Type::YES_NO, kCardBox, -1, -1, [&](int answer) { answers.push_back(answer); });
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Shown(popup->btYes));
    EXPECT_TRUE(Shown(popup->btNo));
    popup->ShowItems({Entry(kDagger, "1")});
    Frame();
    Frame();
    // The info button opens a second popup of the same class, on top of the one being tested.
    Button(*popup->tableItems->cells()[0], "Info").InvokeOnClickAction();
    Frame();
    std::vector<Popup_BuyItem*> open;
    for (Popup_BuyItem* shown : GameManager::Get().popups.All<Popup_BuyItem>()) open.push_back(shown);
    ASSERT_EQ(open.size(), 2u);
    // The order in which the popups are listed is not relied on: whichever is not the first popup
    // is the copy.
    Popup_BuyItem* copy = open[0] == popup ? open[1] : open[0];
    EXPECT_EQ(copy->itemID(), kDagger);
    EXPECT_EQ(copy->txtHeader->text, "Dagger");
    EXPECT_FALSE(Shown(copy->btNo));
    // Confirming the copy must not reach the first popup's callback. The only answer recorded in
    // the end is the 0 from the cancel that follows.
    copy->OnOK();  // no callback of its own
    popup->OnCancel();
    EXPECT_EQ(answers, (std::vector<int>{0}));
}

}  // namespace
}  // namespace results_testing
