/*
 * Checks a list of equally sized rows that makes cells for the visible part and hands them out
 * again while scrolling, and a simpler set that clones a cell per row. The fixture builds the
 * table with its row template, and the fill callback logs each index and writes it on the cell's
 * label, so tests can read what is shown. Moving the content and running a frame shifts the
 * window. Later tests use simulated pointer input to check taps and how drags are shared with a
 * pager around the list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "UiTestSupport.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollRect.h"
#include "ui/AnimatedButton.h"
#include "ui/ScrollRectEx.h"
#include "ui/UITableSet.h"
#include "ui/UITableView.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tests override single fields with designated initializers, which C++ requires in declaration
// order, so reordering these fields breaks the calls below.
struct TableShape {
    bool vertical = true;
    int rowHeight = 100;
    int paddingTop = 0;
    int paddingBottom = 0;
    engine::Vec2 view{300, 450};
};

class TableViewTest : public ui::testing::PopupTest {
protected:
    // A table in the middle of the screen whose rows are buttons with a label.
    enum class RowButton { Plain, Animated, None };
    UITableView& MakeTable(const TableShape& shape, engine::SceneObject* parent = nullptr,
                           RowButton rowButton = RowButton::Plain) {
        engine::SceneObject& object = engine::SceneObject::Create("Table", parent);
        // Kept inactive until the table has its template, marker and sizes, so it is switched on
        // fully described.
        object.SetActive(false);
        object.Transform().SetSizeDelta(shape.view);
        engine::SceneObject& row = engine::SceneObject::Create("Row", &object);
        row.Transform().SetAnchors({0, 1}, {0, 1});
        row.Transform().SetPivot({0, 1});
        row.Transform().SetSizeDelta({shape.view.x, static_cast<float>(shape.rowHeight)});
        row.AddComponent<engine::Image>();
        // With None the template has no button component at all, and the table still has to answer
        // taps on its rows.
        if (rowButton == RowButton::Plain) row.AddComponent<engine::Button>();
        if (rowButton == RowButton::Animated) row.AddComponent<AnimatedButton>();
        row.AddComponent<engine::Label>();
        engine::SceneObject& empty = engine::SceneObject::Create("Empty", &object);
        auto& table = object.AddComponent<UITableView>();
        table.prefab = row;
        table.emptyCell = empty;
        table.rowHeight = shape.rowHeight;
        table.paddingTop = shape.paddingTop;
        table.paddingBottom = shape.paddingBottom;
        table.vertical = shape.vertical;
        object.SetActive(true);
        return table;
    }
    UITableView::ItemDelegate Fill() {
        return [this](int index, engine::SceneObject& cell) {
            // Logged before the label is written, so the list holds the order in which rows were
            // filled.
            filled.push_back(index);
            cell.GetComponent<engine::Label>()->text = std::to_string(index);
        };
    }
    // Reads the labels in cell order, which shows the rows as a user would see them and also
    // proves that the cells are sorted by row.
    static std::vector<std::string> Rows(const UITableView& table) {
        std::vector<std::string> rows;
        for (engine::SceneObject* cell : table.cells()) rows.push_back(cell->GetComponent<engine::Label>()->text);
        return rows;
    }
    void ScrollTo(UITableView& table, engine::Vec2 position) {
        table.ContentView()->Transform().SetAnchoredPosition(position);
        Frame();
    }
    std::vector<int> filled;
};

TEST_F(TableViewTest, AVerticalWindowHoldsThePartlyVisibleRowsAndOneMore) {
    UITableView& table = MakeTable({});
    table.Initialize(20, Fill(), {});
    // The view of 450 ends inside row 4, which covers 400 to 500.
    EXPECT_THAT(Rows(table), ElementsAre("0", "1", "2", "3", "4"));
    EXPECT_EQ(table.ContentView()->Transform().Size().y, 2000);
    EXPECT_FALSE(table.prefab->ActiveSelf());
    EXPECT_FALSE(table.emptyCell->ActiveSelf());
    ScrollTo(table, {0, 120});
    EXPECT_THAT(Rows(table), ElementsAre("1", "2", "3", "4", "5"));
    // Positions count upwards, so row 1 stands 100 below the top at -100.
    EXPECT_FLOAT_EQ(table.cells()[0]->Transform().AnchoredPosition().y, -100);
}

TEST_F(TableViewTest, APaddedTopKeepsItsPartlyVisibleFirstRow) {
    UITableView& table = MakeTable({.paddingTop = 50});
    table.Initialize(20, Fill(), {});
    ScrollTo(table, {0, 120});
    // With 50 of padding row 0 covers 50 to 150 and is still partly visible at 120. Dividing 120
    // by 100 without the padding would start at row 1 and lose it.
    EXPECT_THAT(Rows(table), ElementsAre("0", "1", "2", "3", "4", "5"));
    EXPECT_FLOAT_EQ(table.cells()[0]->Transform().AnchoredPosition().y, -50);
}

TEST_F(TableViewTest, AHorizontalWindowCountsFromTheLeft) {
    UITableView& table = MakeTable({.vertical = false, .rowHeight = 200, .paddingTop = 20, .view = {500, 120}});
    table.Initialize(20, Fill(), {});
    // Scrolling right moves the content to negative x, so the view covers 230 to 730. Row 0 ends
    // at 20 + 200 = 220 and is out; row 3 starts at 620 and is in.
    ScrollTo(table, {-230, 0});
    EXPECT_THAT(Rows(table), ElementsAre("1", "2", "3"));
    EXPECT_FLOAT_EQ(table.cells()[0]->Transform().AnchoredPosition().x, 220);
    // For a horizontal list paddingTop is the left padding: 20 + 20 * 200 = 4020.
    EXPECT_EQ(table.ContentView()->Transform().Size().x, 4020);
}

TEST_F(TableViewTest, AShortListEndsAtItsLastRowAndAnEmptyOneShowsItsMarker) {
    UITableView& table = MakeTable({.paddingTop = 10, .paddingBottom = 30, .view = {300, 1000}});
    table.Initialize(3, Fill(), {});
    EXPECT_THAT(Rows(table), ElementsAre("0", "1", "2"));
    // 10 + 3 * 100 + 30 = 340, less than the view of 1000. The empty list below keeps both
    // paddings, 40.
    EXPECT_EQ(table.ContentView()->Transform().Size().y, 340);
    table.Initialize(0, Fill(), {});
    EXPECT_THAT(table.cells(), IsEmpty());
    EXPECT_TRUE(table.emptyCell->ActiveSelf());
    EXPECT_EQ(table.ContentView()->Transform().Size().y, 40);
}

TEST_F(TableViewTest, ScrollingFillsOnlyEnteringRowsAndReusesTheCellsThatLeft) {
    UITableView& table = MakeTable({});
    table.Initialize(20, Fill(), {});
    // A copy of the cell pointers, since the table's own list changes with the scroll.
    const std::vector<engine::SceneObject*> first = table.cells();
    filled.clear();
    // Row 7 starts where the view ends: the window holds it too.
    ScrollTo(table, {0, 250});
    EXPECT_THAT(filled, ElementsAre(5, 6, 7));
    EXPECT_THAT(Rows(table), ElementsAre("2", "3", "4", "5", "6", "7"));
    // Rows 0 and 1 gave their cells, first in first out, to rows 5 and 6.
    EXPECT_EQ(table.cells()[3], first[0]);
    // Leaving cells must be taken back before entering rows are filled; otherwise rows 5 and 6
    // would get new clones. Two cells left and three rows entered, so row 7 needs a sixth cell.
    EXPECT_EQ(table.cells()[4], first[1]);
    filled.clear();
    ScrollTo(table, {0, 0});
    EXPECT_THAT(filled, ElementsAre(0, 1));
    EXPECT_THAT(Rows(table), ElementsAre("0", "1", "2", "3", "4"));
    EXPECT_EQ(table.ContentView()->ChildCount(), 6u);  // five live cells, one waiting
}

TEST_F(TableViewTest, ReloadingFillsTheVisibleRowsAgainInTheCellsItHas) {
    UITableView& table = MakeTable({});
    table.Initialize(20, Fill(), {});
    ScrollTo(table, {0, 120});
    // Counting the content's children before and after shows whether the reload cloned cells or
    // used those it had.
    const std::size_t children = table.ContentView()->ChildCount();
    filled.clear();
    table.ReloadData();
    EXPECT_THAT(filled, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(Rows(table), ElementsAre("1", "2", "3", "4", "5"));
    EXPECT_EQ(table.ContentView()->ChildCount(), children);
}

TEST_F(TableViewTest, AReusedCellKeepsWhatTheLastFillLeftOnIt) {
    UITableView& table = MakeTable({});
    table.Initialize(20, Fill(), {});
    table.cells()[0]->SetName("marked by row 0");
    // This fill does nothing, so the old name and label can survive only if the table does not
    // reset cells. A real fill therefore has to set everything a row shows, including what an
    // earlier row may have left behind.
    table.Initialize(20, [](int, engine::SceneObject&) {}, {});
    EXPECT_EQ(table.cells()[0]->Name(), "marked by row 0");
    EXPECT_EQ(table.cells()[0]->GetComponent<engine::Label>()->text, "0");
}

TEST_F(TableViewTest, ACellButtonReportsTheRowItShowsNow) {
    UITableView& table = MakeTable({});
    std::vector<int> clicked;
    table.Initialize(20, Fill(), [&](int index) { clicked.push_back(index); });
    engine::SceneObject* cell = table.cells()[0];
    // At 500 all five old rows leave and rows 5 to 9 enter, so the cell that showed row 0 now
    // shows row 5.
    ScrollTo(table, {0, 500});
    ASSERT_EQ(table.cells().front(), cell);
    cell->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_THAT(clicked, ElementsAre(5));
    // One listener after the reuse: adding another on each fill would report a single click
    // several times.
    EXPECT_EQ(cell->GetComponent<engine::Button>()->onClick.RuntimeListenerCount(), 1u);
}

// A row template made without a button, or with the popups' animated one,
// still answers a tap anywhere on the row.
TEST_F(TableViewTest, ATapOnARowOfAnyTemplateReportsItsRow) {
    for (const RowButton rowButton : {RowButton::None, RowButton::Animated}) {
        SCOPED_TRACE(rowButton == RowButton::None ? "no button" : "animated button");
        UITableView& table = MakeTable({}, nullptr, rowButton);
        std::vector<int> clicked;
        table.Initialize(20, Fill(), [&](int index) { clicked.push_back(index); });
        Frame();
        const auto corners = table.cells()[1]->Transform().WorldCorners();
        // Corners 0 and 2 lie diagonally opposite, so their mean is the middle of row 1. The frame
        // before it lets the table settle before the corners are read.
        engine::Input::Get().Click((corners[0] + corners[2]) * 0.5f);
        Frame();
        EXPECT_THAT(clicked, ElementsAre(1));
        // The next table stands in the same place, so this one is removed first or it could catch
        // the tap.
        table.Owner().Destroy();
        Frame();
    }
}

TEST_F(TableViewTest, AFailingFillIsLoggedAndTheOtherRowsAreStillFilled) {
    UITableView& table = MakeTable({});
    engine::LogCapture log;
    table.Initialize(20, [this](int index, engine::SceneObject& cell) {
        // Thrown before the shared fill runs, so index 1 is missing from the log while its cell
        // still exists: five cells, four fills.
        if (index == 1) throw std::runtime_error("no such card");
        Fill()(index, cell);
    }, {});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no such card"));
    EXPECT_THAT(filled, ElementsAre(0, 2, 3, 4));
    EXPECT_EQ(table.cells().size(), 5u);
}

TEST_F(TableViewTest, WithoutReuseEveryRowGetsACellAtOnce) {
    UITableView& table = MakeTable({});
    // Set before Initialize, which makes the cells. All twelve exist from then on, so a scroll has
    // no entering row to fill.
    table.reuseCells = false;
    table.Initialize(12, Fill(), {});
    EXPECT_EQ(table.cells().size(), 12u);
    filled.clear();
    ScrollTo(table, {0, 300});
    EXPECT_THAT(filled, IsEmpty());
}

TEST_F(TableViewTest, SetUpGivesTheTableAScrollViewAClipMaskAndATouchableBackground) {
    UITableView& table = MakeTable({});
    auto* scroll = table.Owner().GetComponent<ScrollRectEx>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->vertical);
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_NE(table.Owner().GetComponent<engine::RectMask>(), nullptr);
    // An alpha of 0 keeps the background unseen, while the image still gives a touch between the
    // rows something to land on.
    EXPECT_EQ(table.Owner().GetComponent<engine::Image>()->color.a, 0);
    EXPECT_EQ(table.ContentView()->Name(), "Content");
}

TEST_F(TableViewTest, ASidewaysSwipeOnAVerticalListMovesThePagerAroundIt) {
    engine::SceneObject& pager = engine::SceneObject::Create("Pager");
    pager.Transform().SetSizeDelta({720, 1280});
    pager.AddComponent<engine::Image>();
    engine::SceneObject& pages = engine::SceneObject::Create("Pages", &pager);
    pages.Transform().SetSizeDelta({2160, 1280});
    // The pager moves sideways and the table up and down, so the direction of a drag decides which
    // of them should follow.
    auto& scroll = pager.AddComponent<engine::ScrollRect>();
    scroll.content = pages;
    scroll.vertical = false;
    UITableView& table = MakeTable({}, &pages);
    table.Initialize(20, Fill(), {});

    engine::Input& input = engine::Input::Get();
    input.PointerDown({360, 640});
    // 20 sideways against 5 upwards makes this a sideways drag, which the list has to pass on to
    // the pager.
    input.PointerMove({340, 645});
    input.PointerMove({240, 650});
    Frame();
    // The distance counts from the point where the drag began, 340, and not from the press at 360:
    // 240 - 340 = -100.
    EXPECT_FLOAT_EQ(pages.Transform().AnchoredPosition().x, -100);
    EXPECT_FLOAT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 0);
    input.PointerUp({240, 650});
    Frame();

    input.PointerDown({360, 640});
    // 2 sideways against 20 upwards keeps this drag with the list, which then follows from 660 to
    // 760, a move of 100.
    input.PointerMove({362, 660});
    input.PointerMove({364, 760});
    Frame();
    EXPECT_FLOAT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 100);
}

TEST_F(TableViewTest, APressOnTheListStopsThePagerAroundItFromGliding) {
    engine::SceneObject& pager = engine::SceneObject::Create("Pager");
    pager.Transform().SetSizeDelta({720, 1280});
    pager.AddComponent<engine::Image>();
    engine::SceneObject& pages = engine::SceneObject::Create("Pages", &pager);
    pages.Transform().SetSizeDelta({2160, 1280});
    auto& scroll = pager.AddComponent<engine::ScrollRect>();
    scroll.content = pages;
    scroll.vertical = false;
    UITableView& table = MakeTable({}, &pages);
    table.Initialize(20, Fill(), {});

    engine::Input& input = engine::Input::Get();
    input.PointerDown({360, 640});
    // One frame per move, because a speed needs time to pass between positions.
    for (float x = 340; x > 200; x -= 20) {
        input.PointerMove({x, 640});
        Frame();
    }
    input.PointerUp({200, 640});
    Frame();
    // Without a glide under way the final check would pass for nothing.
    ASSERT_LT(scroll.Velocity().x, 0);
    // The table moves with the pages, so its middle is the screen's middle shifted by the pages'
    // offset.
    const float onTheList = 360 + pages.Transform().AnchoredPosition().x;
    const engine::SceneObject* hit = input.TargetAt({onTheList, 640});
    // Makes sure that the press lands on the list or a child of it; a press on the pager itself
    // would not test the passing on.
    ASSERT_TRUE(hit && (hit == &table.Owner() || hit->IsDescendantOf(table.Owner())));
    input.PointerDown({onTheList, 640});
    Frame();
    EXPECT_EQ(scroll.Velocity().x, 0);
}

TEST_F(TableViewTest, ATableSetAddsRowsOrStartsAfresh) {
    engine::SceneObject& object = engine::SceneObject::Create("Set");
    engine::SceneObject& row = engine::SceneObject::Create("Row", &object);
    auto& set = object.AddComponent<UITableSet>();
    set.cellObject = row;
    std::vector<int> rows;
    auto note = [&](int index, engine::SceneObject&) { rows.push_back(index); };
    set.Initialize(3, note, false);
    // Without a fresh start the second call adds three cells to the first three, and its indices
    // begin at 0 again.
    set.Initialize(3, note, false);
    EXPECT_EQ(set.cellObjects.size(), 6u);
    EXPECT_THAT(rows, ElementsAre(0, 1, 2, 0, 1, 2));
    EXPECT_FALSE(row.ActiveSelf());
    // The template was switched off, so the clones have to be switched on one by one.
    EXPECT_TRUE(set.cellObjects.back()->ActiveSelf());
    set.Initialize(3, note, true);
    // The frame lets the destroyed cells go before the children are counted: the template and
    // three new cells.
    Frame();
    EXPECT_EQ(set.cellObjects.size(), 3u);
    EXPECT_EQ(object.ChildCount(), 4u);
}

}  // namespace
