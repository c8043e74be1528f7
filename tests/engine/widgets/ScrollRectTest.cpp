#include <gtest/gtest.h>

#include "../EngineFixture.h"
#include "engine/Input.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ScrollRect.h"

namespace engine {
namespace {

// A 400 x 300 view in the middle of an 800 x 600 screen, over a content of
// 400 x 1000 hanging from its top edge.
class ScrollRectTest : public testing::EngineTest {
protected:
    ScrollRectTest() {
        engine_.SetScreenSize({800, 600});
        SceneObject& view = SceneObject::Create("View");
        view.Transform().SetSizeDelta({400, 300});
        view.AddComponent<Image>();
        SceneObject& content = SceneObject::Create("Content", &view);
        content.Transform().SetAnchors({0, 1}, {1, 1});
        content.Transform().SetPivot({0.5f, 1});
        content.Transform().SetSizeDelta({0, 1000});
        content_ = &content.Transform();
        scroll_ = &view.AddComponent<ScrollRect>();
        scroll_->content = content;
        scroll_->horizontal = false;
        scroll_->onValueChanged.Connect([this](Vec2) { ++changes_; });
    }

    float Y() const { return content_->AnchoredPosition().y; }

    RectTransform* content_;
    ScrollRect* scroll_;
    int changes_ = 0;
};

// The drag starts once the pointer has moved a little; from there the
// content follows it.
TEST_F(ScrollRectTest, ADragMovesTheContentAlongItsAxisOnly) {
    Input& input = Input::Get();
    input.PointerDown({400, 300});
    input.PointerMove({400, 320});
    input.PointerMove({430, 420});
    Frame();
    EXPECT_TRUE(scroll_->IsDragging());
    EXPECT_FLOAT_EQ(Y(), 100);
    EXPECT_FLOAT_EQ(content_->AnchoredPosition().x, 0);
    EXPECT_EQ(changes_, 1);
    EXPECT_NEAR(scroll_->NormalizedPosition().y, 1 - 100.0f / 700, 1e-5f);
}

TEST_F(ScrollRectTest, PulledPastItsTopItGivesWayLessAndSpringsBack) {
    Input& input = Input::Get();
    input.PointerDown({400, 300});
    input.PointerMove({400, 280});
    input.PointerMove({400, 80});
    Frame();
    EXPECT_LT(Y(), 0);
    EXPECT_GT(Y(), -200);
    input.PointerUp({400, 100});
    Frame(60);
    EXPECT_NEAR(Y(), 0, 0.5f);
}

TEST_F(ScrollRectTest, ReleasedInMotionItGlidesOnAndSlowsDown) {
    Input& input = Input::Get();
    input.PointerDown({400, 200});
    for (int step = 1; step <= 5; ++step) {
        input.PointerMove({400, 200 + 20.0f * step});
        Frame();
    }
    input.PointerUp({400, 300});
    Frame();
    const float released = Y();
    EXPECT_GT(scroll_->Velocity().y, 0);
    Frame(10);
    EXPECT_GT(Y(), released);
    const float speed = scroll_->Velocity().y;
    Frame(10);
    EXPECT_LT(scroll_->Velocity().y, speed);
}

TEST_F(ScrollRectTest, ClampedContentNeverLeavesItsBounds) {
    scroll_->movementType = ScrollRect::MovementType::Clamped;
    Input& input = Input::Get();
    input.PointerDown({400, 300});
    input.PointerMove({400, 100});
    Frame();
    EXPECT_FLOAT_EQ(Y(), 0);
}

TEST_F(ScrollRectTest, TheNormalisedPositionRunsFromTheBottomToTheTop) {
    scroll_->SetNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(Y(), 700);
    scroll_->SetNormalizedPosition({0, 1});
    EXPECT_FLOAT_EQ(Y(), 0);
    Frame();
    EXPECT_EQ(changes_, 0);  // back where it was by the end of the frame
    content_->SetAnchoredPosition({0, 350});
    Frame();
    EXPECT_EQ(changes_, 1);
    EXPECT_FLOAT_EQ(scroll_->NormalizedPosition().y, 0.5f);
}

// The desktop's wheel: down shows what lies below, by a fixed amount a step,
// only over the view (a row on the content counts), and never past an edge.
TEST_F(ScrollRectTest, TheWheelOverTheViewScrollsItWithinItsEdges) {
    SceneObject& row = SceneObject::Create("Row", &content_->Owner());
    row.Transform().SetSizeDelta({400, 100});
    row.Transform().SetAnchoredPosition({0, -150});
    row.AddComponent<Image>();
    Input& input = Input::Get();
    input.PointerMove({400, 300});
    input.ScrollWheel(-2);
    Frame();
    EXPECT_FLOAT_EQ(Y(), 2 * scroll_->scrollSensitivity);
    EXPECT_EQ(changes_, 1);
    input.ScrollWheel(3);
    Frame();
    EXPECT_FLOAT_EQ(Y(), 0);
    input.ScrollWheel(-50);
    Frame();
    EXPECT_FLOAT_EQ(Y(), 700);
    Frame(30);
    EXPECT_FLOAT_EQ(Y(), 700);  // nothing to spring back from, no glide
    input.PointerMove({50, 50});  // beside the view
    input.ScrollWheel(5);
    Frame();
    EXPECT_FLOAT_EQ(Y(), 700);
}

TEST_F(ScrollRectTest, ASidewaysViewTakesTheWheelsUpAndDown) {
    scroll_->horizontal = true;
    scroll_->vertical = false;
    content_->SetAnchors({0, 0}, {0, 1});
    content_->SetPivot({0, 0.5f});
    content_->SetSizeDelta({1000, 0});
    content_->SetAnchoredPosition({0, 0});
    Input::Get().PointerMove({400, 300});
    Input::Get().ScrollWheel(-1);
    Frame();
    EXPECT_FLOAT_EQ(content_->AnchoredPosition().x, 0);  // at its left edge already
    Input::Get().ScrollWheel(1);
    Frame();
    EXPECT_FLOAT_EQ(content_->AnchoredPosition().x, -scroll_->scrollSensitivity);
    EXPECT_FLOAT_EQ(Y(), 0);
}

TEST_F(ScrollRectTest, AShortContentStaysAtItsStart) {
    content_->SetSizeDelta({0, 100});
    content_->SetAnchoredPosition({0, 50});
    Frame(60);
    EXPECT_NEAR(Y(), 0, 0.5f);
}

}  // namespace
}  // namespace engine
