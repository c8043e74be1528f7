/*
 * Runs two sectioned list widgets on small hand-made data and checks which rows they show, where
 * the cells stand and what gets logged. Helpers at the top build row templates and work out the
 * visible window by plain subtraction, so a table's answer can be held against an independent one.
 * The first fixture gives its table callbacks that record fills and clicks; the second derives
 * from it and feeds its table from a fake delegate instead. A test sets the table's fields,
 * initializes it, moves the content, then reads window, cells and pools.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Label.h"
#include "ui/ScrollRectEx.h"
#include "ui/UIAdvancedTableView.h"
#include "ui/UIMultiSectionTableView.h"

namespace {

using ::testing::ElementsAre;
using Window = std::pair<int, int>;

// A row template: a button with a label, hung from the top edge.
engine::SceneObject& MakeRow(engine::SceneObject& table, const std::string& name) {
    engine::SceneObject& row = engine::SceneObject::Create(name, &table);
    // The anchors span the full width at the top edge, so the size delta adds no width and its 10
    // is the row's height.
    row.Transform().SetAnchors({0, 1}, {1, 1});
    row.Transform().SetPivot({0.5f, 1});
    row.Transform().SetSizeDelta({0, 10});
    row.AddComponent<engine::Button>();
    row.AddComponent<engine::Label>();
    return row;
}

// The window as the list's own rules walk it, row by row: the oracle the
// prefix sums must agree with.
Window WalkedMultiWindow(const std::vector<int>& heights, float paddingTop, float spacing, float y, float view) {
    const int count = static_cast<int>(heights.size());
    int start = 0;
    if (y > 0 && count > 0) {
        float rest = y;
        // Stops at the first row whose bottom edge reaches y, so a row ending exactly there still
        // counts: with heights 100 and 40, no padding and y 100, rest is 0 after row 0 and start
        // is 0. Beyond the end of the list it stops on the last row.
        for (int idx = 0;; ++idx) {
            start = idx;
            // Row 0 has the top padding above it, later rows have the spacing; neither bottom
            // padding nor a header enters this walk.
            rest -= (idx == 0 ? paddingTop : spacing) + static_cast<float>(heights[static_cast<std::size_t>(idx)]);
            if (rest <= 0 || idx + 1 == count) break;
        }
    }
    int end = 0;
    float rest = y;
    // Takes rows until the bottom edge of the last one reaches y + view. With heights 100, 40 and
    // 250, y 0 and view 250, rest goes 0, -100, -140, -390 and end is 3. At y = -view or above the
    // list no row is taken.
    while (end < count && rest > -view) {
        rest -= (end == 0 ? paddingTop : spacing) + static_cast<float>(heights[static_cast<std::size_t>(end)]);
        ++end;
    }
    if (end == 0) start = 0;
    return {start, end};
}

// The advanced table has other edge rules, hence a second oracle. Start is the last row beginning
// at or before top: for heights 100 and 40 and top 100, o is 0 at row 1, so start is 1 where the
// walk above gives 0. Once top lies beyond the list, start stays on the last row.
Window WalkedAdvancedWindow(const std::vector<int>& heights, float top, float view) {
    const int count = static_cast<int>(heights.size());
    int start = 0;
    float o = top;
    for (int idx = 0; idx < count && o >= 0; ++idx) {
        start = idx;
        o -= static_cast<float>(heights[static_cast<std::size_t>(idx)]);
    }
    int end = 0;
    // The first loop used up o, so the second starts again from top. A row beginning exactly at
    // top + view is still taken, because o equals -view there.
    o = top;
    while (end < count && o >= -view) o -= static_cast<float>(heights[static_cast<std::size_t>(end++)]);
    return {start, end};
}

// Tests call MakeMulti, then set fields on the table, then InitMulti, and after that ScrollTo as
// often as they like. Fields such as padding and spacing have to be set before InitMulti, since
// the layout is worked out from them there.
class SectionedTablesTest : public ui::testing::PopupTest {
protected:
    UIMultiSectionTableView& MakeMulti(int sections, float view = 250) {
        engine::SceneObject& object = engine::SceneObject::Create("Multi");
        // The object stays inactive until its templates are in place, so the component is switched
        // on with its lists already filled.
        object.SetActive(false);
        object.Transform().SetSizeDelta({300, view});
        auto& table = object.AddComponent<UIMultiSectionTableView>();
        // Both lists are emptied first so that index s in each of them belongs to section s.
        table.sectionPrefabs.clear();
        table.sectionHeights.clear();
        for (int s = 0; s < sections; ++s) {
            table.sectionPrefabs.emplace_back(&MakeRow(object, "Section" + std::to_string(s)));
            // A section minimum of 0 leaves the height to the layout callback, because the larger
            // of the two counts.
            table.sectionHeights.push_back(0);
        }
        object.SetActive(true);
        return table;
    }
    void InitMulti(UIMultiSectionTableView& table, std::vector<int> counts, UIMultiSectionTableView::OnLayoutDelegate layout) {
        // The counts are captured by value: the table keeps asking through this callback after
        // InitMulti has returned and its parameter is gone.
        table.Initialize([counts](int s) { return counts[static_cast<std::size_t>(s)]; },
                         [this](int s, int r, engine::SceneObject& cell) {
                             // The log keeps the order of the fills, so a test can tell both which
                             // rows were filled and in what sequence.
                             filled.push_back(std::to_string(s) + ":" + std::to_string(r));
                             cell.GetComponent<engine::Label>()->text = std::to_string(s) + ":" + std::to_string(r);
                         },
                         [this](int s, int r) { clicked.emplace_back(s, r); }, std::move(layout));
    }
    // The scroll view neither pulls the content back nor glides, so the
    // content stays where the test puts it.
    void ScrollTo(SectionedTable& table, float y) {
        auto* scroll = table.Owner().GetComponent<ScrollRectEx>();
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        // This writes the position only; the frame that follows lets the table answer it by moving
        // its window and filling cells.
        table.ContentView()->Transform().SetAnchoredPosition({0, y});
        Frame();
    }
    // The pair is half open: {1, 3} stands for rows 1 and 2.
    static Window WindowOf(const SectionedTable& table) { return {table.WindowStart(), table.WindowEnd()}; }

    // Fills pile up over the whole test, so a test that cares about one scroll clears the list
    // just before it.
    std::vector<std::string> filled;
    std::vector<std::pair<int, int>> clicked;
};

TEST_F(SectionedTablesTest, MultiSectionRowsAreAddressedFlatAndBySection) {
    auto& table = MakeMulti(2);
    InitMulti(table, {2, 3}, [](int, int) { return 50; });
    EXPECT_EQ(table.totalRows(), 5);
    // Section 0 holds flat rows 0 and 1, so flat row 3 is row 3 - 2 = 1 of section 1. Index 5 is
    // one past the last row and, like -1, answers -1.
    EXPECT_EQ(table.GetSectionByIndex(3), 1);
    EXPECT_EQ(table.GetRowInSection(3), 1);
    EXPECT_EQ(table.GetSectionByIndex(5), -1);
    EXPECT_EQ(table.GetRowInSection(-1), -1);
}

TEST_F(SectionedTablesTest, MultiSectionOffsetsCountPaddingSpacingAndAnActiveHeader) {
    struct Case {
        bool header;
        std::vector<float> offsets;
    };
    // Without a header row 0 starts at the padding, 10, and row 1 at 10 + 100 + 5 = 115. With one,
    // the header's 40 and one more spacing come first, so row 0 starts at 10 + 40 + 5 = 55.
    for (const Case& c : {Case{false, {10, 115, 220}}, Case{true, {55, 160, 265}}}) {
        auto& table = MakeMulti(1);
        table.paddingTop = 10;
        table.spacing = 5;
        table.paddingBottom = 7;
        if (c.header) {
            table.headerCell = &engine::SceneObject::Create("Header", &table.Owner());
            table.headerHeight = 40;
        }
        InitMulti(table, {3}, [](int, int) { return 100; });
        for (int i = 0; i < 3; ++i) EXPECT_EQ(table.GetRowOffset(i), c.offsets[static_cast<std::size_t>(i)]) << i;
        // The rows' height runs from the top of the content to the end of the last row, 220 + 100
        // = 320 without a header. The bottom padding is added to the content alone, giving 327.
        EXPECT_EQ(table.totalRowsHeight(), c.offsets[2] + 100);
        EXPECT_EQ(table.ContentView()->Transform().Size().y, c.offsets[2] + 100 + 7);
    }
}

TEST_F(SectionedTablesTest, MultiSectionRowHeightIsTheLargerOfTheLayoutAndTheSectionMinimum) {
    auto& table = MakeMulti(1);
    // The layout asks for 60 and 120 against a minimum of 80, so the minimum lifts row 0 to 80 and
    // leaves row 1 alone.
    table.sectionHeights = {80};
    InitMulti(table, {2}, [](int, int row) { return row == 0 ? 60 : 120; });
    EXPECT_EQ(table.GetRowHeight(0, 0), 80);
    EXPECT_EQ(table.GetRowHeight(0, 1), 120);
}

TEST_F(SectionedTablesTest, MultiSectionWindowMatchesTheRowByRowWalk) {
    const std::vector<int> heights{100, 40, 250, 60, 60, 300, 20, 100};
    struct Shape {
        float paddingTop;
        float spacing;
        float view;
    };
    // The three shapes cover a list without gaps, one with gaps, and a view of 90 that is lower
    // than several of the rows.
    for (const Shape shape : {Shape{0, 0, 250}, Shape{10, 5, 250}, Shape{30, 12, 90}}) {
        auto& table = MakeMulti(1, shape.view);
        table.paddingTop = shape.paddingTop;
        table.spacing = shape.spacing;
        InitMulti(table, {static_cast<int>(heights.size())},
                  [&heights](int, int row) { return heights[static_cast<std::size_t>(row)]; });
        // The range overshoots both ends: at -300 a view of 250 ends above the first row, so the
        // window is empty, and 1300 lies past the rows, which end at 930 + 30 + 7 * 12 = 1044 in
        // the longest shape.
        for (float y = -300; y <= 1300; y += 7) {
            ScrollTo(table, y);
            EXPECT_EQ(WindowOf(table), WalkedMultiWindow(heights, shape.paddingTop, shape.spacing, y, shape.view))
                << "y " << y << " padding " << shape.paddingTop << " spacing " << shape.spacing;
        }
    }
}

TEST_F(SectionedTablesTest, MultiSectionReloadAsksTheLayoutAgainAndScrollingOnlyFillsEnteringRows) {
    auto& table = MakeMulti(2);
    int asked = 0;
    InitMulti(table, {3, 3}, [&asked](int, int) {
        ++asked;
        return 100;
    });
    EXPECT_EQ(asked, 6);
    // The view of 250 ends inside row 2, so three rows are filled although the layout was asked
    // for all six heights.
    EXPECT_THAT(filled, ElementsAre("0:0", "0:1", "0:2"));
    filled.clear();
    // At 150 the view runs to 400, exactly where row 3 ends. The window becomes rows 1 to 3, and
    // flat row 3 is the first row of section 1.
    ScrollTo(table, 150);
    EXPECT_THAT(filled, ElementsAre("1:0")) << "rows 1 and 2 stay, row 3 enters";
    table.ReloadData();
    // The count goes from 6 to 12, which also shows that the scroll before the reload asked for no
    // height.
    EXPECT_EQ(asked, 12);
}

TEST_F(SectionedTablesTest, MultiSectionCellsGoBackToThePoolOfTheirOwnSection) {
    auto& table = MakeMulti(2);
    InitMulti(table, {4, 4}, [](int, int) { return 100; });
    ScrollTo(table, 450);  // rows 4 to 7: all of section 1
    // The three cells that showed rows 0 to 2 now wait in section 0's pool, while section 1's pool
    // is empty because its cells are in use. A cell's name comes from its template, which is how
    // the loops tell the sections apart.
    EXPECT_EQ(table.PooledCells(0), 3u);
    EXPECT_EQ(table.PooledCells(1), 0u);
    for (engine::SceneObject* cell : table.cells()) EXPECT_EQ(cell->Name(), "Section1");
    ScrollTo(table, 0);
    for (engine::SceneObject* cell : table.cells()) EXPECT_EQ(cell->Name(), "Section0");
    EXPECT_EQ(table.PooledCells(1), 3u);
}

TEST_F(SectionedTablesTest, MultiSectionScrollsToCentresARowAndLeavesAShortListAlone) {
    auto& table = MakeMulti(2, 200);
    InitMulti(table, {5, 5}, [](int, int) { return 100; });
    table.ScrollsTo(1, 2);  // flat 7: rows before it 700, centre at 750
    // Half the view of 200 is taken from the centre: 750 - 100 = 650.
    EXPECT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 650);
    table.ScrollsTo(1, 4);  // the end of the list stops it
    // Row 9 has its centre at 950, which would ask for 850, but ten rows of 100 less the view
    // leave at most 800.
    EXPECT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 800);
    table.ScrollsTo(3, 0);
    EXPECT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 800) << "no such row";

    auto& shortList = MakeMulti(1, 500);
    InitMulti(shortList, {2}, [](int, int) { return 100; });
    // The 3 is a position that neither a reset to 0 nor centring would produce, so any write by
    // ScrollsTo would show.
    shortList.ContentView()->Transform().SetAnchoredPosition({0, 3});
    shortList.ScrollsTo(0, 1);
    EXPECT_EQ(shortList.ContentView()->Transform().AnchoredPosition().y, 3);
}

TEST_F(SectionedTablesTest, MultiSectionCellClicksReportSectionAndRowOfTheRowShownNow) {
    auto& table = MakeMulti(2);
    InitMulti(table, {3, 3}, [](int, int) { return 100; });
    // At 350 the first shown row is flat row 3, so the front cell must report section 1, row 0 and
    // not its place among the cells.
    ScrollTo(table, 350);
    table.cells().front()->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_THAT(clicked, ElementsAre(std::pair{1, 0}));
}

TEST_F(SectionedTablesTest, ATableWithARowNotHigherThanZeroOrWithoutItsTemplateLogsAndShowsNothing) {
    {
        engine::LogCapture log;
        auto& table = MakeMulti(1);
        // Row 500 is far outside the view, yet the whole table stays empty: heights are checked
        // for the full list before any cell is made.
        InitMulti(table, {1000}, [](int, int row) { return row == 500 ? 0 : 50; });
        EXPECT_TRUE(table.cells().empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "row height must be positive"));
    }
    {
        engine::LogCapture log;
        auto& table = MakeMulti(2);
        // The template is taken away after the table was switched on and before Initialize, so the
        // load itself has to notice it.
        table.sectionPrefabs[0] = engine::Handle<engine::SceneObject>();
        InitMulti(table, {3, 3}, [](int, int) { return 100; });
        EXPECT_TRUE(table.cells().empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no row template"));
    }
}

// ---------------------------------------------------------------- advanced table

class FakeDelegate : public UIAdvancedTableViewDelegate {
public:
    // The nested lists are the whole data model: their sizes answer the section and row counts. A
    // test changes them and calls ReloadData to change the list.
    std::vector<std::vector<int>> heights;  // per section, per row
    // Lets a test choose a template per row; by default the rows share template 0.
    std::function<int(int, int)> prefabFor = [](int, int) { return 0; };
    std::vector<std::string> filled;
    std::vector<std::pair<int, int>> clicked;

    void RefreshCellForRow(int section, int row, engine::SceneObject& obj) override {
        filled.push_back(std::to_string(section) + ":" + std::to_string(row));
        obj.GetComponent<engine::Label>()->text = filled.back();
    }
    void RowClicked(int section, int row) override { clicked.emplace_back(section, row); }
    int NumberOfSections() override { return static_cast<int>(heights.size()); }
    int NumberOfRowsInSection(int section) override {
        return static_cast<int>(heights[static_cast<std::size_t>(section)].size());
    }
    int PrefabIndexForRow(int section, int row) override { return prefabFor(section, row); }
    int GetHeightForRow(int section, int row) override {
        return heights[static_cast<std::size_t>(section)][static_cast<std::size_t>(row)];
    }
};

// Takes ScrollTo and WindowOf from the base fixture. Fills and clicks are read from the fake
// delegate here, since the base's lists are written by InitMulti's callbacks.
class AdvancedTableTest : public SectionedTablesTest {
protected:
    UIAdvancedTableView& MakeAdvanced(bool reverse, float view = 100, int templates = 1) {
        engine::SceneObject& object = engine::SceneObject::Create("Advanced");
        object.SetActive(false);
        object.Transform().SetSizeDelta({300, view});
        auto& table = object.AddComponent<UIAdvancedTableView>();
        for (int k = 0; k < templates; ++k) {
            table.prefabs.emplace_back(&MakeRow(object, "Template" + std::to_string(k)));
            table.prefabHeights.push_back(0);
        }
        table.reverseScroll = reverse;
        object.SetActive(true);
        return table;
    }
    FakeDelegate source;
};

TEST_F(AdvancedTableTest, NormalWindowHoldsTheRowsCoveringTheView) {
    auto& table = MakeAdvanced(false);
    source.heights = {{50, 80, 50}};
    table.Initialize(&source);
    EXPECT_EQ(WindowOf(table), Window(0, 2)) << "row 2 starts at 130";
    ScrollTo(table, 60);
    // Rows start at 0, 50 and 130. At 60 the view covers 60 to 160, which touches rows 1 and 2.
    EXPECT_EQ(WindowOf(table), Window(1, 3));
}

TEST_F(AdvancedTableTest, ReverseModeRestsAtTheEndWithCellsStandingOnTheBottom) {
    auto& table = MakeAdvanced(true);
    source.heights = {{100, 100, 100}};
    table.Initialize(&source);
    EXPECT_EQ(WindowOf(table), Window(2, 3)) << "the view covers offsets 200 to 300";
    EXPECT_THAT(source.filled, ElementsAre("0:2"));
    EXPECT_EQ(table.cells().front()->Transform().AnchoredPosition().y, 0) << "300 - 200 - 100";
    // In reverse mode the top of the view is y + total - view, so -200 gives -200 + 300 - 100 = 0.
    // Row 1 starts at 100, right on the lower edge, and is counted.
    ScrollTo(table, -200);
    EXPECT_EQ(WindowOf(table), Window(0, 2));
    EXPECT_EQ(table.cells().front()->Transform().AnchoredPosition().y, 200) << "row 0 at 300 - 0 - 100";
}

TEST_F(AdvancedTableTest, WindowMatchesTheRowByRowWalkInBothModes) {
    const std::vector<int> heights{100, 40, 250, 60, 60, 300, 20, 100};
    const float total = 930;
    for (const bool reverse : {false, true}) {
        auto& table = MakeAdvanced(reverse, 180);
        // The same eight heights split over three sections, the middle one empty, so a section
        // without rows must not shift the flat numbering.
        source.heights = {{100, 40, 250}, {}, {60, 60, 300, 20, 100}};
        table.Initialize(&source);
        for (float y = -1000; y <= 1000; y += 9) {
            ScrollTo(table, y);
            const float top = reverse ? y + total - 180 : y;
            EXPECT_EQ(WindowOf(table), WalkedAdvancedWindow(heights, top, 180)) << "y " << y << " reverse " << reverse;
        }
    }
}

TEST_F(AdvancedTableTest, HeightsAreKeptPerSectionAndRowPairThatUsedToCollide) {
    // Section 0, row 100003 and section 1, row 3 shared the key 100003.
    auto& table = MakeAdvanced(false);
    source.heights = {std::vector<int>(100004, 10), {30, 30, 30, 30}};
    table.Initialize(&source);
    // The heights 10 and 30 differ on purpose: if the two rows shared one entry, one of these
    // checks would get the other's height.
    EXPECT_EQ(table.GetRowHeight(0, 100003), 10);
    EXPECT_EQ(table.GetRowHeight(1, 3), 30);
}

TEST_F(AdvancedTableTest, ATemplateMinimumRaisesTheAskedHeight) {
    auto& table = MakeAdvanced(false, 100, 2);
    table.prefabHeights = {0, 90};
    source.heights = {{40, 40}};
    source.prefabFor = [](int, int row) { return row; };
    table.Initialize(&source);
    EXPECT_EQ(table.GetRowHeight(0, 0), 40);
    EXPECT_EQ(table.GetRowHeight(0, 1), 90);
}

TEST_F(AdvancedTableTest, ScrollingReportsDistanceFromTheEnd) {
    struct Case {
        bool reverse;
        float y;
        bool scrolling;
    };
    // The list is 400 high in a view of 100, so it ends at 300 in normal mode and at 0 in reverse.
    // More than 60 away counts as scrolling: 300 - 239 = 61 does, 300 - 240 = 60 does not.
    const Case cases[] = {{true, -61, true}, {true, -60, false}, {true, 0, false},
                          {false, 239, true}, {false, 240, false}, {false, 300, false}};
    for (const Case& c : cases) {
        auto& table = MakeAdvanced(c.reverse);
        source.heights = {{100, 100, 100, 100}};
        table.Initialize(&source);
        table.ContentView()->Transform().SetAnchoredPosition({0, c.y});
        EXPECT_EQ(table.scrolling(), c.scrolling) << "y " << c.y << " reverse " << c.reverse;
    }
}

TEST_F(AdvancedTableTest, ScrollsToBottomAndTopOnAShortListLeaveItWhereItIs) {
    for (const bool reverse : {false, true}) {
        auto& table = MakeAdvanced(reverse, 500);
        source.heights = {{100, 100}};
        table.Initialize(&source);
        table.ContentView()->Transform().SetAnchoredPosition({0, 4});
        table.ScrollsToBottom();
        table.ScrollsToTop();
        EXPECT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 4) << reverse;
    }
}

TEST_F(AdvancedTableTest, ScrollsToBottomRestsANewChatOnItsNewestRow) {
    auto& table = MakeAdvanced(true, 200);
    source.heights = {{100, 100, 100, 100, 100}};
    table.Initialize(&source);
    // This is the far end of the old list, 200 - 500 = -300, so ScrollsToBottom has the whole way
    // to go.
    ScrollTo(table, -300);
    source.heights[0].push_back(100);
    table.ReloadData();
    table.ScrollsToBottom();
    Frame();
    EXPECT_EQ(table.ContentView()->Transform().AnchoredPosition().y, 0);
    EXPECT_EQ(WindowOf(table), Window(4, 6));
    table.ScrollsTo(0, 0);
    // Row 0 is at the top when y is 200 - 600 = -400; centring it would need to go further, and
    // the list's end prevents that.
    EXPECT_EQ(table.ContentView()->Transform().AnchoredPosition().y, -400) << "row 0 as far down as the list allows";
}

TEST_F(AdvancedTableTest, ALeavingCellReturnsToThePoolOfTheTemplateItWasClonedFrom) {
    auto& table = MakeAdvanced(false, 100, 2);
    source.heights = {std::vector<int>(20, 50)};
    source.prefabFor = [](int, int row) { return row % 2; };
    table.Initialize(&source);
    // The delegate now answers otherwise without a reload: the cells still
    // know where they came from.
    source.prefabFor = [](int, int row) { return 1 - row % 2; };
    // Steps of half a row let rows leave and enter a few at a time, so pooled cells are handed out
    // again many times under the changed answers.
    for (float y = 0; y <= 800; y += 25) ScrollTo(table, y);
    std::size_t live = 0;
    for (engine::SceneObject* cell : table.cells()) {
        const int k = cell->GetComponent<UIAdvancedTableViewCell>()->prefabIdx;
        // The name tells the template the cell was cloned from and prefabIdx is the cell's own
        // record, so a cell put into the wrong pool could show up as a mismatch.
        EXPECT_EQ(cell->Name(), "Template" + std::to_string(k));
        ++live;
    }
    // Without this the loop above would pass on a table that shows no cells at all.
    EXPECT_GT(live, 0u);
    EXPECT_GT(table.PooledCells(0) + table.PooledCells(1), 0u);
}

TEST_F(AdvancedTableTest, RowClicksReachTheDelegate) {
    auto& table = MakeAdvanced(false);
    source.heights = {{50}, {50, 50}};
    table.Initialize(&source);
    table.cells()[1]->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_THAT(source.clicked, ElementsAre(std::pair{1, 0}));
}

}  // namespace
