/*
 * Opens the emblem popup for a signed-in player and checks which cell is marked, which emblem is
 * selected and where a confirmed choice goes. Each test signs in with a chosen bag, calls Open,
 * then reads table cells through Slot or presses their buttons. Confirming an owned emblem has two
 * results: the caller's callback gets the data id, and the world server gets a UseCashItem packet
 * that RecordUses collects in used_. Tests that check the packet must call RecordUses before
 * confirming, as it also makes the connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "data/ResourceItem.h"
#include "popups/Popup_SetEmblem.h"

namespace results_testing {
namespace {

constexpr int kSprout = 11000, kShield = 11001, kWolf = 12001;
// Item ids differ from the data ids above, so a test can tell which of the two was sent: the
// shield is data id 11001 but item id 52.
constexpr std::int64_t kSproutItem = 51, kShieldItem = 52;

TItem Owned(int dataID, std::int64_t id) {
    TItem item = Item(dataID);
    item.id = id;
    return item;
}

class SetEmblemTest : public ProgressTest {
protected:
    // Runs two frames after Initialize so the table has its cells before a test reads them.
    // Returns null, after a recorded failure, when no popup came up, so callers assert on the
    // result first.
    Popup_SetEmblem* Open(ResourceItem::Type type, int equipped, std::function<void(int)> callback = {}) {
        auto* popup = GameManager::Get().ShowPopup<Popup_SetEmblem>();
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) return nullptr;
        popup->Initialize(type, equipped, std::move(callback));
        Frame();
        Frame();
        return popup;
    }

    // The uses the world server received, by item id.
    void RecordUses() {
        // Keeps the item id of each use request and answers with no packets, so what the tests see
        // after a confirmation comes from the popup itself.
        world_.SetHandler([this](const Packet& request) {
            if (request.type == Packet::Type::UseCashItem) {
                if (auto use = Utility::Get<UseCashItem>(request)) used_.push_back(use->itemID);
            }
            return std::vector<Packet>{};
        });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }

    static engine::SceneObject& Slot(Popup_SetEmblem& popup, int index) {
        // Rows hold five slots named "0" to "4": index 7 would be row 7 / 5 = 1, child "2". The
        // row must already exist in the table.
        return *Utility::Get(*popup.table->cells()[static_cast<std::size_t>(index / 5)], std::to_string(index % 5));
    }

    std::vector<std::int64_t> used_;
};

TEST_F(SetEmblemTest, TheGridMarksTheEmblemInUseAndSelectsItOrTheFirst) {
    struct Case {
        const char* name;
        int equipped;
        int selected;
        int marked;  // slot index, -1 for none
    };
    // When the emblem in use is in the list it is both marked and selected. Otherwise nothing is
    // marked and selection falls back to the first entry, the sprout.
    const Case cases[] = {
        {"the emblem in use is offered", kShield, kShield, 1},
        {"the emblem in use is not offered", 424242, kSprout, -1},
        {"no emblem in use", 0, kSprout, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn(ItemList(Owned(kSprout, kSproutItem), Owned(kShield, kShieldItem)));
        Popup_SetEmblem* popup = Open(ResourceItem::Type::EMBLEM, c.equipped);
        ASSERT_NE(popup, nullptr);
        // Three emblems are listed though the bag holds two, so unowned ones are offered as well.
        // Three fit in one row of five, which leaves slots 3 and 4 inactive.
        ASSERT_EQ(popup->items().size(), 3u);
        ASSERT_EQ(popup->table->Count(), 1);
        ASSERT_NE(popup->selectedItem(), nullptr);
        EXPECT_EQ(popup->selectedItem()->id, c.selected);
        EXPECT_EQ(popup->txtName->text, ResourceItem::Get(c.selected)->name.value_or(""));
        for (int i = 0; i < 5; ++i) {
            engine::SceneObject& slot = Slot(*popup, i);
            EXPECT_EQ(slot.ActiveSelf(), i < 3) << i;
            if (i < 3) {
                EXPECT_EQ(Shown(slot, "Checked"), i == c.marked) << i;
            }
        }
        // The crown is not owned: greyed.
        EXPECT_FALSE(Utility::Get<engine::Image>(Slot(*popup, 2), "Icon")->material.name.empty());
        // An owned emblem's icon has no material name; the greyed one is told apart by having one.
        EXPECT_TRUE(Utility::Get<engine::Image>(Slot(*popup, 0), "Icon")->material.name.empty());
        // The popup is closed and a frame run so the next case starts with its own.
        popup->Hide();
        Frame();
    }
}

TEST_F(SetEmblemTest, AnUnownedEmblemPreviewsButCannotBeWornAndAnOwnedOneIsEquipped) {
    RecordUses();
    SignIn(ItemList(Owned(kSprout, kSproutItem), Owned(kShield, kShieldItem)));
    std::vector<int> chosen;
    Popup_SetEmblem* popup = Open(ResourceItem::Type::EMBLEM, kSprout, [&](int id) { chosen.push_back(id); });
    ASSERT_NE(popup, nullptr);
    // Child "2" of the first row is the crown, the emblem missing from the bag.
    Button(*popup->table->cells()[0], "2").InvokeOnClickAction();
    EXPECT_EQ(popup->txtName->text, "Crown");
    EXPECT_FALSE(popup->btOK->interactable());
    EXPECT_TRUE(Shown(Slot(*popup, 0), "Checked"));  // the marks show the emblem in use
    // Called directly, past the disabled button, to show that OnOK itself refuses an emblem the
    // player does not own.
    popup->OnOK();
    EXPECT_TRUE(chosen.empty());

    Button(*popup->table->cells()[0], "1").InvokeOnClickAction();
    EXPECT_TRUE(popup->btOK->interactable());
    popup->OnOK();
    // No frame has run since OnOK, so the callback must have been called inside it. The packet
    // needs frames to reach the server and is waited for below.
    EXPECT_EQ(chosen, (std::vector<int>{kShield}));
    ASSERT_TRUE(FramesUntil([this] { return !used_.empty(); }));
    EXPECT_EQ(used_, (std::vector<std::int64_t>{kShieldItem}));
}

TEST_F(SetEmblemTest, AClanEmblemGoesToTheCallerAndAnEmptyListOffersNothing) {
    SignIn();
    std::vector<int> chosen;
    Popup_SetEmblem* clan = Open(ResourceItem::Type::CLAN_EMBLEM, kWolf, [&](int id) { chosen.push_back(id); });
    ASSERT_NE(clan, nullptr);
    EXPECT_TRUE(clan->btOK->interactable());  // the server judges clan emblems
    clan->OnOK();
    EXPECT_EQ(chosen, (std::vector<int>{kWolf}));
    Frame();

    // No resource has type 999, which gives the popup an empty list to open with.
    Popup_SetEmblem* none = Open(static_cast<ResourceItem::Type>(999), 0, [&](int id) { chosen.push_back(id); });
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->table->Count(), 0);
    EXPECT_EQ(none->selectedItem(), nullptr);
    EXPECT_FALSE(none->btOK->interactable());
    none->OnOK();
    // The vector still holds the clan choice from above; a size of 1 means the empty popup added
    // nothing.
    EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace
}  // namespace results_testing
