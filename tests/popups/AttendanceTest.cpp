/*
 * Checks the attendance popup: how it marks past days and today, what reward each cell shows, and
 * what closing it does. Open shows the popup and then hands Initialize a day count and an optional
 * close action. The tests read the cells through their background sprite, tick image and stamp
 * effect. Initialize may run again on an open popup, which one test uses to fill an added cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "data/ItemIDs.h"
#include "data/ResourceItem.h"
#include "popups/Popup_EventAttendance.h"

namespace results_testing {
namespace {

class AttendanceTest : public ProgressTest {
protected:
    Popup_EventAttendance* Open(int dayContinued, std::function<void()> onClose = {}) {
        auto* popup = GameManager::Get().ShowPopup<Popup_EventAttendance>();
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) return nullptr;
        ShowEventAttendance l;
        l.dayContinued = dayContinued;
        popup->Initialize(l, std::move(onClose));
        Frame();
        return popup;
    }

    // A cell counts as attended when it carries the very sprite the popup keeps for checked days.
    static bool Attended(const Popup_EventAttendance& popup, engine::SceneObject& cell) {
        return cell.GetComponent<engine::Image>()->sprite == popup.bgSpriteChecked;
    }
    static bool Ticked(engine::SceneObject& cell) { return Utility::Get<engine::Image>(cell, "Checked")->Enabled(); }
};

TEST_F(AttendanceTest, TheDaysBeforeTodayAreTickedAndTodayIsStamped) {
    struct Case {
        int dayContinued;
        // Per cell: attended background, tick, stamp ('A', 'T', 'S' or '-').
        std::vector<std::string> cells;
    };
    // With 3 days in a row, cells 1 and 2 are ticked and cell 3 has the stamp but no tick. With 9,
    // today lies past the seven cells, so all are ticked and none is stamped.
    const Case cases[] = {
        {0, {"---", "---", "---", "---", "---", "---", "---"}},
        {1, {"A-S", "---", "---", "---", "---", "---", "---"}},
        {3, {"AT-", "AT-", "A-S", "---", "---", "---", "---"}},
        {7, {"AT-", "AT-", "AT-", "AT-", "AT-", "AT-", "A-S"}},
        {9, {"AT-", "AT-", "AT-", "AT-", "AT-", "AT-", "AT-"}},
    };
    SignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dayContinued);
        Popup_EventAttendance* popup = Open(c.dayContinued);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->cells.size(), c.cells.size());
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            engine::SceneObject& cell = *popup->cells[i];
            // Gives three characters in a fixed order, for example "A-S" for an attended day with
            // a stamp and no tick.
            const std::string shown = std::string(Attended(*popup, cell) ? "A" : "-") + (Ticked(cell) ? "T" : "-") +
                                      (Shown(cell, "fx_Stamp") ? "S" : "-");
            EXPECT_EQ(shown, c.cells[i]) << "cell " << i;
            EXPECT_EQ(Text(cell, "Day"), "Day " + std::to_string(i + 1));
        }
        popup->Hide();
        Frame();
    }
}

TEST_F(AttendanceTest, EachDayShowsItsRewardAndDaysBeyondTheTableStayEmpty) {
    SignIn();
    Popup_EventAttendance* popup = Open(2);
    ASSERT_NE(popup, nullptr);
    // One day more than the table has.
    popup->cells.push_back(&engine::SceneObject::Clone(*popup->cells.back(), popup->cells.back()->Parent()));
    ShowEventAttendance l;
    l.dayContinued = 2;
    popup->Initialize(l, nullptr);
    const std::vector<engine::Handle<engine::SceneObject>>& cells = popup->cells;
    EXPECT_EQ(Text(*cells[0], "Count"), "Coin 300");   // several: the count after the name
    EXPECT_EQ(Text(*cells[5], "Count"), "Card Box");   // one: the name alone
    EXPECT_TRUE(Utility::Get<engine::Image>(*cells[0], "Icon")->Enabled());
    EXPECT_EQ(Text(*cells[7], "Count"), "");
    EXPECT_FALSE(Utility::Get<engine::Image>(*cells[7], "Icon")->Enabled());
    EXPECT_EQ(Text(*cells[7], "Day"), "Day 8");
    EXPECT_EQ(Popup_EventAttendance::RewardTable(), ResourceItem::Get(ItemIDs::EVENT_ATTENDANCE));
}

TEST_F(AttendanceTest, TheCountIsKeptForTheMenuAndClosingRunsTheCloseActionOnce) {
    SignIn();
    // The popup stores the day count in this object, from which the test reads it back.
    GameManager::Get().loginResult = std::make_unique<LoginResult>();
    int closed = 0;
    // A handle is held because closing may destroy the popup; the checks below accept an empty
    // handle as well as a hidden popup.
    engine::Handle<Popup_EventAttendance> popup(Open(4, [&closed] { ++closed; }));
    ASSERT_TRUE(popup);
    EXPECT_EQ(GameManager::Get().loginResult->dayContinued, 4);
    popup->OnCancel();
    Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(!popup || popup->IsHidden());

    // Opened from the menu: no close action to run.
    engine::Handle<Popup_EventAttendance> again(Open(4));
    ASSERT_TRUE(again);
    again->OnCancel();
    Frame();
    // Still 1 from the first popup: the second had no close action, and the first one's was not
    // run again.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(!again || again->IsHidden());
}

}  // namespace
}  // namespace results_testing
