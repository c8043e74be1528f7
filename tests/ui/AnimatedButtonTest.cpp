/*
 * Drives a real AnimatedButton through press, release and click, and checks what its listeners
 * recorded, how far it scaled and how it looks when disabled. Most tests call the pointer handlers
 * directly, while the drag, quick-tap and routed-tap tests feed engine input so that hit testing
 * and event order take part too. Listener calls end up as strings in one shared probe, in the
 * order they ran. Scaling and fading take time, so a test has to run frames before it reads the
 * result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/ActionTarget.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ScrollRect.h"
#include "ui/AnimatedButton.h"

namespace {

using ::testing::ElementsAre;

// Sits on the same object as the button, so the persistent listener can reach it by action name.
// Returning false for other names marks them as not handled here.
class Probe : public engine::Component, public engine::ActionTarget {
public:
    bool InvokeAction(std::string_view action) override {
        if (action != "Note") return false;
        notes.push_back("persistent");
        return true;
    }
    std::vector<std::string> notes;
};

class AnimatedButtonTest : public ui::testing::PopupTest {
protected:
    AnimatedButtonTest() {
        engine::SceneObject& object = engine::SceneObject::Create("Button");
        object.Transform().SetSizeDelta({200, 80});
        object.AddComponent<engine::Image>();
        probe_ = &object.AddComponent<Probe>();
        button_ = &object.AddComponent<AnimatedButton>();
        // The two listeners leave different words in the same list, so a test can tell which kind
        // ran and in which order. The persistent one is stored as a target and a name, the runtime
        // one as a callable.
        button_->onClick().AddPersistentListener(object, "Note");
        button_->onClick().AddListener([this] { probe_->notes.push_back("runtime"); });
    }
    static engine::PointerEvent At(float x, float y) {
        engine::PointerEvent event;
        event.position = {x, y};
        return event;
    }
    // Calls the handlers in the order down, up, click, with the click carrying the release
    // position. The distance between down and up therefore decides whether the click counts as a
    // press.
    void Tap(engine::PointerEvent down, engine::PointerEvent up) {
        button_->OnPointerDown(down);
        button_->OnPointerUp(up);
        button_->OnPointerClick(up);
    }
    float Scale() const { return button_->Transform().LocalScale().x; }

    // Both point at components created through the scene object; the fixture does not delete them.
    Probe* probe_;
    AnimatedButton* button_;
};

struct Release {
    engine::Vec2 up;
    bool presses;
};

class AnimatedButtonThresholdTest : public AnimatedButtonTest, public ::testing::WithParamInterface<Release> {};

TEST_P(AnimatedButtonThresholdTest, ATapMayMoveThirtyOnEachAxis) {
    Tap(At(100, 100), At(GetParam().up.x, GetParam().up.y));
    EXPECT_EQ(!probe_->notes.empty(), GetParam().presses);
}

// The limit is inclusive and applied to each axis separately: a move of 30 presses and 31 does
// not, in either direction. The last row moves 30 on both axes, about 42 in a straight line, and
// still presses, which a check on plain distance would reject.
INSTANTIATE_TEST_SUITE_P(Moves, AnimatedButtonThresholdTest,
                         ::testing::Values(Release{{130, 100}, true}, Release{{131, 100}, false},
                                           Release{{100, 70}, true}, Release{{100, 69}, false},
                                           Release{{70, 130}, true}));

TEST_F(AnimatedButtonTest, APressRunsTheEventThenPlaysTheClick) {
    Tap(At(10, 10), At(10, 10));
    EXPECT_THAT(probe_->notes, ElementsAre("persistent", "runtime"));
    EXPECT_THAT(host_.sounds, ElementsAre("click"));
}

TEST_F(AnimatedButtonTest, ItShrinksWhilePressedAndComesBackOnRelease) {
    button_->OnPointerDown(At(10, 10));
    // The shrink to 0.9 is finished after 0.15 seconds, and the way back takes no longer.
    Run(0.15f);
    EXPECT_FLOAT_EQ(Scale(), 0.9f);
    button_->OnPointerUp(At(10, 10));
    Run(0.15f);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(AnimatedButtonTest, NotInteractableItNeitherShrinksNorPressesButScalesBackAndLooksFaded) {
    button_->SetInteractable(false);
    Run(0.25f);
    EXPECT_FLOAT_EQ(button_->Owner().GetComponent<engine::CanvasGroup>()->Alpha(), 0.7f);
    // Starting from half size makes the return to 1 visible, since a button that never shrank
    // would already be at full size.
    button_->Transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    button_->OnPointerDown(At(500, 500));
    // A refused press leaves the recorded position untouched. The release at (10, 10) is within 30
    // of that (0, 0), so the movement limit cannot be what holds back the click; only the
    // interactable flag can.
    EXPECT_EQ(button_->prevPointerPos, (engine::Vec3{0, 0, 0}));
    button_->OnPointerUp(At(10, 10));
    button_->OnPointerClick(At(10, 10));
    Run(0.15f);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_TRUE(probe_->notes.empty());
    button_->SetInteractable(true);
    Run(0.25f);
    EXPECT_FLOAT_EQ(button_->Owner().GetComponent<engine::CanvasGroup>()->Alpha(), 1);
}

TEST_F(AnimatedButtonTest, AnimateTypeNoneRecordsThePressButNeverMovesThePivotOrScales) {
    button_->animateType = AnimatedButton::AnimateType::None;
    // An off-centre pivot that no animate type in these tests produces, so any write to it would
    // show.
    button_->Transform().SetPivot({0.2f, 0.8f});
    button_->OnPointerDown(At(40, 50));
    Run(0.15f);
    EXPECT_EQ(button_->prevPointerPos, (engine::Vec3{40, 50, 0}));
    EXPECT_EQ(button_->Transform().Pivot(), (engine::Vec2{0.2f, 0.8f}));
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(AnimatedButtonTest, SetPivotMovesThePivotButNotTheButton) {
    button_->animateType = AnimatedButton::AnimateType::Horizontal;
    // Rotation and scale make the position correction non-trivial. Taking the pivot from the
    // middle to the bottom edge is 40 units of the 80 height, 80 after scaling, which at 30
    // degrees becomes about 40 on x and 69 on y. Without that correction the corners would shift
    // by as much.
    button_->Transform().SetRotation(30);
    button_->Transform().SetLocalScale({2, 2, 1});
    const auto before = button_->Transform().WorldCorners();
    button_->SetPivot();
    EXPECT_EQ(button_->Transform().Pivot(), (engine::Vec2{0.5f, 0}));
    const auto after = button_->Transform().WorldCorners();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f);
    }
}

TEST_F(AnimatedButtonTest, WithoutTransitionNoScalingAndTheDisabledLookIsASpriteSwap) {
    button_->transition = false;
    button_->animateType = AnimatedButton::AnimateType::Vertical;
    button_->OnPointerDown(At(10, 10));
    Run(0.15f);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(button_->Transform().Pivot(), (engine::Vec2{0.5f, 0.5f}));
    auto& image = *button_->Owner().GetComponent<engine::Image>();
    image.sprite = {"Images/Current"};
    button_->SetInteractable(false);
    // With neither sprite assigned, disabling keeps the current image instead of blanking it.
    EXPECT_EQ(image.sprite, (engine::Sprite{"Images/Current"}));
    button_->normalSprite = {"Images/Normal"};
    button_->disabledSprite = {"Images/Disabled"};
    // The button is already disabled here, so the look has to be applied on every call and not
    // just when the flag changes.
    button_->SetInteractable(false);
    EXPECT_EQ(image.sprite, button_->disabledSprite);
    button_->SetInteractable(true);
    EXPECT_EQ(image.sprite, button_->normalSprite);
    // The fade works through a CanvasGroup, and without a transition none is added.
    EXPECT_EQ(button_->Owner().GetComponent<engine::CanvasGroup>(), nullptr);
}

TEST_F(AnimatedButtonTest, SetListenerLeavesOneRuntimeListenerAndMaySilenceTheTemplatesOnes) {
    button_->SetListener([this] { probe_->notes.push_back("first"); }, false);
    // Replaces "first" rather than adding to it, while false keeps the persistent listener.
    // Passing true further down silences that one as well.
    button_->SetListener([this] { probe_->notes.push_back("second"); }, false);
    button_->Press();
    EXPECT_THAT(probe_->notes, ElementsAre("persistent", "second"));
    probe_->notes.clear();
    button_->SetListener([this] { probe_->notes.push_back("only"); }, true);
    button_->Press();
    EXPECT_THAT(probe_->notes, ElementsAre("only"));
}

TEST_F(AnimatedButtonTest, ADragThatStartsOnAButtonScrollsTheListAndNeverPresses) {
    engine::SceneObject& view = engine::SceneObject::Create("List");
    view.Transform().SetSizeDelta({400, 600});
    view.AddComponent<engine::Image>();
    engine::SceneObject& content = engine::SceneObject::Create("Content", &view);
    content.Transform().SetSizeDelta({400, 2000});
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.content = content;
    scroll.horizontal = false;
    button_->Owner().SetParent(&content, false);
    button_->Transform().SetAnchoredPosition({0, 0});
    const engine::Vec2 centre = button_->Transform().Position().xy();

    engine::Input& input = engine::Input::Get();
    input.PointerDown(centre);
    input.PointerMove(centre + engine::Vec2{0, 15});
    // The first move of 15 only gets the drag going and is not scrolled, so the content travels
    // 115 - 15 = 100. Since the drag belongs to the list, the release over the button is not a
    // click.
    input.PointerMove(centre + engine::Vec2{0, 115});
    input.PointerUp(centre + engine::Vec2{0, 115});
    Frame();
    EXPECT_FLOAT_EQ(content.Transform().AnchoredPosition().y, 100);
    EXPECT_TRUE(probe_->notes.empty());
}

// A press and release fed in one frame start both scalings together; the
// tween slots are handed out newest-freed first, so without care the press
// would step after the release and win.
TEST_F(AnimatedButtonTest, AQuickTapLeavesItAtFullSizeWhateverOrderTheTweensStepIn) {
    engine::Tweens& tweens = engine::Tweens::Get();
    engine::Tween first = tweens.Virtual(0, 1, 1, [](float) {});
    engine::Tween second = tweens.Virtual(0, 1, 1, [](float) {});
    // Frees two slots in a known order, so the press and release tweens that follow reuse them in
    // reverse.
    first.Kill();
    second.Kill();
    engine::Input::Get().Click(button_->Transform().Position().xy());
    // Twice the length of one scaling, so both have ended whichever stepped last.
    Run(0.3f);
    EXPECT_FALSE(probe_->notes.empty());
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(AnimatedButtonTest, ItComesBackWhilePausedAndWhenHiddenMidPress) {
    engine::Time::SetTimeScale(0);
    Tap(At(10, 10), At(10, 10));
    Run(0.15f);
    EXPECT_FLOAT_EQ(Scale(), 1);
    engine::Time::SetTimeScale(1);

    button_->OnPointerDown(At(10, 10));
    Run(0.15f);
    ASSERT_FLOAT_EQ(Scale(), 0.9f);
    // Hiding the object stands in for the release, as no pointer-up is sent. The button must find
    // its own way back to full size.
    button_->Owner().SetActive(false);
    button_->Owner().SetActive(true);
    Run(0.15f);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(AnimatedButtonTest, ATapRoutedByTheEnginePressesIt) {
    engine::Input::Get().Click(button_->Transform().Position().xy());
    Frame();
    EXPECT_THAT(probe_->notes, ElementsAre("persistent", "runtime"));
}

}  // namespace
