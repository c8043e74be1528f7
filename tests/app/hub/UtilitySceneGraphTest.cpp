/*
 * Checks the scene graph helpers: component lookup, active flags, cloning, and clearing a list
 * with or without a pool. Each test builds a small tree in a fresh engine and compares object
 * addresses, so a reused object can be told from an equal copy. Destruction takes effect at the
 * end of a frame, which is why child counts are read after Frame().
 */
#include "app/UtilitySceneGraph.h"

#include <gtest/gtest.h>

#include "engine/ComponentTypes.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"

namespace {

class Marker : public engine::Component {};
class Other : public engine::Component {};

class UtilitySceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override { engine::ComponentTypes::Get().Register<Marker>("Marker"); }
    void Frame() { engine_.Step(1.0f / 60); }
    engine::Engine engine_;
};

TEST_F(UtilitySceneGraphTest, ComponentLookupsByNameOrOnTheTargetItself) {
    engine::SceneObject& root = engine::SceneObject::Create("Root");
    Marker& own = root.AddComponent<Marker>();
    engine::SceneObject& child = engine::SceneObject::Create("Child", &root);
    Marker& childMarker = child.AddComponent<Marker>();
    engine::SceneObject::Create("Bare", &root);

    EXPECT_EQ(Utility::Get<Marker>(root), &own);  // no name: no search
    EXPECT_EQ(Utility::Get<Marker>(childMarker), &childMarker);
    EXPECT_EQ(Utility::Get<Marker>(own, "Child"), &childMarker);  // a component searches from its object
    // "Bare" exists without a Marker and "Missing" does not exist at all; the caller gets null for
    // both and cannot tell them apart.
    EXPECT_EQ(Utility::Get<Marker>(root, "Bare"), nullptr);
    EXPECT_EQ(Utility::Get<Marker>(root, "Missing"), nullptr);
    // Without a component type the lookup returns the object itself, and the search includes the
    // object it starts from.
    EXPECT_EQ(Utility::Get(own, "Root"), &root);

    EXPECT_EQ(&Utility::GetOrAdd<Marker>(own), &own);
    Other& added = Utility::GetOrAdd<Other>(root);
    // The second call has to find the component the first one added, or a caller that repeats
    // itself would stack up duplicates.
    EXPECT_EQ(&Utility::GetOrAdd<Other>(root), &added);
}

TEST_F(UtilitySceneGraphTest, ActiveFlagIsTheObjectsOwnWhateverItsParents) {
    engine::SceneObject& root = engine::SceneObject::Create("Root");
    Marker& marker = engine::SceneObject::Create("Child", &root).AddComponent<Marker>();
    root.SetActive(false);
    // The flag stays true although the inactive parent hides the child, so this is no test of
    // whether something can be seen.
    EXPECT_TRUE(Utility::IsActive(marker));
    Utility::SetActive(marker, false);
    EXPECT_FALSE(Utility::IsActive(marker));
    EXPECT_FALSE(marker.Owner().ActiveSelf());
}

TEST_F(UtilitySceneGraphTest, CloneGoesUnderTheSameParentWithItsLocalPlacementAndTheAskedState) {
    engine::SceneObject& parent = engine::SceneObject::Create("Parent");
    parent.Transform().SetAnchoredPosition({100, 50});
    engine::SceneObject& cell = engine::SceneObject::Create("Cell", &parent);
    cell.Transform().SetAnchoredPosition({10, 20});
    engine::SceneObject::Create("Icon", &cell).AddComponent<Marker>();

    engine::SceneObject& copy = Utility::Clone(cell, false);
    EXPECT_EQ(copy.Parent(), &parent);
    // The copy goes in behind the original, which holds index 0.
    EXPECT_EQ(copy.SiblingIndex(), 1u);
    // The offset stays relative to the parent: had the world position been copied into it, the
    // parent's {100, 50} would have been added in.
    EXPECT_EQ(copy.Transform().AnchoredPosition(), (engine::Vec2{10, 20}));
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_NE(Utility::Get<Marker>(copy, "Icon"), nullptr);
    EXPECT_TRUE(Utility::Clone(cell, true).ActiveSelf());
}

TEST_F(UtilitySceneGraphTest, DestroyAllChildrenCanSpareInactiveOnes) {
    engine::SceneObject& list = engine::SceneObject::Create("List");
    engine::SceneObject::Create("Shown", &list);
    engine::SceneObject& templateRow = engine::SceneObject::Create("Template", &list);
    templateRow.SetActive(false);
    engine::SceneObject::Create("AlsoShown", &list);

    Utility::DestroyAllChildren(list, true);
    EXPECT_EQ(list.ChildCount(), 3u);  // gone at the end of the frame
    Frame();
    ASSERT_EQ(list.ChildCount(), 1u);
    EXPECT_EQ(&list.GetChild(0), &templateRow);

    // With the flag off the inactive template goes too.
    Utility::DestroyAllChildren(list, false);
    Frame();
    EXPECT_EQ(list.ChildCount(), 0u);
}

TEST_F(UtilitySceneGraphTest, PooledCopiesGoBackToThePoolAndComeBackInsteadOfNewOnes) {
    engine::SceneObject& list = engine::SceneObject::Create("List");
    engine::SceneObject& cell = engine::SceneObject::Create("Cell", &list);
    cell.AddComponent<Marker>();
    cell.SetActive(false);
    engine::SceneObject& first = Utility::PoolClone(cell, true);
    engine::SceneObject& second = Utility::PoolClone(cell, false);
    EXPECT_EQ(first.Parent(), &list);
    EXPECT_NE(first.GetComponent<Marker>(), nullptr);
    EXPECT_FALSE(second.ActiveSelf());
    // The handle turns false once its object is destroyed, so it can be asked later where a plain
    // reference would dangle.
    const engine::Handle<engine::SceneObject> stranger = &engine::SceneObject::Create("Stranger", &list);

    // Last to first: the stranger (no pool's) is destroyed, the active copy
    // returns, the inactive template and copy stay.
    Utility::PoolDestroyAllChildren(list, true);
    Frame();
    EXPECT_EQ(list.Children(), (std::vector<engine::SceneObject*>{&cell, &second}));
    EXPECT_FALSE(stranger);
    // The pool belongs to the template: asking for another copy of the same cell hands back the
    // very object that was returned.
    EXPECT_EQ(&Utility::PoolClone(cell, true), &first);  // reused, not copied again
}

TEST_F(UtilitySceneGraphTest, DestroyPoolWaitsItsTimeAndSparesWhatIsAlreadyGone) {
    engine::Scenes::Get().Register("Scene", [] {});
    engine::Scenes::Get().Load("Scene");
    Frame();
    engine::SceneObject& list = engine::SceneObject::Create("List");
    engine::SceneObject& cell = engine::SceneObject::Create("Cell", &list);
    engine::SceneObject& now = Utility::PoolClone(cell, true);
    engine::SceneObject& later = Utility::PoolClone(cell, true);
    engine::SceneObject& gone = Utility::PoolClone(cell, true);

    Utility::DestroyPool(now, 0);
    EXPECT_FALSE(now.ActiveSelf());  // at once
    Utility::DestroyPool(later, 0.1f);
    Utility::DestroyPool(gone, 0.1f);
    // Destroyed while its return is still pending; when the delay runs out there is nothing left
    // to put back, and that must do no harm.
    gone.Destroy();
    Frame();
    EXPECT_TRUE(later.ActiveSelf());
    // With the frame above this makes seven frames of 1/60 s, about 0.117 s, just past the 0.1 s
    // delay.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_FALSE(later.ActiveSelf());
    // A returned copy is moved out of the list as well as switched off, so only the template
    // remains as a child.
    EXPECT_NE(later.Parent(), &list);
    EXPECT_EQ(list.ChildCount(), 1u);
}

}  // namespace
