/*
 * Drives sliders and toggles through both their setters and simulated clicks, and checks their
 * values and the changes they report. Each fixture builds its widgets on an 800 x 600 screen, so
 * the click positions follow from the layout set up there. A click only takes effect in the
 * Frame() after it, while setters act at once.
 */
#include <gtest/gtest.h>

#include "../EngineFixture.h"
#include "engine/Input.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

namespace engine {
namespace {

// A 200 x 20 slider in the middle of an 800 x 600 screen, its fill in a
// fill area as wide as the slider.
class SliderTest : public testing::EngineTest {
protected:
    // The members' initialisers have already made the object and its slider when this body runs.
    // Centred on the screen, the slider spans x from 300 to 500.
    SliderTest() {
        engine_.SetScreenSize({800, 600});
        object_.Transform().SetSizeDelta({200, 20});
        object_.AddComponent<Image>();
        SceneObject& area = SceneObject::Create("Fill Area", &object_);
        area.Transform().SetAnchors({0, 0}, {1, 1});
        area.Transform().SetSizeDelta({0, 0});
        slider_.fillRect = &SceneObject::Create("Fill", &area);
        slider_.onValueChanged.Connect([this](float value) { changes_.push_back(value); });
    }
    // Must stay above slider_, whose initialiser adds a component to it.
    SceneObject& object_ = SceneObject::Create("Slider");
    Slider& slider_ = object_.AddComponent<Slider>();
    std::vector<float> changes_;
};

// Values are clamped to the range and rounded before they are compared with the old one, so a set
// that ends on the same number reports nothing.
TEST_F(SliderTest, TheValueStaysInItsRangeRoundsToWholeNumbersAndReportsOnlyChanges) {
    slider_.SetMaxValue(10);
    slider_.SetWholeNumbers(true);
    struct Case {
        float set;
        float value;
    };
    for (const Case c : {Case{3.4f, 3}, Case{3.6f, 4}, Case{12, 10}, Case{-1, 0}, Case{0.2f, 0}}) {
        slider_.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider_.Value(), c.value) << c.set;
    }
    EXPECT_EQ(changes_, (std::vector<float>{3, 4, 10, 0}));  // 0.2 rounds to the 0 it was

    slider_.SetValue(8);
    slider_.SetMaxValue(5);  // the value follows the range
    EXPECT_FLOAT_EQ(slider_.Value(), 5);
    EXPECT_FLOAT_EQ(slider_.NormalizedValue(), 1);
    // The silent set still moves the fill, to 2 / 5 = 0.4 of the width, but the last reported
    // value stays the 5 from the shrunken range.
    slider_.SetValueWithoutNotify(2);
    EXPECT_EQ(changes_.back(), 5);
    EXPECT_FLOAT_EQ(slider_.fillRect->Transform().AnchorMax().x, 0.4f);
}

TEST_F(SliderTest, APressOrADragMovesTheValueUnlessItTakesNoInput) {
    slider_.SetMaxValue(10);
    slider_.SetWholeNumbers(true);
    // (450 - 300) / 200 = 0.75 of a range of 10.
    Input::Get().Click({450, 300});  // three quarters along
    Frame();
    EXPECT_FLOAT_EQ(slider_.Value(), 8);  // 7.5 rounds up

    object_.AddComponent<CanvasGroup>().interactable = false;
    // Near the left end, so a slider that still took input would drop far below 8.
    Input::Get().Click({310, 300});
    Frame();
    EXPECT_FLOAT_EQ(slider_.Value(), 8);
}

// Whole numbers stay off here: with rounding, the way from 0 to 1 could report only one change.
TEST_F(SliderTest, AValueTweenReportsEveryStep) {
    Frame();
    TweenValue(slider_, 1, 0.5f).SetEase(Ease::Linear);
    Frame(30);
    EXPECT_FLOAT_EQ(slider_.Value(), 1);
    EXPECT_GT(changes_.size(), 20u);
}

// Three grouped toggles in a row, centred at x 100, 300 and 500 and at y 300, each with a
// checkmark as its graphic.
class ToggleTest : public testing::EngineTest {
protected:
    ToggleTest() {
        engine_.SetScreenSize({800, 600});
        for (int i = 0; i < 3; ++i) {
            SceneObject& object = SceneObject::Create("Toggle " + std::to_string(i), &list_);
            object.Transform().SetPosition({100.0f + 200 * static_cast<float>(i), 300, 0});
            object.AddComponent<Image>();
            Toggle& toggle = object.AddComponent<Toggle>();
            toggle.graphic = &SceneObject::Create("Checkmark", &object);
            toggle.SetGroup(&group_);
            toggles_.push_back(&toggle);
        }
    }
    std::vector<bool> States() const {
        std::vector<bool> states;
        for (const Toggle* toggle : toggles_) states.push_back(toggle->IsOn());
        return states;
    }
    // Uses the same spacing as the constructor; change both together. The frame delivers the
    // click.
    void Tap(int index) {
        Input::Get().Click({100.0f + 200 * static_cast<float>(index), 300});
        Frame();
    }
    SceneObject& list_ = SceneObject::Create("List");
    ToggleGroup& group_ = list_.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles_;
};

// Turning one toggle on turns the others off, and a tap on the one that is on does nothing. With
// allowSwitchOff that tap turns it off and may leave none on.
TEST_F(ToggleTest, AGroupKeepsExactlyOneOnUnlessItMaySwitchOff) {
    Frame();
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));  // one is on from the start
    Tap(2);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(toggles_[2]->graphic->ActiveSelf());
    EXPECT_FALSE(toggles_[0]->graphic->ActiveSelf());
    Tap(2);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));  // stays on

    toggles_[1]->SetIsOn(true);  // from code as from a tap
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));

    group_.allowSwitchOff = true;
    Tap(1);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(group_.AnyTogglesOn());
}

TEST_F(ToggleTest, OutOfItsGroupAToggleFlipsOnItsOwnAndReportsEachChange) {
    std::vector<bool> changes;
    toggles_[0]->onValueChanged.Connect([&](bool on) { changes.push_back(on); });
    // Left before the first frame, so the group never turns this toggle on and the first tap
    // reports true. As the listener is already connected, leaving must not report anything either.
    toggles_[0]->SetGroup(nullptr);
    Frame();
    Tap(0);
    Tap(0);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggles_[1]->IsOn());  // the group turned its first member on
}

}  // namespace
}  // namespace engine
