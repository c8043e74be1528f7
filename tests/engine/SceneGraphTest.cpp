/*
 * Builds small object trees in the fixture's engine and checks how they are searched, reordered,
 * reparented and placed on the screen. Searches and component lookups walk the tree, and the
 * active flags decide what some of them may see. The placement cases derive expected positions
 * from anchors, pivots, sizes, rotation and scale, and read them back in both world and local
 * terms.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Log.h"

namespace engine {
namespace {

using testing::EngineTest;

// Two separate types, so that a lookup for one can be shown to pass over an object that carries
// the other.
class Marker : public Component {};
class OtherMarker : public Component {};

class SceneGraphTest : public EngineTest {};

// Turned and scaled positions go through floating-point arithmetic, so these are compared within a
// thousandth, not for equality.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(SceneGraphTest, SearchIsDepthFirstSelfFirstAndSeesInactiveObjects) {
    SceneObject& root = SceneObject::Create("Root");
    SceneObject& first = SceneObject::Create("First", &root);
    SceneObject& deep = SceneObject::Create("Target", &first);
    SceneObject& second = SceneObject::Create("Target", &root);
    // Turned off after its child is made, so finding `deep` below proves that the walk enters an
    // inactive branch.
    first.SetActive(false);

    EXPECT_EQ(root.Search("Root"), &root);
    EXPECT_EQ(root.Search("Target"), &deep);  // deep in an earlier child beats a later direct child
    EXPECT_EQ(root.Search("Missing"), nullptr);
    EXPECT_EQ(root.FindChild("Target"), &second);
    // A slash steps down one level by name, which reaches the Target that the plain name above did
    // not choose.
    EXPECT_EQ(root.FindChild("First/Target"), &deep);
    EXPECT_EQ(root.FindChild("First/Nothing"), nullptr);
}

TEST_F(SceneGraphTest, ComponentLookupsInChildrenSkipInactiveUnlessAskedAndParentsIncludeSelf) {
    SceneObject& root = SceneObject::Create("Root");
    SceneObject& hidden = SceneObject::Create("Hidden", &root);
    SceneObject& leaf = SceneObject::Create("Leaf", &hidden);
    Marker& hiddenMarker = leaf.AddComponent<Marker>();
    SceneObject& shown = SceneObject::Create("Shown", &root);
    Marker& shownMarker = shown.AddComponent<Marker>();
    // Hides the branch that comes first in the order. Getting `shownMarker` next therefore means
    // the earlier marker was skipped, not merely found later.
    hidden.SetActive(false);

    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &shownMarker);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &hiddenMarker);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{&hiddenMarker, &shownMarker}));
    EXPECT_EQ(root.GetComponentInChildren<OtherMarker>(true), nullptr);
    // The lookup starts at the leaf itself and takes no account of its being inactive in the
    // hierarchy.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &hiddenMarker);
    // The new object has no component, so the lookup has to climb one step to Shown.
    EXPECT_EQ(SceneObject::Create("Under", &shown).GetComponentInParent<Marker>(), &shownMarker);
    EXPECT_EQ(root.GetComponentInParent<Marker>(), nullptr);
}

TEST_F(SceneGraphTest, SiblingOrderAndReparentingKeepTheTreeConsistent) {
    SceneObject& a = SceneObject::Create("A");
    SceneObject& b = SceneObject::Create("B");
    SceneObject& c = SceneObject::Create("C", &a);
    SceneObject& d = SceneObject::Create("D", &a);
    d.SetAsFirstSibling();
    EXPECT_EQ(a.Children(), (std::vector<SceneObject*>{&d, &c}));
    EXPECT_EQ(c.SiblingIndex(), 1u);
    // An index past the end is clamped: with two children, 99 becomes 1, the last place.
    d.SetSiblingIndex(99);
    EXPECT_EQ(d.SiblingIndex(), 1u);

    // The parent is inactive before C moves under it. C's own flag stays on, which is why leaving
    // B makes it active again without another call.
    b.SetActive(false);
    c.SetParent(&b);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_FALSE(c.ActiveInHierarchy());
    EXPECT_TRUE(c.IsDescendantOf(b));
    c.SetParent(nullptr);
    EXPECT_EQ(c.Parent(), nullptr);
    EXPECT_TRUE(c.ActiveInHierarchy());
    // Detaching C puts it after the existing roots, although it was made before neither of them
    // was moved.
    EXPECT_EQ(engine_.RootObjects(), (std::vector<SceneObject*>{&a, &b, &c}));

    LogCapture log;
    // D is a child of A, so this move would close a loop. It is refused with an error and A stays
    // a root.
    a.SetParent(&d);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot move 'A' under itself"));
}

TEST_F(SceneGraphTest, AnchorsPivotAndSizeDecideTheRectangleAndPosition) {
    SceneObject& panel = SceneObject::Create("Panel");
    RectTransform& parent = panel.Transform();
    parent.SetAnchors({0, 0}, {0, 0});
    parent.SetPivot({0, 0});
    parent.SetSizeDelta({200, 100});
    // With anchors and pivot at the lower left corner, the panel covers x from 10 to 210 and y
    // from 20 to 120. The figures below follow from this.
    parent.SetAnchoredPosition({10, 20});

    SceneObject& stretched = SceneObject::Create("Stretched", &panel);
    RectTransform& rect = stretched.Transform();
    rect.SetAnchors({0, 0}, {1, 1});
    // Between stretched anchors the delta is added to the parent's size: 200 - 20 = 180 and 100 -
    // 20 = 80.
    rect.SetSizeDelta({-20, -20});
    EXPECT_EQ(rect.Size(), (Vec2{180, 80}));
    ExpectNear(rect.Position(), {110, 70, 0});  // the centre of the panel
    rect.SetSize({100, 50});
    // Setting a size works the sum backwards: 100 - 200 = -100 and 50 - 100 = -50.
    EXPECT_EQ(rect.SizeDelta(), (Vec2{-100, -50}));

    SceneObject& corner = SceneObject::Create("Corner", &panel);
    RectTransform& pinned = corner.Transform();
    pinned.SetAnchors({1, 1}, {1, 1});
    pinned.SetPivot({1, 1});
    pinned.SetSizeDelta({30, 10});
    pinned.SetAnchoredPosition({-5, -5});
    // The anchor is the panel's upper right corner, (210, 120), and the offset of -5 gives (205,
    // 115). The pivot is that same corner of the child, which therefore covers x from 175 to 205
    // and y from 105 to 115.
    ExpectNear(pinned.Position(), {205, 115, 0});
    EXPECT_TRUE(pinned.ContainsScreenPoint({190, 110}));
    EXPECT_FALSE(pinned.ContainsScreenPoint({170, 110}));
    // Local position is measured from the parent's pivot at (10, 20): 205 - 10 = 195 and 115 - 20
    // = 95.
    ExpectNear(pinned.LocalPosition(), {195, 95, 0});
}

TEST_F(SceneGraphTest, RotationAndScaleCarryToTheScreenAndWorldPlacementSurvivesAReparent) {
    SceneObject& turned = SceneObject::Create("Turned");
    RectTransform& parent = turned.Transform();
    parent.SetAnchors({0, 0}, {0, 0});
    parent.SetAnchoredPosition({100, 100});
    parent.SetRotation(90);
    parent.SetLocalScale({2, 2, 1});

    SceneObject& child = SceneObject::Create("Child", &turned);
    child.Transform().SetAnchoredPosition({10, 0});
    ExpectNear(child.Transform().Position(), {100, 120, 0});  // 10 to the right, turned up, doubled
    EXPECT_NEAR(child.Transform().WorldRotation(), 90, 1e-3f);
    EXPECT_NEAR(child.Transform().WorldScale().x, 2, 1e-3f);

    // The inverse path: the offset from the parent is (-10, 0), turning it back by 90 degrees
    // gives (0, 10), and halving gives (0, 5).
    child.Transform().SetPosition({90, 100, 5});
    ExpectNear(child.Transform().LocalPosition(), {0, 5, 5});

    // Keeping the world placement moves the lost parent's rotation and scale into the child's own
    // values.
    child.SetParent(nullptr, true);
    ExpectNear(child.Transform().Position(), {90, 100, 5});
    EXPECT_NEAR(child.Transform().Rotation(), 90, 1e-3f);
    EXPECT_NEAR(child.Transform().LocalScale().x, 2, 1e-3f);

    const Vec2 anchored = child.Transform().AnchoredPosition();
    child.SetParent(&turned, false);  // placement relative to the anchors kept: it moves on the screen
    EXPECT_EQ(child.Transform().AnchoredPosition(), anchored);
    EXPECT_NEAR(child.Transform().Rotation(), 90, 1e-3f);
    ExpectNear(child.Transform().LocalPosition(), {anchored.x, anchored.y, 5});
}

TEST_F(SceneGraphTest, ACollapsedObjectCoversNoPoint) {
    SceneObject& popup = SceneObject::Create("Popup");
    popup.Transform().SetAnchoredPosition({0, 0});
    // Checked first at the screen centre, so that the later miss can come from the zero scale
    // alone.
    EXPECT_TRUE(popup.Transform().ContainsScreenPoint({360, 640}));
    popup.Transform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(popup.Transform().ContainsScreenPoint({360, 640}));
}

}  // namespace
}  // namespace engine
