/*
 * Lays out small trees of objects and compares where the children end up with worked-out
 * rectangles. The fixture gives a group three children, each test adds the layout components it
 * needs, and PlacementOf turns the result into distances from the upper left corner. Layout runs
 * either on request, through a rebuild, or by itself during Frame(), and both ways are covered.
 */
#include "engine/widgets/Layout.h"

#include <gtest/gtest.h>

#include <functional>

#include "../EngineFixture.h"
#include "engine/widgets/WidgetTypes.h"

namespace engine {
namespace {

// Where a child ended up: from its parent's upper left corner, y downwards.
struct Placed {
    float x, y, width, height;
    // Compares floats exactly, which works because PlacementOf rounds them first.
    friend bool operator==(const Placed&, const Placed&) = default;
};

// Lets a failed comparison print the rectangles in readable form.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "{" << p.x << ", " << p.y << ", " << p.width << ", " << p.height << "}";
}

// Takes the pivot out of the position and turns y around. A 50 x 50 child with a central pivot at
// (35, -100) has its left edge at 35 - 25 = 10 and its top at -(-100 + 25) = 75. The distances
// count from the child's anchor, so they are from the parent's corner only if it is anchored
// there.
Placed PlacementOf(const SceneObject& child) {
    const RectTransform& rect = child.Transform();
    const Vec2 size = rect.Size();
    const Vec2 at = rect.AnchoredPosition();
    // Rounded to a hundredth, as the layout's thirds are not exact.
    const auto round = [](float v) { return std::round(v * 100) / 100; };
    return {round(at.x - size.x * rect.Pivot().x), round(-(at.y + size.y * (1 - rect.Pivot().y))), round(size.x),
            round(size.y)};
}

// A 300 x 200 group with three children of 40 x 30 that each ask for 50 x 50.
class LayoutTest : public testing::EngineTest {
protected:
    LayoutTest() {
        RegisterWidgetTypes();
        group_.Transform().SetSizeDelta({300, 200});
        for (int i = 0; i < 3; ++i) {
            SceneObject& child = SceneObject::Create("Child " + std::to_string(i), &group_);
            // Differs from the preferred 50 x 50 on purpose: the result shows whether a group used
            // a child's own size or the one it asks for.
            child.Transform().SetSizeDelta({40, 30});
            LayoutElement& element = child.AddComponent<LayoutElement>();
            element.preferredWidth = 50;
            element.preferredHeight = 50;
        }
    }
    SceneObject& group_ = SceneObject::Create("Group");
};

TEST_F(LayoutTest, GroupsPlaceTheirChildrenAsTheirSettingsSay) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> setUp;
        std::vector<Placed> expected;
    };
    // In the first case the gaps take 20 of the 300, and each child gets 280 / 3 = 93.33 and the
    // full height.
    const std::vector<Case> cases = {
        {"a row that sizes and stretches its children",
         [](SceneObject& g) { g.AddComponent<HorizontalLayoutGroup>().spacing = 10; },
         {{0, 0, 93.33f, 200}, {103.33f, 0, 93.33f, 200}, {206.67f, 0, 93.33f, 200}}},
        {"a centred row that leaves sizes alone",
         [](SceneObject& g) {
             // The children keep 40 x 30, so the row is 3 * 40 + 20 = 140 wide and starts at (300
             // - 140) / 2 = 80, with its top at (200 - 30) / 2 = 85.
             auto& row = g.AddComponent<HorizontalLayoutGroup>();
             row.spacing = 10;
             row.childAlignment = TextAnchor::MiddleCenter;
             row.childControlWidth = row.childControlHeight = false;
             row.childForceExpandWidth = row.childForceExpandHeight = false;
         },
         {{80, 85, 40, 30}, {130, 85, 40, 30}, {180, 85, 40, 30}}},
        {"a padded column at preferred sizes",
         [](SceneObject& g) {
             // The top padding of 20 sets the first child; the next ones follow by 50 + 5, at 75
             // and 130.
             auto& column = g.AddComponent<VerticalLayoutGroup>();
             column.spacing = 5;
             column.padding = {10, 10, 20, 0};
             column.childForceExpandWidth = column.childForceExpandHeight = false;
         },
         {{10, 20, 50, 50}, {10, 75, 50, 50}, {10, 130, 50, 50}}},
        {"a grid of two columns",
         [](SceneObject& g) {
             // No count is set, so this also relies on the default of two columns.
             auto& grid = g.AddComponent<GridLayoutGroup>();
             grid.cellSize = {80, 40};
             grid.spacing = {10, 10};
             grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
         },
         {{0, 0, 80, 40}, {90, 0, 80, 40}, {0, 50, 80, 40}}},
        {"a grid filled from the right as wide as it fits",
         [](SceneObject& g) {
             // Three cells need 260 of the 300 and a fourth would need 350. The block of 260 stays
             // at the left, so the first cell starts at 180, not at 220.
             auto& grid = g.AddComponent<GridLayoutGroup>();
             grid.cellSize = {80, 40};
             grid.spacing = {10, 10};
             grid.startCorner = GridLayoutGroup::Corner::UpperRight;
         },
         {{180, 0, 80, 40}, {90, 0, 80, 40}, {0, 0, 80, 40}}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the layout components of one case do not pile up on
        // the next.
        SceneObject& group = SceneObject::Clone(group_, nullptr);
        c.setUp(group);
        LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        std::vector<Placed> placed;
        for (SceneObject* child : group.Children()) placed.push_back(PlacementOf(*child));
        EXPECT_EQ(placed, c.expected) << c.what;
    }
}

// Only the first child and the late one count at first: 50 + 5 + 20 = 75. With the second one
// active again it is 50 + 5 + 50 + 5 + 20 = 130. The axis argument 1 means the height.
TEST_F(LayoutTest, AFitterTakesTheSizeTheGroupAsksForAndIgnoredOrInactiveChildrenStayOut) {
    auto& column = group_.AddComponent<VerticalLayoutGroup>();
    column.spacing = 5;
    column.childForceExpandHeight = false;
    group_.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    group_.GetChild(1).SetActive(false);
    group_.GetChild(2).GetComponent<LayoutElement>()->ignoreLayout = true;
    SceneObject::Create("Late", &group_).AddComponent<LayoutElement>().preferredHeight = 20;

    Frame();  // laid out at the end of the frame, without being asked
    EXPECT_FLOAT_EQ(column.PreferredSize(1), 75);
    EXPECT_FLOAT_EQ(group_.Transform().Size().y, 75);
    EXPECT_EQ(PlacementOf(group_.GetChild(3)), (Placed{0, 55, 300, 20}));
    // Still anchored at the parent's centre, so its corner reads as half its size to the left and
    // above: -20 and -15.
    EXPECT_EQ(PlacementOf(group_.GetChild(2)), (Placed{-20, -15, 40, 30}));  // left where it was

    group_.GetChild(1).SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(group_.Transform().Size().y, 130);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(group_, 1), 130);
}

TEST_F(LayoutTest, AChildResizedFromOutsideMovesTheOthersAtTheEndOfTheFrame) {
    // A row that leaves the widths to its children, as a tab strip whose
    // selected tab a tween widens.
    auto& row = group_.AddComponent<HorizontalLayoutGroup>();
    // The row then goes by the children's own width of 40, not the preferred 50, which puts the
    // third at 2 * 40 = 80.
    row.childControlWidth = false;
    row.childForceExpandWidth = false;
    Frame();
    EXPECT_EQ(PlacementOf(group_.GetChild(2)).x, 80);

    group_.GetChild(0).Transform().SetSizeDelta({100, 30});
    Frame();
    EXPECT_EQ(PlacementOf(group_.GetChild(1)).x, 100);
    EXPECT_EQ(PlacementOf(group_.GetChild(2)).x, 140);
}

// The row's height of 40 must be known from its children before the column can place what follows,
// and its width of 300 must come from the column before it can be split into two of 150.
TEST_F(LayoutTest, NestedGroupsAskFromTheInsideAndSizeFromTheOutside) {
    group_.AddComponent<VerticalLayoutGroup>().childForceExpandHeight = false;
    SceneObject& row = SceneObject::Create("Row", &group_);
    // Moved to the front, so that Child 0 becomes the group's second child and lands right below
    // the row at 40.
    row.SetSiblingIndex(0);
    row.AddComponent<HorizontalLayoutGroup>().childForceExpandHeight = false;
    for (const char* name : {"Left", "Right"}) {
        LayoutElement& element = SceneObject::Create(name, &row).AddComponent<LayoutElement>();
        element.preferredWidth = 60;
        element.preferredHeight = 40;
    }
    // Called on the inner group, yet the outer column must be laid out as well, which the first
    // and last checks prove.
    row.GetComponent<HorizontalLayoutGroup>()->Rebuild();  // from the outermost group
    EXPECT_EQ(PlacementOf(row), (Placed{0, 0, 300, 40}));
    EXPECT_EQ(PlacementOf(row.GetChild(1)), (Placed{150, 0, 150, 40}));
    EXPECT_EQ(PlacementOf(group_.GetChild(1)), (Placed{0, 40, 300, 50}));
}

}  // namespace
}  // namespace engine
