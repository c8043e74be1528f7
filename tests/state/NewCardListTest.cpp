/*
 * Exercises the list of items the player has not looked at yet, which is kept as comma-separated
 * data ids in the preferences. Receiving and confirming an item rewrite that text and raise an
 * event, while the badge combines it with the upgradable cards of the signed-in player's bag. The
 * last test follows the list into the popups that present its items. Because the stored text is
 * the only state of the list, tests can also plant it directly, damaged forms included.
 */
#include "state/NewCardList.h"

#include <gtest/gtest.h>

#include "StateFixture.h"
#include "data/ResourceItem.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "state/NewItemPopups.h"
#include "ui/UIPopup.h"

namespace {

using namespace state_test;
using Events = std::vector<GameEventType>;
constexpr auto NEW_CARD = GameEventType::TAB_ITEMS_NEW_CARD_UPDATED;

// The list works with data ids only, so the record id can stay 0.
TItem Card(std::int32_t dataID) { return Item(0, dataID); }

using NewCardListTest = StateTest;

TEST_F(NewCardListTest, TheListKeepsArrivalOrderAndWritesOnlyOnChange) {
    NewCardList::ReceivedNewCard(Card(1000));
    NewCardList::ReceivedNewCard(Card(1003));
    NewCardList::ReceivedNewCard(Card(1003));
    NewCardList::ReceivedNewCard(Card(1211));
    EXPECT_EQ(NewCardList::GetNewCardsPrefs(), "1000,1003,1211");
    EXPECT_EQ(hub_.raised, (Events{NEW_CARD, NEW_CARD, NEW_CARD})) << "the second 1003 writes nothing";
    EXPECT_TRUE(NewCardList::IsUnConfirmedNewCard(Card(1003)));
    // 100 is a prefix of the stored 1000: whole ids must be compared, as a plain text search would
    // report a match.
    EXPECT_FALSE(NewCardList::IsUnConfirmedNewCard(Card(100)));

    hub_.raised.clear();
    NewCardList::ConfirmNewCard(Card(1003));
    EXPECT_EQ(NewCardList::GetNewCardsPrefs(), "1000,1211");
    NewCardList::ConfirmNewCard(Card(4444));
    EXPECT_EQ(hub_.raised, Events{NEW_CARD}) << "confirming an id not listed writes nothing";
    NewCardList::ConfirmNewCard(Card(1000));
    NewCardList::ConfirmNewCard(Card(1211));
    EXPECT_EQ(NewCardList::GetNewCardsPrefs(), "");
    EXPECT_FALSE(NewCardList::HasUnConfirmedNewCards());
}

TEST_F(NewCardListTest, TheTextFormRoundTripsAndADamagedStoreIsReadAsItsIds) {
    const std::vector<std::int32_t> ids{1000, 7, 1000, -3};
    EXPECT_EQ(NewCardList::Format(ids), "1000,7,1000,-3");
    EXPECT_EQ(NewCardList::Parse(NewCardList::Format(ids)), ids);
    EXPECT_TRUE(NewCardList::Parse("").empty());

    engine::LogCapture log;
    // An entry counts only if all of it is a number that fits 32 bits. The empty one, "x7", " 9"
    // with its leading space and 99999999999 are dropped, while the good ones around them survive.
    EXPECT_EQ(NewCardList::Parse("12,,x7, 9,99999999999,7"), (std::vector<std::int32_t>{12, 7}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TAB_ITEMS_NEW_CARDS"));

    // Damage that holds no id leaves nothing unseen, and the next write drops it.
    engine::Preferences::Get().SetString(NewCardList::kPrefsKey, ",,");
    EXPECT_FALSE(NewCardList::HasUnConfirmedNewCards());
    engine::Preferences::Get().SetString(NewCardList::kPrefsKey, "abc,1003,1003");
    EXPECT_TRUE(NewCardList::IsUnConfirmedNewCard(Card(1003)));
    NewCardList::ConfirmNewCard(Card(1003));
    // The list is rewritten from its parsed ids, so "abc" disappears together with the first 1003.
    EXPECT_EQ(NewCardList::GetNewCardsPrefs(), "1003") << "one occurrence at a time";
}

TEST_F(NewCardListTest, TheBadgeShowsUnseenItemsOrAnUpgradableCard) {
    EXPECT_FALSE(NewCardList::HasNew()) << "no player, nothing unseen";
    // 1000 upgrades with 2 copies below level 5; 1003 needs 10.
    SignIn(Bag(Item(1, 1003, 9), Item(2, 1000, 2, 5), Item(3, 1211, 50)));
    // Each item misses for another reason: 1003 has 9 of 10 copies, 1000 has its 2 but is already
    // at level 5, and 1211 has plenty but is a hidden card. The next bag changes the level to 4,
    // which is enough.
    EXPECT_FALSE(NewCardList::HasNew());
    SignIn(Bag(Item(1, 1003, 9), Item(2, 1000, 2, 4)));
    EXPECT_TRUE(NewCardList::HasNew());
    SignIn(Bag());
    // The bag is empty and 4444 has no definition, so the unseen entry alone lights the badge.
    NewCardList::ReceivedNewCard(Card(4444));
    EXPECT_TRUE(NewCardList::HasNew());
}

TEST_F(NewCardListTest, MarkingTheBagSeenConfirmsOnlyItsItems) {
    NewCardList::SetNewCardsPrefs("1000,9999,2000");
    SignIn(Bag(Item(1, 2000), Item(2, 1003), Item(3, 1000)));
    NewCardList::AllNewItemToOldItem();
    EXPECT_EQ(NewCardList::GetNewCardsPrefs(), "9999");
    // 2000 and 1000 are confirmed one after the other. 1003 is in the bag but not listed, so it
    // writes nothing, and 9999 stays because the bag has no such item.
    EXPECT_EQ(hub_.raised, (Events{NEW_CARD, NEW_CARD})) << "one write per item";
}

// Implements both popup interfaces, so one component can stand in for either popup name. It notes
// whether a close action was passed but does not run it, which lets the test tell a handed-over
// action from an executed one.
class FakeCardInfo : public UIPopup, public CardInfoPopup, public AvatarInfoPopup {
public:
    void Initialize(const TItem& item, bool showNewItem, std::function<void()> onClose) override {
        dataID = item.dataID;
        newItem = showNewItem;
        closes = static_cast<bool>(onClose);
    }
    void Initialize(const ResourceItem& definition, const TItem& item, int form, bool isCursor,
                    std::function<void()> onClose) override {
        dataID = item.dataID;
        definitionID = definition.id;
        newItem = form == 0 && !isCursor;
        closes = static_cast<bool>(onClose);
    }
    std::int32_t dataID = 0;
    std::int32_t definitionID = 0;
    bool newItem = false;
    bool closes = false;
};

TEST_F(NewCardListTest, ShowingNewItemsOpensCardsThenHeroesAndTheFirstCarriesTheCloseAction) {
    engine::Engine engine;
    std::vector<FakeCardInfo*> opened;
    hub_.showPopup = [&](std::string_view name) -> UIPopup* {
        auto& popup = engine::SceneObject::Create(std::string(name)).AddComponent<FakeCardInfo>();
        opened.push_back(&popup);
        return &popup;
    };
    int closed = 0;
    SignIn(Bag());
    NewCardList::ShowNewItem([&] { ++closed; });
    EXPECT_EQ(closed, 1) << "nothing unseen: at once";
    EXPECT_TRUE(hub_.shown.empty());

    // 1211 is hidden and 4444 undefined: both skipped and kept in the list.
    SignIn(Bag(Item(1, 2000), Item(2, 1000), Item(3, 1211), Item(4, 4444), Item(5, 1003), Item(6, 3000)));
    NewCardList::SetNewCardsPrefs("2000,1000,1211,4444,1003,3000");
    NewCardList::ShowNewItem([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    // Cards come first although hero 2000 leads both the bag and the stored list. The coin 3000
    // opens nothing, so six unseen ids give three popups.
    EXPECT_EQ(hub_.shown, (std::vector<std::string>{"Popup_CardInfo", "Popup_CardInfo", "Popup_AvatarInfo"}));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0]->dataID, 1000);
    EXPECT_TRUE(opened[0]->closes);
    EXPECT_TRUE(opened[0]->newItem);
    EXPECT_EQ(opened[1]->dataID, 1003);
    EXPECT_FALSE(opened[1]->closes);
    EXPECT_EQ(opened[2]->definitionID, 2000);
    EXPECT_FALSE(opened[2]->closes);
    for (FakeCardInfo* popup : opened) popup->Owner().Destroy();
    engine.Step(1.0f / 60);
}

}  // namespace
