/*
 * Exercises the season pass popup, its promotion and the mission panel. Most tests put a pass item
 * built by PassItem into the player's bag, open the popup and compare rows and texts with the
 * item's level and claim counters. One test goes through a development world over loopback
 * instead, so that claims and the upgrade change the item on the server and come back to the
 * client. Tests that need other pass data overwrite the built-in resource before they open the
 * popup. The level-up line also depends on a stored preference, which its test clears first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "data/ResourceItem.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Preferences.h"
#include "engine/widgets/Layout.h"
#include "engine/Template.h"
#include "popups/Panel_SeasonPass.h"
#include "popups/Popup_SeasonPass.h"
#include "popups/Popup_SeasonPass_Promotion.h"
#include "ui/Popup_Alert.h"

namespace results_testing {
namespace {

// StorePass writes this same number into its XML by hand, so the two must change together.
constexpr int kPass = 10001;
// Differs from kPass, so code that confuses the item's own id with its data id finds no match by
// accident.
constexpr std::int64_t kPassItemID = 900;

// The defaults describe a fresh pass: level 1, unpaid, nothing claimed.
struct Pass {
    int level = 1;
    int exp = 0;
    int paid = 0;
    // Zero-based index of the next free reward, and so also the number already claimed: 1 means
    // row 0 is done and row 1 comes next. nextPaid works the same way for the paid column.
    int nextFree = 0;
    int nextPaid = 0;
};

// Packs the counters into the generic item fields: param1 is the paid flag, param2 the next free
// reward and param3 the next paid one. The world test reads param2 and param3 back after real
// claims, so this mapping has to match the server's.
TItem PassItem(const Pass& pass) {
    TItem item = Item(kPass, 1, pass.level);
    item.id = kPassItemID;
    item.exp = pass.exp;
    item.param1 = pass.paid;
    item.param2 = pass.nextFree;
    item.param3 = pass.nextPaid;
    return item;
}

class SeasonPassTest : public ProgressTest {
protected:
    ~SeasonPassTest() override {
        // The handler set by SignInToWorld captures this and uses dev_, while world_ belongs to a
        // base class and outlives dev_. Clients are therefore cut off before the members go away.
        // remove_all accepts a folder that does not exist.
        world_.DisconnectClients();
        std::filesystem::remove_all(folder_);
    }

    Popup_SeasonPass* Open() {
        auto* popup = GameManager::Get().ShowPopup<Popup_SeasonPass>();
        // A failed EXPECT still returns, possibly with null, so callers assert on the result
        // before using it.
        EXPECT_NE(popup, nullptr);
        Frame();
        Frame();
        return popup;
    }

    // Replaces the built-in pass for this test (each test reloads the data).
    static void StorePass(const std::string& body) {
        const std::string text = "<Root><Item ID=\"10001\"><Type>SEASON_PASS</Type>" + body + "</Item></Root>";
        XmlStreamReader reader(text);
        // The first Read lands on Root and the loop moves on to the next element, Item, because
        // SmartXmlNode is built from wherever the reader stands.
        reader.Read();
        while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
        }
        ResourceManager::Get().items.Store(kPass, std::make_unique<ResourceItem>(SmartXmlNode(reader)));
    }

    // The data set as it is once the season has no pass: the pass is hidden.
    static void EndThePass() {
        StorePass("<Visible>False</Visible>");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(ResourceManager::Get().resSeasonPass(), nullptr);
    }

    // Free and Paid hold parts with the same names, such as Completed, so lookups have to start
    // from the column and not from the row. The row must have that column.
    static engine::SceneObject& Column(engine::SceneObject& row, const char* column) {
        return *Utility::Get(row, column);
    }

    // A guest of the development world over loopback, with rubies to spend.
    void SignInToWorld() {
        // Set before connecting, so that a handler is in place for the first request.
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
        Login login;
        login.snsID = "guest-pass";
        bool answered = false;
        WorldClient::Get().SendPacket(Packet::Type::Login, login, [&](const Client::PacketPtr& reply) {
            // Set for whatever reply arrives, so a refused login ends the wait at once and shows
            // up as a missing player below.
            answered = true;
            if (auto lr = Utility::Get<LoginResult>(*reply)) GameManager::Get().HandleLoginResult(std::move(*lr));
        });
        ASSERT_TRUE(FramesUntil([&] { return answered; }));
        ASSERT_NE(MyPlayer::Get(), nullptr);
        // Enough for the paid upgrade, whose alert shows a price of 500. The id must be the one
        // used to log in.
        players_.AddItem("guest-pass", devworld::PlayerStore::kRubyDataID, 1000);
    }

    // The process id and test name keep parallel runs from sharing one players.json. Declaration
    // order matters here: players_ takes its path from folder_, and dev_ is given players_.
    std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                    ("season_pass_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    devworld::PlayerStore players_{folder_ / "players.json",
                                   *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR
                                                                        "/resources/EmbeddedResources/Items.xml")};
    devworld::DevWorld dev_{players_, {}};
};

// A free reward is due while nextFree is below the level, a paid one while nextPaid is below it
// and the pass is paid. Level 4 with nextFree 3 gives 3 < 4, so true; level 3 with nextFree 3 and
// an unpaid nextPaid of 0 stays false.
TEST_F(SeasonPassTest, HasNewIsTheNextFreeOrPaidRewardWithinTheLevel) {
    struct Case {
        const char* name;
        // Empty means the bag holds no pass item at all, which has to count the same as a fresh
        // level 1 pass.
        std::optional<Pass> pass;
        bool hasNew;
    };
    const Case cases[] = {
        {"no pass item: level 1, nothing claimed", std::nullopt, true},
        {"every reached free reward claimed", Pass{.level = 2, .nextFree = 2}, false},
        {"a paid reward due", Pass{.level = 2, .paid = 1, .nextFree = 2, .nextPaid = 1}, true},
        {"the paid rewards claimed up to the level", Pass{.level = 2, .paid = 1, .nextFree = 2, .nextPaid = 2}, false},
        {"paid rewards wait for the paid pass", Pass{.level = 3, .nextFree = 3, .nextPaid = 0}, false},
        {"everything claimed at the top", Pass{.level = 10, .paid = 1, .nextFree = 10, .nextPaid = 10}, false},
        {"a free reward due above paid ones", Pass{.level = 4, .nextFree = 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TItem> bag;
        if (c.pass) bag.push_back(PassItem(*c.pass));
        SignIn(std::move(bag));
        EXPECT_EQ(Popup_SeasonPass::HasNew(), c.hasNew);
    }
    // With no player signed in the answer has to be false, not a crash.
    GameManager::Get().DestroyMyPlayer();
    EXPECT_FALSE(Popup_SeasonPass::HasNew());
}

// Opens a paid level 3 pass with one free reward claimed and compares the first four rows, then
// signs in an unpaid pass under the open popup.
TEST_F(SeasonPassTest, RowsShowWhatIsClaimedClaimableLockedAndAboveTheLevel) {
    SignIn(ItemList(PassItem({.level = 3, .exp = 50, .paid = 1, .nextFree = 1, .nextPaid = 0})));
    Popup_SeasonPass* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->txtLevel->text, "3");
    EXPECT_EQ(popup->txtEXP->text, "50 / 300");
    EXPECT_FLOAT_EQ(popup->imgEXP->Value(), 50.0f / 300);
    EXPECT_FALSE(popup->objActiveSeasonPass->ActiveSelf());
    EXPECT_EQ(popup->table->Count(), 10);

    struct Row {
        bool freeGet, freeDone, paidGet, paidDone, above, marker;
        const char* freeCount;
    };
    // Row 0 has its free reward claimed and its paid one next. Row 1 is the next free reward, but
    // its paid button stays off because paid rewards are claimed in order and row 0 comes first.
    // Row 2 is level 3, the current one, and carries the marker. Row 3 is level 4, above the
    // player.
    const Row expected[] = {
        {false, true, true, false, false, false, "500"},
        {true, false, false, false, false, false, "10"},
        {false, false, false, false, false, true, ""},
        {false, false, false, false, true, false, "1000"},
    };
    const std::vector<engine::SceneObject*> cells = popup->table->cells();
    ASSERT_GE(cells.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        engine::SceneObject& row = *cells[i];
        const Row& e = expected[i];
        EXPECT_EQ(Text(row, "Level"), std::to_string(i + 1));
        EXPECT_EQ(Shown(Column(row, "Free"), "RewardGetButton"), e.freeGet);
        EXPECT_EQ(Shown(Column(row, "Free"), "Completed"), e.freeDone);
        EXPECT_EQ(Shown(Column(row, "Paid"), "RewardGetButton"), e.paidGet);
        EXPECT_EQ(Shown(Column(row, "Paid"), "Completed"), e.paidDone);
        EXPECT_FALSE(Shown(Column(row, "Paid"), "Locked"));
        EXPECT_EQ(Shown(row, "Enable"), e.above);
        EXPECT_EQ(Shown(row, "EnableLine"), e.marker);
        EXPECT_EQ(Text(Column(row, "Free"), "Reward"), e.freeCount);
        // A named material on the background is what greys a row, and only rows above the level
        // may have one.
        const bool grey = !Utility::Get<engine::Image>(row, "Back")->material.name.empty();
        EXPECT_EQ(grey, e.above);
    }
    ASSERT_NE(popup->bar(), nullptr);
    // Rows count from 0 and levels from 1, so level 3 is row 2.
    EXPECT_EQ(&popup->bar()->Owner(), Utility::Get(*cells[2], "EnableLine"));
    EXPECT_EQ(Text(*Utility::Get(*cells[2], "EnableLine"), "Text"), "500");

    // Without the paid pass the paid column is locked and the offer shows.
    SignIn(ItemList(PassItem({.level = 3, .nextFree = 1, .nextPaid = 0})));
    // The popup stays open while the player is replaced, so this event is what the refresh is
    // checked with.
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    EXPECT_TRUE(popup->objActiveSeasonPass->ActiveSelf());
    // Fetched anew, since row pointers taken before the refresh may be stale.
    engine::SceneObject& first = *popup->table->cells()[0];
    EXPECT_TRUE(Shown(Column(first, "Paid"), "Locked"));
    EXPECT_FALSE(Shown(Column(first, "Paid"), "RewardGetButton"));
}

// The pass has ten rows, so at level 10 there is no next level to mark.
TEST_F(SeasonPassTest, AtTheTopLevelNoMarkerAndWithoutATargetTheExperienceAlone) {
    SignIn(ItemList(PassItem({.level = 10, .exp = 1234, .nextFree = 10})));
    Popup_SeasonPass* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->bar(), nullptr);
    for (engine::SceneObject* row : popup->table->cells()) EXPECT_FALSE(Shown(*row, "EnableLine"));
    EXPECT_EQ(Popup_SeasonPass::ExpText(1234, 0), "1,234");
    // Only the experience gets a thousands separator; the target is printed plain. A target of 0
    // drops the second half.
    EXPECT_EQ(Popup_SeasonPass::ExpText(1234, 1500), "1,234 / 1500");
}

// The free list has three rewards and the paid list one. With nextPaid 1 at level 3 the level
// alone would allow another paid claim, but index 1 is past the end of the paid list, so nothing
// is due and rows 1 and 2 hide their paid column.
TEST_F(SeasonPassTest, APaidListShorterThanTheFreeOneHasNothingToClaimPastItsEnd) {
    StorePass("<UntilAt>2099-01-01</UntilAt><MaxLevel>3</MaxLevel>"
              "<AddItemGroup ID=\"1\"><AddItem ID=\"-1\" Count=\"5\"/><AddItem ID=\"-1\" Count=\"6\"/>"
              "<AddItem ID=\"-1\" Count=\"7\"/></AddItemGroup>"
              "<AddItemGroup ID=\"2\"><AddItem ID=\"-2\" Count=\"3\"/></AddItemGroup>");
    ASSERT_EQ(ResourceManager::Get().resSeasonPass()->id, kPass);
    SignIn(ItemList(PassItem({.level = 3, .paid = 1, .nextFree = 3, .nextPaid = 1})));
    EXPECT_FALSE(Popup_SeasonPass::HasNew());
    Popup_SeasonPass* popup = Open();
    ASSERT_NE(popup, nullptr);
    const std::vector<engine::SceneObject*> cells = popup->table->cells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_TRUE(Utility::Get(*cells[0], "Paid")->ActiveSelf());
    EXPECT_FALSE(Utility::Get(*cells[1], "Paid")->ActiveSelf());
    EXPECT_FALSE(Utility::Get(*cells[2], "Paid")->ActiveSelf());
    EXPECT_EQ(Text(Column(*cells[2], "Free"), "Reward"), "7");
}

// The last level played is kept in a preference. With the key gone it reads as 1, so level 3 plays
// the line and stores 3; opening at 3 again shows only the loop; level 4 plays it once more and
// stores 4.
TEST_F(SeasonPassTest, TheLevelUpLinePlaysOncePerLevelReached) {
    // Preferences are not part of the player, so a level stored by an earlier test could otherwise
    // suppress the first animation.
    engine::Preferences::Get().DeleteKey(Popup_SeasonPass::kPlayedLevelKey);
    const auto openAt = [this](int level) {
        SignIn(ItemList(PassItem({.level = level, .nextFree = level})));
        Popup_SeasonPass* popup = Open();
        EXPECT_NE(popup, nullptr);
        return popup;
    };
    Popup_SeasonPass* popup = openAt(3);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->bar(), nullptr);
    // The current row is in view at the top of the list.
    EXPECT_TRUE(popup->bar()->IsPlaying("EnableLine_ani"));
    EXPECT_EQ(engine::Preferences::Get().GetInt(Popup_SeasonPass::kPlayedLevelKey, 1), 3);
    // Closed and given a frame before the next sign-in, so that the following Open starts from a
    // hidden popup.
    popup->Hide();
    Frame();

    popup = openAt(3);
    ASSERT_NE(popup->bar(), nullptr);
    EXPECT_FALSE(popup->bar()->IsPlaying("EnableLine_ani"));
    EXPECT_TRUE(popup->bar()->IsPlaying("EnableLineLoop_ani"));
    popup->Hide();
    Frame();

    popup = openAt(4);
    ASSERT_NE(popup->bar(), nullptr);
    EXPECT_TRUE(popup->bar()->IsPlaying("EnableLine_ani"));
    EXPECT_EQ(engine::Preferences::Get().GetInt(Popup_SeasonPass::kPlayedLevelKey, 1), 4);
}

TEST_F(SeasonPassTest, WithoutACurrentPassNothingIsOfferedOrClaimable) {
    // At level 4 with nothing claimed, rewards would be due if the season still had a pass. The
    // popup has to ignore this item and show level 1.
    SignIn(ItemList(PassItem({.level = 4, .exp = 20, .nextFree = 0})));
    EndThePass();
    EXPECT_FALSE(Popup_SeasonPass::HasNew());
    Popup_SeasonPass* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->table->Count(), 0);
    EXPECT_EQ(popup->txtLevel->text, "1");  // the default pass item
    EXPECT_EQ(popup->txtEXP->text, "0");
    EXPECT_EQ(popup->txtTime->text, "");
    // Both purchase paths have to stop quietly: neither the promotion nor a price alert may
    // appear.
    popup->OnBuy();
    popup->OnBuyUpgrade();
    Frame();
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_SeasonPass_Promotion>(), nullptr);
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_Alert>(), nullptr);

    // A handle turns empty once its popup is destroyed, which a raw pointer could not show. Opened
    // without a pass, the promotion has to close itself within two frames.
    engine::Handle<UIPopup> promotion(GameManager::Get().ShowPopup<Popup_SeasonPass_Promotion>());
    ASSERT_TRUE(promotion);
    Frame();
    Frame();
    EXPECT_FALSE(promotion);
}

// Follows one player through a free claim, the upgrade and a paid claim. After each request the
// test waits until the rows show the change, because the reply and the pushed item arrive in later
// frames.
TEST_F(SeasonPassTest, ClaimsAndTheUpgradeGoToTheWorldAndTheRowsFollowThePushedPass) {
    SignInToWorld();
    Popup_SeasonPass* popup = Open();
    ASSERT_NE(popup, nullptr);
    // Looks the row up on each call, as a push may rebuild the table between checks.
    const auto cell = [popup](int row) { return popup->table->cells()[static_cast<std::size_t>(row)]; };

    // A new player holds no pass item: the claim names the default one.
    ASSERT_TRUE(Shown(Column(*cell(0), "Free"), "RewardGetButton"));
    Button(Column(*cell(0), "Free"), "RewardGetButton").InvokeOnClickAction();
    ASSERT_TRUE(FramesUntil([&] { return Shown(Column(*cell(0), "Free"), "Completed"); }));
    // Level 1 has one free reward, now claimed, and the paid one does not count until the upgrade.
    EXPECT_FALSE(Popup_SeasonPass::HasNew());
    const TItem* pass = MyPlayer::Get()->GetItemByItemID(kPass);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->param2, 1);

    popup->OnBuyUpgrade();
    Frame();
    auto* alert = GameManager::Get().GetPopup<Popup_Alert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->txtPrice->text, "500");
    alert->OnOK();
    // The offer disappears only once the client holds the paid pass.
    ASSERT_TRUE(FramesUntil([&] { return !popup->objActiveSeasonPass->ActiveSelf(); }));
    EXPECT_TRUE(Shown(Column(*cell(0), "Paid"), "RewardGetButton"));
    EXPECT_TRUE(Popup_SeasonPass::HasNew());

    Button(Column(*cell(0), "Paid"), "RewardGetButton").InvokeOnClickAction();
    ASSERT_TRUE(FramesUntil([&] { return Shown(Column(*cell(0), "Paid"), "Completed"); }));
    // Looked up again, since the push may have replaced the item that pass points to.
    EXPECT_EQ(MyPlayer::Get()->GetItemByItemID(kPass)->param3, 1);
    EXPECT_FALSE(Popup_SeasonPass::HasNew());
}

TEST_F(SeasonPassTest, ThePromotionClosesOnAPurchaseAndTheUnlockShows) {
    SignIn(ItemList(PassItem({.level = 2})));
    Popup_SeasonPass* popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->OnBuy();
    Frame();
    engine::Handle<Popup_SeasonPass_Promotion> promotion(GameManager::Get().GetPopup<Popup_SeasonPass_Promotion>());
    ASSERT_TRUE(promotion);
    Frame();
    EXPECT_EQ(promotion->txtDescription->text, "Get twice the rewards with Season Pass!");
    EXPECT_FALSE(popup->fxUnlock->ActiveSelf());
    // Sent by hand in place of a real purchase. Both popups react to it: the promotion closes and
    // the pass popup shows its unlock effect.
    GameManager::Get().DispatchEvent(GameEventType::BUY_ITEM_SUCCESS);
    Frame();
    EXPECT_FALSE(promotion);
    EXPECT_TRUE(popup->fxUnlock->ActiveSelf());
}

// The panel as its template makes it.
engine::SceneObject& MissionPanel() {
    // Builds the panel straight from its template, without a popup around it.
    const auto layout = engine::Template::Load("UI/Panel_SeasonPass");
    EXPECT_TRUE(layout);
    engine::SceneObject& panel = layout->Instantiate();
    EXPECT_NE(panel.GetComponent<Panel_SeasonPass>(), nullptr);
    return panel;
}

TEST_F(SeasonPassTest, TheMissionPanelReadsEachMissionsOwnRecordOnce) {
    SignIn();
    // The last number of a record is the progress shown, such as 5/5 and 3/10. The record under
    // kPassID belongs to the pass itself and must not turn into a mission row.
    SetProgress({{8001, 100, 5}, {8002, 0, 3}, {Panel_SeasonPass::kPassID, 100, 99}});
    engine::SceneObject& panel = MissionPanel();
    Frame();
    engine::SceneObject& list = *Utility::Get(panel, "List");
    std::vector<std::string> rows;
    for (engine::SceneObject* child : list.Children()) {
        // The hidden Row that the visible rows are modelled on is also a child of the list.
        if (!child->ActiveSelf()) continue;
        rows.push_back(Text(*child, "Name") + "|" + Text(*child, "State") + "|" + (Shown(*child, "Done") ? "done" : "-"));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Play 5 matches|5/5|done", "Use a hero skill 10 times|3/10|-"}));
    EXPECT_FALSE(Utility::Get(list, "Row")->ActiveSelf());
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    // Two missions plus the hidden Row. A panel that rebuilt itself on the event could end up with
    // more.
    EXPECT_EQ(list.ChildCount(), 3u);  // it follows no event
}

}  // namespace
}  // namespace results_testing
