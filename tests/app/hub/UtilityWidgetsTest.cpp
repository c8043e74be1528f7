/*
 * Checks two widget helpers: SetOnClick, which replaces a button's runtime handler, and
 * DOMoveCell, which flies a copy of a cell to a target while the original stays put. The flights
 * are driven by Frames() in steps of 0.1 s, so the number of frames decides how far a flight has
 * come.
 */
#include "app/UtilityWidgets.h"

#include <gtest/gtest.h>

#include "app/UtilitySceneGraph.h"
#include "engine/Engine.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/WidgetTypes.h"

namespace {

class UtilityWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::RegisterWidgetTypes(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine_.Step(0.1f);
    }
    engine::Engine engine_;
};

TEST_F(UtilityWidgetsTest, SetOnClickLeavesOnlyTheLastRuntimeHandler) {
    engine::Button& button = engine::SceneObject::Create("Button").AddComponent<engine::Button>();
    std::vector<int> calls;
    Utility::SetOnClick(button, [&] { calls.push_back(1); });
    Utility::SetOnClick(button, [&] { calls.push_back(2); });
    // Replacing instead of adding keeps a button from firing once for every time its screen was
    // set up.
    EXPECT_EQ(button.onClick.RuntimeListenerCount(), 1u);
    button.onClick.Invoke();
    EXPECT_EQ(calls, std::vector<int>{2});

    AnimatedButton& animated = engine::SceneObject::Create("Animated").AddComponent<AnimatedButton>();
    Utility::SetOnClick(animated, [&] { calls.push_back(3); });
    Utility::SetOnClick(animated, [&] { calls.push_back(4); });
    EXPECT_EQ(animated.onClick().RuntimeListenerCount(), 1u);
    animated.InvokeOnClickAction();
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));
}

TEST_F(UtilityWidgetsTest, AFlyingCellKeepsItsPlaceTakesNoTouchesArrivesAndIsGoneBeforeTheCompletion) {
    engine::SceneObject& board = engine::SceneObject::Create("Board");
    engine::SceneObject& cell = engine::SceneObject::Create("Cell", &board);
    cell.Transform().SetPosition({50, 60, 0});
    cell.AddComponent<engine::CanvasGroup>();
    engine::SceneObject& target = engine::SceneObject::Create("Target");
    target.Transform().SetPosition({300, 400, 0});

    bool copyGoneAtCompletion = false;
    // The completion captures this handle by reference, because the copy is known only after
    // DOMoveCell returns. It counts as gone if the handle is empty or the object is already marked
    // destroyed.
    engine::Handle<engine::SceneObject> flying;
    engine::SceneObject* copy = Utility::DOMoveCell(
        &cell, &target, 0.5f, [&] { copyGoneAtCompletion = !flying || flying->IsDestroyed(); }, nullptr, false);
    ASSERT_NE(copy, nullptr);
    flying = copy;
    EXPECT_EQ(copy->Parent(), &target);
    // The copy hangs under the target at {300, 400} yet starts at the cell's world position, so
    // its local offset was worked out anew.
    EXPECT_NEAR(copy->Transform().Position().x, 50, 1e-3);
    EXPECT_NEAR(copy->Transform().Position().y, 60, 1e-3);
    auto* group = copy->GetComponent<engine::CanvasGroup>();
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);

    // 0.3 s of the 0.5 s flight: the copy is still there, fading and shrinking.
    Frames(3);
    ASSERT_TRUE(flying);
    EXPECT_LT(group->Alpha(), 1);
    EXPECT_LT(copy->Transform().LocalScale().x, 1);
    // Eight frames make 0.8 s, well past the end of the flight.
    Frames(5);
    EXPECT_TRUE(copyGoneAtCompletion);
    EXPECT_FALSE(flying);
    EXPECT_EQ(cell.Parent(), &board);  // the original stays
}

TEST_F(UtilityWidgetsTest, AReversedFlightGrowsFromNothingUnderTheGivenParent) {
    engine::SceneObject& cell = engine::SceneObject::Create("Cell");
    engine::SceneObject& target = engine::SceneObject::Create("Target");
    engine::SceneObject& layer = engine::SceneObject::Create("Effects");
    engine::SceneObject* copy = Utility::DOMoveCell(&cell, &target, 1.0f, {}, &layer, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &layer);
    EXPECT_FLOAT_EQ(copy->GetComponent<engine::CanvasGroup>()->Alpha(), 0);  // a group is added when missing
    // The reverse of the flight above, which starts at full alpha and shrinks on its way.
    EXPECT_FLOAT_EQ(copy->Transform().LocalScale().x, 0);
    Frames(2);
    EXPECT_GT(copy->Transform().LocalScale().x, 0);

    // Without a cell or a target there is no flight, and null tells the caller so.
    EXPECT_EQ(Utility::DOMoveCell(nullptr, &target, 1, {}, nullptr, false), nullptr);
    EXPECT_EQ(Utility::DOMoveCell(&cell, nullptr, 1, {}, nullptr, false), nullptr);
}

}  // namespace
