/*
 * Exercises the mode picker: which modes it lists, what their cells show and what choosing one
 * does. Tests sign in a player with a chosen bag, open the picker with an optional callback and
 * mode list, and then read its cells or call OnCell. Outcomes are seen in alerts, in the callback
 * and in the packets the loopback edge and world servers received. The wall clock is frozen at
 * kNow and rewarded videos finish at once, so countdowns and ticket purchases come out the same on
 * each run.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RoomsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "data/ResourceItem.h"
#include "engine/Time.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_SelectMode.h"
#include "popups/Popup_SinglePlayLobby.h"
#include "state/RoomMode.h"

namespace rooms_test {
namespace {

// Seconds on the frozen wall clock; the streak cases place the end of the break relative to it.
constexpr double kNow = 1'800'000'000;

class SelectModeTest : public RoomsTest {
protected:
    // SetWallClock hands back the clock it replaces, which is kept for the destructor. The
    // RoomsTest part is built first, so its connections are already up when the clock stops.
    SelectModeTest() : previousClock_(engine::Time::SetWallClock([] { return kNow; })) {
        PlatformServices services;
        services.video = std::make_unique<WatchedVideo>();
        PlatformServices::Install(std::move(services));
    }
    ~SelectModeTest() override {
        // The clock and the platform services are global, so leaving them in place would carry the
        // frozen time and the fake video into later tests.
        engine::Time::SetWallClock(previousClock_);
        PlatformServices::Reset();
    }

    // Leaving out modes makes the picker use the list from the game data, which is not the same as
    // passing an empty list. Initialize has to follow ShowPopup, and the frame lets the cells
    // settle before they are read.
    Popup_SelectMode& Open(Popup_SelectMode::ModeCallback callback = {},
                           std::optional<std::vector<int>> modes = std::nullopt, bool tutorial = false) {
        auto* picker = GameManager::Get().ShowPopup<Popup_SelectMode>();
        EXPECT_NE(picker, nullptr);
        picker->Initialize(std::move(callback), std::move(modes), tutorial);
        Frame();
        return *picker;
    }

    // The name is added to the failure message because the lookup is shared by many checks.
    static engine::SceneObject& Part(engine::SceneObject& cell, const char* name) {
        engine::SceneObject* part = Utility::Search(cell, name);
        EXPECT_NE(part, nullptr) << name;
        return *part;
    }
    static std::string Text(engine::SceneObject& cell, const char* name) {
        const auto* label = Part(cell, name).GetComponent<engine::Label>();
        // A part without a label gives a readable mismatch in place of a null access.
        return label ? label->text : "(no label)";
    }
    // Shown as far as its own flag and those of its parents below the cell go.
    static bool Shown(engine::SceneObject& cell, const char* name) {
        for (const engine::SceneObject* at = &Part(cell, name); at != &cell && at != nullptr; at = at->Parent()) {
            if (!at->ActiveSelf()) return false;
        }
        return true;
    }

    // Takes the first visible cards of the data set, one of each, with item ids of 100 plus the
    // data id. Invisible cards are passed over, and the final check fails if the data has too few.
    static std::vector<TItem> Cards(int count) {
        std::vector<TItem> cards;
        for (const ResourceItem& item : ResourceManager::Get().items) {
            if (static_cast<int>(cards.size()) == count) break;
            if (item.type == ResourceItem::Type::CARD && item.visible) cards.push_back(Item(item.id, 1, 100 + item.id));
        }
        EXPECT_EQ(static_cast<int>(cards.size()), count);
        return cards;
    }

    engine::Time::Source previousClock_;
};

// ListModes takes the joinable modes, the development modes, the caller's list, the tutorial flag
// and whether development modes are allowed. From {1, 3, 7} a normal build drops 3, which is in
// the development list, and leaves {1, 7}; a development build keeps all three. In the tutorial
// the caller's list is ignored and the joinable one returned.
TEST_F(SelectModeTest, TheListFollowsTheGameDataTheCallerAndTheBuild) {
    const std::vector<std::int32_t> joinable = {1, 2, 5, 9};
    const std::vector<std::int32_t> dev = {4, 3};
    const std::vector<int> passed = {1, 3, 7};
    EXPECT_EQ(Popup_SelectMode::ListModes(&joinable, &dev, std::nullopt, false, false), (std::vector<int>{1, 2, 5, 9}));
    EXPECT_EQ(Popup_SelectMode::ListModes(&joinable, &dev, passed, false, false), (std::vector<int>{1, 7}));
    EXPECT_EQ(Popup_SelectMode::ListModes(&joinable, &dev, passed, false, true), passed);
    EXPECT_EQ(Popup_SelectMode::ListModes(&joinable, &dev, passed, true, false), (std::vector<int>{1, 2, 5, 9}));
    // Lists the game data lacks count as empty.
    EXPECT_TRUE(Popup_SelectMode::ListModes(nullptr, &dev, std::nullopt, false, false).empty());
    // With no development list there is nothing to filter out, so 3 stays.
    EXPECT_EQ(Popup_SelectMode::ListModes(&joinable, nullptr, passed, false, false), passed);

    SignIn({});
    Popup_SelectMode& picker = Open({}, std::vector<int>{1, 3, 7});
    // The picker itself follows the build the test runs in, so the expected list has to as well.
    EXPECT_EQ(picker.listedModes(), Popup_SelectMode::ListsDevModes() ? (std::vector<int>{1, 3, 7}) : (std::vector<int>{1, 7}));
    EXPECT_EQ(Text(*picker.CellOf(7), "Name"), "Friendly PvP");
    // The fixed cell comes after the mode cells.
    const engine::SceneObject* list = picker.table.Get();
    EXPECT_EQ(&list->GetChild(list->ChildCount() - 1), picker.cellComingSoon.Get());
}

// Co-op modes add up both kinds of co-op ticket but show only the free cap: 2 + 4 gives 6/5, so
// the count may exceed the cap. Single counts its own ticket and ignores the co-op ones in the
// bag.
TEST_F(SelectModeTest, TicketPanelsCountTheTicketsOfTheirModes) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> bag;  // data id, count
        int mode;
        bool shown;
        std::string tickets;
    };
    const Case cases[] = {
        {"co-op counts free and paid against the free cap", {{8001, 2}, {8002, 4}}, 2, true, "6/5"},
        {"friendly co-op the same", {{8002, 1}}, 8, true, "1/5"},
        {"no co-op ticket", {}, 2, true, "0/5"},
        {"single", {{8005, 1}, {8001, 3}}, 5, true, "1/3"},
        {"PvP has none", {{8001, 3}}, 1, false, ""},
        {"friendly PvP has none", {}, 7, false, ""},
        {"limited single keeps the template's hidden panel", {{8005, 1}}, 9, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TItem> bag;
        for (const auto& [dataID, count] : c.bag) bag.push_back(Item(dataID, count));
        SignIn(std::move(bag));
        Popup_SelectMode& picker = Open({}, std::vector<int>{c.mode});
        engine::SceneObject* cell = picker.CellOf(c.mode);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Shown(*cell, "Panel_Tickets"), c.shown);
        // Checked for hidden panels too, whose text has to stay empty.
        EXPECT_EQ(Text(*cell, "Tickets"), c.tickets);
        if (c.shown) {
            const engine::Sprite expected = RoomMode::isCooperative(c.mode) ? picker.ticketCoop : picker.ticketSingle;
            EXPECT_EQ(Part(*cell, "TicketIcon").GetComponent<engine::Image>()->sprite, expected);
        }
        // Closed so that the next case opens the picker for its own player and mode.
        picker.Hide();
    }
}

// The panel needs both a streak item and enough rank. State 0 collects wins, 1 is on fire and 2 is
// a break, which counts as collecting again once untilAt has passed. While collecting, wins light
// the marks from the left and the last lit one blinks: three wins light marks 0 to 2 and mark 2
// blinks.
TEST_F(SelectModeTest, TheStreakPanelShowsCollectingOnFireAndTheBreak) {
    struct Case {
        const char* name;
        int rankEXP;
        std::optional<TItem> streak;  // param1 wins, param2 state, param3 games, untilAt
        bool panel, idle, playing, breakShown;
        std::string idleText, playingText;
        int marks;  // marks drawn with the streak picture
        int blinking;  // the mark whose first child is shown; -1 none
    };
    const auto streak = [](int wins, int state, int games, double untilAt) {
        TItem item = Item(Popup_SelectMode::EVENT_ON_FIRE);
        item.param1 = wins;
        item.param2 = state;
        item.param3 = games;
        // The cast follows the field's own type, whichever that is, from the double clock value.
        item.untilAt = static_cast<decltype(item.untilAt)>(untilAt);
        return item;
    };
    const Case cases[] = {
        {"no streak item", 500, std::nullopt, false, false, false, false, "", "", 0, -1},
        {"rank 99 is too low", 99, streak(2, 0, 0, 0), false, false, false, false, "", "", 0, -1},
        {"collecting, none yet", 500, streak(0, 0, 0, 0), true, true, false, false, "Win 3 in a row: 0/3", "", 0, -1},
        {"collecting, three", 500, streak(3, 0, 0, 0), true, true, false, false, "Win 3 in a row: 3/3", "", 3, 2},
        {"on fire", 500, streak(0, 1, 2, 0), true, false, true, false, "", "ON FIRE <color=#FFD206>2/5</color>", 0, -1},
        {"break running", 500, streak(1, 2, 0, kNow + 3 * 3600 + 12), true, false, false, true, "", "", 0, -1},
        {"break over: collecting", 500, streak(1, 2, 0, kNow - 1), true, true, false, false, "Win 3 in a row: 1/3", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TItem> bag;
        if (c.streak) bag.push_back(streak(c.streak->param1, c.streak->param2, c.streak->param3,
                                           static_cast<double>(c.streak->untilAt)));
        SignIn(std::move(bag), c.rankEXP);
        Popup_SelectMode& picker = Open({}, std::vector<int>{1});
        engine::SceneObject& cell = *picker.CellOf(1);
        EXPECT_EQ(Shown(cell, "Panel_OnFire"), c.panel);
        EXPECT_EQ(Shown(cell, "Panel_Explanation"), c.panel);
        if (c.panel) {
            EXPECT_EQ(Shown(cell, "Idle"), c.idle);
            EXPECT_EQ(Shown(cell, "Playing"), c.playing);
            EXPECT_EQ(Shown(cell, "Break"), c.breakShown);
            if (c.idle) {
                // The Idle, Playing and Break panels each have a part named Text, so the search
                // starts at the panel and not at the cell.
                EXPECT_EQ(Text(Part(cell, "Idle"), "Text"), c.idleText);
            }
            if (c.playing) {
                EXPECT_EQ(Text(Part(cell, "Playing"), "Text"), c.playingText);
            }
            if (c.breakShown) {
                EXPECT_EQ(Text(Part(cell, "Break"), "Text"), "Next streak in 3h12s");
            }
            engine::SceneObject& marks = Part(cell, "Count");
            // Runs over the marks in the other states too, where none may be lit or blinking.
            for (int i = 0; i < static_cast<int>(marks.ChildCount()); ++i) {
                engine::SceneObject& mark = marks.GetChild(static_cast<std::size_t>(i));
                EXPECT_EQ(mark.GetComponent<engine::Image>()->sprite == picker.spriteOnFire, i < c.marks) << i;
                EXPECT_EQ(mark.GetChild(0).ActiveSelf(), i == c.blinking) << i;
            }
        }
        picker.Hide();
    }
}

// Units that are zero are skipped and only the two largest others are kept. 3 h 0 m 12 s gives
// 3h12s, while 3 h 5 m 12 s gives 3h5m and drops the seconds. A time already past reads 0s.
TEST_F(SelectModeTest, TheBreakCountdownShowsAtMostTwoUnitsAndStopsAtZero) {
    EXPECT_EQ(Popup_SelectMode::BreakDuration(3 * 3600 + 12), "3h12s");
    EXPECT_EQ(Popup_SelectMode::BreakDuration(3 * 3600 + 5 * 60 + 12), "3h5m");
    EXPECT_EQ(Popup_SelectMode::BreakDuration(5 * 60 + 1), "5m1s");
    EXPECT_EQ(Popup_SelectMode::BreakDuration(59), "59s");
    EXPECT_EQ(Popup_SelectMode::BreakDuration(-30), "0s");
}

// The modes passed in, 7 and 8, have no effect in tutorial use; the list comes from the game data,
// and mode 2 alone can be pressed.
TEST_F(SelectModeTest, InTutorialUseOnlyTheCoopCellReactsAndCarriesThePointer) {
    SignIn({});
    Popup_SelectMode& picker = Open([](int) {}, std::vector<int>{7, 8}, true);
    EXPECT_EQ(picker.listedModes(), (std::vector<int>{1, 2, 5, 9}));
    for (const int mode : picker.listedModes()) {
        SCOPED_TRACE(mode);
        engine::SceneObject& cell = *picker.CellOf(mode);
        EXPECT_EQ(Part(cell, "Cell").GetComponent<engine::Button>()->interactable, mode == 2);
        EXPECT_EQ(Part(cell, "UICursor").ActiveSelf(), mode == 2);
    }
}

// Nine cards are one short, so the alert appears and the picker stays open. That bag has no single
// ticket either, yet the message is about cards, so the card count is what gets reported first.
TEST_F(SelectModeTest, SingleNeedsTenVisibleCardsThenOpensItsLobby) {
    SignIn(Cards(9));
    Popup_SelectMode& picker = Open();
    picker.OnCell(RoomMode::SINGLE);
    EXPECT_EQ(AlertText(), "You need at least 10 cards to play alone.");
    GameManager::Get().GetPopup<Popup_Alert>()->Hide();
    EXPECT_FALSE(picker.IsHidden());

    std::vector<TItem> bag = Cards(10);
    // With ten cards a ticket is added as well, so that nothing else stands in the way of the
    // single player lobby.
    bag.push_back(Item(Popup_SelectMode::TICKET_SINGLE));
    SignIn(std::move(bag));
    Popup_SelectMode& again = Open();
    again.OnCell(RoomMode::SINGLE);
    EXPECT_TRUE(again.IsHidden());
    EXPECT_TRUE(IsOpen<Popup_SinglePlayLobby>());
}

// Mode 2 has one paid ticket in the bag and mode 8 none at all, though its cell does show a ticket
// count. Both have to join without an alert, which is where a video would be offered.
TEST_F(SelectModeTest, APaidCoopTicketJoinsWithoutAVideoAndAFriendlyCoopNeedsNone) {
    for (const auto& [mode, bag] : {std::pair{2, std::vector<int>{8002}}, {8, std::vector<int>{}}}) {
        SCOPED_TRACE(mode);
        std::vector<TItem> items;
        for (const int id : bag) items.push_back(Item(id));
        SignIn(std::move(items));
        // The edge server keeps its packets for the whole test, so the second round already finds
        // the first join. With a zero wait this counts what has arrived, and the new join is the
        // one after it.
        const std::size_t before = edge_.WaitForPackets(Packet::Type::JoinRoom, 100, 0s).size();
        Popup_SelectMode& picker = Open({}, std::vector<int>{mode});
        picker.OnCell(mode);
        EXPECT_EQ(AlertText(), std::nullopt);
        const auto joins = EdgeGot(Packet::Type::JoinRoom, before + 1);
        ASSERT_EQ(joins.size(), before + 1);
        EXPECT_EQ(Body<JoinRoom>(joins.back()).mode, mode);
        ASSERT_TRUE(FramesUntil([] { return IsOpen<Popup_Matching>(); }));
        GameManager::Get().GetPopup<Popup_Matching>()->Hide();
        picker.Hide();
    }
}

// The co-op choice reaches the callback as TUTORIAL_COOPERATIVE. Although the bag is empty, no
// video is offered and no ticket bought, since the lesson takes care of that.
TEST_F(SelectModeTest, TheTutorialsCoopChoiceWithoutATicketGoesToTheLessonWhichBuysItsOwn) {
    SignIn({});
    std::vector<int> chosen;
    Popup_SelectMode& picker = Open([&](int mode) { chosen.push_back(mode); }, std::nullopt, true);
    picker.OnCell(RoomMode::COOPERATIVE);
    // The callback may run in a later frame than the click.
    ASSERT_TRUE(FramesUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, (std::vector<int>{RoomMode::TUTORIAL_COOPERATIVE}));
    EXPECT_FALSE(AlertText().has_value()) << "no video offer";
    EXPECT_TRUE(world_.WaitForPackets(Packet::Type::BuyCashItem, 1, 0s).empty());
}

// Follows the whole chain without a ticket: the alert, the video, BuyCashItem to the world, its
// successful result and only then JoinRoom to the edge.
TEST_F(SelectModeTest, AWatchedVideoBuysTheTicketThenTheTutorialFormWithoutALessonHandsOn501) {
    world_.SetHandler([](const Packet& request) {
        std::vector<Packet> answer;
        // Requests other than the purchase get an empty answer, so this server sends nothing back
        // for them.
        if (request.type != Packet::Type::BuyCashItem) return answer;
        BuyCashItem::Result result;
        result.status = 0;
        Packet reply = scene_test::MakePacket(Packet::Type::BuyCashItemResult, result);
        // The reply carries the id of its request, which is how the client pairs the two.
        reply.id = request.id;
        answer.push_back(std::move(reply));
        return answer;
    });
    SignIn({});
    // Tutorial use without a callback has no lesson to hand the choice to, so the picker joins the
    // tutorial room itself.
    Popup_SelectMode& picker = Open(nullptr, std::nullopt, true);
    picker.OnCell(RoomMode::COOPERATIVE);
    EXPECT_EQ(AlertText(), "You have no ticket. Watch a video to get one?");
    GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
    const auto joins = EdgeGot(Packet::Type::JoinRoom, 1);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).mode, RoomMode::TUTORIAL_COOPERATIVE);
    // No wait is needed: the join above follows the purchase, so its packet is already there.
    const auto bought = world_.WaitForPackets(Packet::Type::BuyCashItem, 1, 0s);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(Body<BuyCashItem>(bought[0]).itemID, Popup_SelectMode::TICKET_COOPERATIVE);
    EXPECT_FALSE(Body<BuyCashItem>(bought[0]).productID.empty());
}

// Unlike the co-op choice in the tutorial, this mode skips the callback and sends the join itself,
// with an empty bag and without opening the matchmaking popup.
TEST_F(SelectModeTest, LimitedSingleJoinsAtOnceEvenWithACallback) {
    SignIn({});
    int called = 0;
    Popup_SelectMode& picker = Open([&](int) { ++called; }, std::vector<int>{9});
    picker.OnCell(RoomMode::SINGLE_LIMITED);
    const auto joins = EdgeGot(Packet::Type::JoinRoom, 1);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).mode, RoomMode::SINGLE_LIMITED);
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(IsOpen<Popup_Matching>());
}

}  // namespace
}  // namespace rooms_test
