/*
 * Checks labels, images, input fields, the selection and buttons, partly by direct calls and
 * partly through the engine's input. Direct calls such as Type, OnPointerClick or Invoke show
 * their result at once, while clicks, keys and typed text are handed to Input and take effect in
 * the next Frame. Field tests share one input field with a text and a placeholder label, and focus
 * is held in the global Selection. Button tests build their scene from a JSON template, so widget
 * types and the Counter must be registered before a template is used.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "../EngineFixture.h"
#include "engine/ComponentTypes.h"
#include "engine/Input.h"
#include "engine/Template.h"
#include "engine/widgets/ActionTarget.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Selection.h"
#include "engine/widgets/WidgetTypes.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

struct RunCase {
    const char* text;
    std::vector<Label::Run> runs;
};

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
// The tag's last two hex digits are the alpha: 80 is 128 of 255. A tag with six digits gives alpha
// 1.
const Color kHalfGreen{0, 1, 0, 128.0f / 255};

// EngineTest already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class LabelRunsTest : public testing::EngineTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(LabelRunsTest, ColourTagsColourTheirStretch) {
    Label& label = SceneObject::Create("Label").AddComponent<Label>();
    label.text = GetParam().text;
    EXPECT_EQ(label.Runs(), GetParam().runs);
}

// A close tag returns to the colour around it, not to white, which is why "z" is red again. A tag
// left open colours up to the end of the text, and text that is no valid tag stays in one run with
// its neighbours.
INSTANTIATE_TEST_SUITE_P(
    Tags, LabelRunsTest,
    ::testing::Values(RunCase{"plain", {{"plain", kWhite}}},
                      RunCase{"a<color=#FF0000>b</color>c", {{"a", kWhite}, {"b", kRed}, {"c", kWhite}}},
                      RunCase{"<color=#FF0000>x<color=#00FF0080>y</color>z</color>",
                              {{"x", kRed}, {"y", kHalfGreen}, {"z", kRed}}},
                      // Tags that do not parse show as written; a stray close tag too.
                      RunCase{"<color=red>x</color>", {{"<color=red>x</color>", kWhite}}},
                      RunCase{"1 < 2</color>", {{"1 < 2</color>", kWhite}}},
                      RunCase{"<color=#FF0000>open", {{"open", kRed}}}));

TEST(LabelTest, WithoutRichTextTagsAreText) {
    Engine engine;
    Label& label = SceneObject::Create("Label").AddComponent<Label>();
    label.text = "<color=#FF0000>b</color>";
    label.richText = false;
    EXPECT_EQ(label.ShownText(), "<color=#FF0000>b</color>");
    // ShownText follows the flag as it is at the call, so switching it needs no new text.
    label.richText = true;
    EXPECT_EQ(label.ShownText(), "b");
}

TEST(ImageTest, FillAmountStaysWithinZeroAndOne) {
    Engine engine;
    Image& image = SceneObject::Create("Image").AddComponent<Image>();
    image.SetFillAmount(1.5f);
    EXPECT_EQ(image.FillAmount(), 1.0f);
    image.SetFillAmount(-0.5f);
    EXPECT_EQ(image.FillAmount(), 0.0f);
}

class InputFieldTest : public testing::EngineTest {
protected:
    InputFieldTest() : object_(SceneObject::Create("Input")), field_(object_.AddComponent<InputField>()) {
        SceneObject& text = SceneObject::Create("Text", &object_);
        field_.textComponent = text.AddComponent<Label>();
        SceneObject& placeholder = SceneObject::Create("Placeholder", &object_);
        field_.placeholder = placeholder.AddComponent<Label>();
    }
    // Declared before field_ because members are initialised in this order and field_ is added to
    // object_.
    SceneObject& object_;
    InputField& field_;
};

TEST_F(InputFieldTest, TheCharacterLimitCountsCharactersNotBytes) {
    field_.SetCharacterLimit(3);
    field_.SetText("h\xC3\xA9llo");  // "héllo"
    // Three characters but four bytes, since the second one takes two. Cutting by bytes would lose
    // the "l".
    EXPECT_EQ(field_.Text(), "h\xC3\xA9l");
    field_.Type("x");
    EXPECT_EQ(field_.Text(), "h\xC3\xA9l");
    // A lower limit cuts the text already there, and 0 means no limit.
    field_.SetCharacterLimit(1);
    EXPECT_EQ(field_.Text(), "h");
    field_.SetCharacterLimit(0);
    field_.Type("ello");
    EXPECT_EQ(field_.Text(), "hello");
}

TEST_F(InputFieldTest, IntegerContentTakesDigitsAndALeadingMinusOnly) {
    field_.contentType = InputField::ContentType::IntegerNumber;
    field_.SetText("-12a-3 4");
    // The letter, the space and the second minus are dropped one by one and the rest is kept; a
    // bad character does not reject the whole text.
    EXPECT_EQ(field_.Text(), "-1234");
    field_.SetText("5");
    // The minus would come after the "5", so it is not leading and only the 6 is added.
    field_.Type("-6");
    EXPECT_EQ(field_.Text(), "56");
}

TEST_F(InputFieldTest, ShowsItsTextOrThePlaceholderAndReportsTheEndOfEditing) {
    std::vector<std::string> ended;
    field_.onEndEdit.Connect([&](const std::string& text) { ended.push_back(text); });
    EXPECT_TRUE(field_.placeholder->Owner().ActiveSelf());
    field_.Type("abc");
    EXPECT_EQ(field_.textComponent->text, "abc");
    EXPECT_FALSE(field_.placeholder->Owner().ActiveSelf());
    // The click selects the field's object, and EndEdit both reports the text and clears the
    // selection.
    field_.OnPointerClick({});
    EXPECT_EQ(Selection::Current(), &object_);
    field_.EndEdit();
    EXPECT_EQ(Selection::Current(), nullptr);
    EXPECT_THAT(ended, ElementsAre("abc"));
}

// The keyboard reaches a field through the engine's input, a frame at a time.
class TypingTest : public InputFieldTest {
protected:
    // Runs after the base constructor has built the field, and leaves each test with the field
    // focused and the keyboard on. The selection comes before the frames because the field claims
    // the keyboard while they run.
    void SetUp() override {
        engine_.SetScreenSize({800, 600});
        object_.AddComponent<Image>();  // catches taps over the whole screen
        object_.Transform().SetAnchors({0, 0}, {1, 1});
        field_.onEndEdit.Connect([&](const std::string& text) { ended_.push_back(text); });
        Selection::Select(&object_);
        Frame(2);  // the field claims the keyboard, which is on from the next frame
    }
    std::vector<std::string> ended_;
    Input& input_ = Input::Get();
};

TEST_F(TypingTest, AFocusedFieldTakesTextShowsTheCompositionAndDeletesWholeCharacters) {
    EXPECT_TRUE(input_.IsTextInputActive());
    input_.TypeText("a\xED\x95\x9C");  // "a한"
    // The composition is shown after the text but is not part of it: Text() leaves it out until it
    // is typed for good.
    input_.SetComposition("\xE3\x85\x8E");
    Frame();
    EXPECT_EQ(field_.Text(), "a\xED\x95\x9C");
    EXPECT_EQ(field_.textComponent->text, "a\xED\x95\x9C\xE3\x85\x8E");
    input_.TypeText("");  // the composition ends
    // One press removes the whole last character, all three bytes of it.
    input_.PressKey(Key::Backspace);
    Frame();
    EXPECT_EQ(field_.textComponent->text, "a");
    input_.PressKey(Key::Return);
    Frame();
    EXPECT_THAT(ended_, ElementsAre("a"));
    EXPECT_EQ(Selection::Current(), nullptr);
    // Return has ended the focus, so this text reaches no field.
    input_.TypeText("b");
    Frame(2);
    EXPECT_EQ(field_.Text(), "a");
    EXPECT_FALSE(input_.IsTextInputActive());
}

TEST_F(TypingTest, FocusEndsOnATapElsewhereOrWhenAnotherControlTakesIt) {
    // The field now covers the left half, x 0 to 400, so 700 misses it and 100 hits it.
    object_.Transform().SetAnchors({0, 0}, {0.5f, 1});
    input_.Click({700, 300});
    Frame();
    EXPECT_THAT(ended_, ElementsAre(""));
    input_.Click({100, 300});  // a tap on the field gives it focus again
    Frame();
    EXPECT_EQ(Selection::Current(), &object_);
    // The field learns that it lost the selection in the next frame and then reports its end,
    // which gives the second empty entry.
    Selection::Select(&SceneObject::Create("Other"));
    Frame();
    EXPECT_THAT(ended_, ElementsAre("", ""));
}

TEST_F(TypingTest, AFieldInAGroupThatTakesNoInputTakesNoFocus) {
    // SetUp has focused the field, so the selection is emptied first; otherwise the old focus
    // would hide what the tap does.
    Selection::Clear();
    Frame();
    object_.AddComponent<CanvasGroup>().interactable = false;
    input_.Click({400, 300});
    Frame();
    EXPECT_EQ(Selection::Current(), nullptr);
}

TEST(SelectionTest, TheSelectionIsClearedAndForgetsADestroyedObject) {
    Engine engine;
    SceneObject& field = SceneObject::Create("Field");
    Selection::Select(&field);
    EXPECT_EQ(Selection::Current(), &field);
    Selection::Clear();
    EXPECT_EQ(Selection::Current(), nullptr);
    Selection::Select(&field);
    field.Destroy();
    // The object is looked for only after a step, so that its destruction has been carried out and
    // Current() could be left pointing at it.
    engine.Step(1.0f / 60);
    EXPECT_EQ(Selection::Current(), nullptr);
}

// A template target: records the actions its buttons name.
class Counter : public Component, public ActionTarget {
public:
    // Returns whether the name was known; an unknown action leaves the count alone.
    bool InvokeAction(std::string_view action) override {
        if (action != "Count") return false;
        ++count;
        return true;
    }
    int count = 0;
};

class ButtonTest : public testing::EngineTest {
protected:
    void SetUp() override {
        RegisterWidgetTypes();
        ComponentTypes::Get().Register<Counter>("Counter");
        engine_.SetScreenSize({800, 600});
    }
};

// The popup fills the 800 x 600 screen and the button is 100 x 40 in its middle, x 350 to 450 and
// y 280 to 320, so a tap at (400, 300) hits it. The target "." leads to the popup's root, where
// the Counter sits, and not to the button. Targets and actions are paired by their place in the
// two lists.
constexpr const char* kButtonTemplate = R"({
  "name": "Popup", "components": [{"type": "Counter"}],
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "children": [{"name": "Button", "rect": {"anchoredPosition": [0, 0], "sizeDelta": [100, 40]},
                "components": [{"type": "Image"},
                               {"type": "Button", "fields": {"onClickTargets": ["."], "onClickActions": ["Count"]}}]}]
})";

TEST_F(ButtonTest, ATapRunsTheTemplateListenersThenTheRuntimeOnes) {
    auto popupTemplate = Template::Parse(kButtonTemplate, "Popup");
    ASSERT_TRUE(popupTemplate);
    SceneObject& popup = popupTemplate->Instantiate();
    Counter& counter = *popup.GetComponent<Counter>();
    Button& button = *popup.FindChild("Button")->GetComponent<Button>();
    std::vector<int> seen;
    // Records the count at the time of the call: 1 shows that the template's listener ran first,
    // where the other order would give 0.
    button.onClick.AddListener([&] { seen.push_back(counter.count); });

    Input::Get().Click({400, 300});
    Frame();
    EXPECT_EQ(counter.count, 1);
    EXPECT_THAT(seen, ElementsAre(1));

    // With the template's listener off the count stays 1, and with the first runtime listener
    // removed only -1 is added to seen.
    button.onClick.SetPersistentListenerEnabled(0, false);
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener([&] { seen.push_back(-1); });
    Input::Get().Click({400, 300});
    Frame();
    EXPECT_EQ(counter.count, 1);
    EXPECT_THAT(seen, ElementsAre(1, -1));
}

TEST_F(ButtonTest, AClonedButtonKeepsItsTemplateListenersOnTheCopy) {
    SceneObject& popup = Template::Parse(kButtonTemplate, "Popup")->Instantiate();
    SceneObject& copy = SceneObject::Clone(popup, nullptr);
    // The copy's "." leads to the copy's own root. If it still pointed at the original, the tap
    // count would go up there instead.
    copy.FindChild("Button")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(copy.GetComponent<Counter>()->count, 1);
    EXPECT_EQ(popup.GetComponent<Counter>()->count, 0);
}

TEST_F(ButtonTest, ATemplateWithMoreTargetsThanActionsKeepsThePairsAndSaysSo) {
    // Starts before the parse, so the error is caught whether parsing or instantiating logs it.
    LogCapture log;
    auto popupTemplate = Template::Parse(R"({
      "name": "Popup", "components": [{"type": "Counter"}],
      "children": [{"name": "Button", "components": [
        {"type": "Button", "fields": {"onClickTargets": [".", "."], "onClickActions": ["Count"]}}]}]
    })", "Popup");
    ASSERT_TRUE(popupTemplate);
    SceneObject& popup = popupTemplate->Instantiate();
    Button& button = *popup.FindChild("Button")->GetComponent<Button>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "2 targets for 1 actions"));
    // The first target is paired with "Count" and the second, which has no action, is dropped.
    EXPECT_EQ(button.onClick.PersistentListenerCount(), 1u);
    button.onClick.Invoke();
    EXPECT_EQ(popup.GetComponent<Counter>()->count, 1);
}

TEST_F(ButtonTest, NoClickWhileNotInteractableOrInAGroupThatTakesNoInput) {
    SceneObject& popup = Template::Parse(kButtonTemplate, "Popup")->Instantiate();
    Button& button = *popup.FindChild("Button")->GetComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.interactable = false;
    // The handler is called directly, so it is the button itself that must refuse, not the search
    // for what lies under the pointer.
    button.OnPointerClick({});
    button.interactable = true;
    // The group sits on the popup, the button's parent, and still governs the button.
    CanvasGroup& group = popup.AddComponent<CanvasGroup>();
    group.interactable = false;
    button.OnPointerClick({});
    EXPECT_EQ(clicks, 0);
    group.interactable = true;
    button.OnPointerClick({});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TheColourTintShowsEachStateOnTheGraphicsOwnColourAndLeavesItWhenOff) {
    SceneObject& popup = Template::Parse(kButtonTemplate, "Popup")->Instantiate();
    Button& button = *popup.FindChild("Button")->GetComponent<Button>();
    Image& image = *popup.FindChild("Button")->GetComponent<Image>();
    image.color = {0.5f, 1, 1, 1};
    Frame();
    EXPECT_EQ(image.color, (Color{0.5f, 1, 1, 1})) << "a button without a transition leaves its graphic alone";

    // With no fade a new state's colour is reached in the one frame that each step runs.
    button.colors.fadeDuration = 0;
    button.colors.highlightedColor = {0.8f, 0.8f, 0.8f, 1};
    button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button.colors.disabledColor = {1, 1, 1, 0.5f};
    button.SetTransition(Button::Transition::ColorTint);
    struct Step {
        const char* name;
        std::function<void()> act;
        Button::State state;
        Color color;
    };
    // Each expected colour is the graphic's own (0.5, 1, 1, 1) times the state's tint, channel by
    // channel: highlighted red is 0.5 * 0.8 = 0.4, pressed red 0.5 * 0.5 = 0.25. The steps build
    // on each other, so their order matters.
    const std::vector<Step> steps{
        {"normal", [] {}, Button::State::Normal, {0.5f, 1, 1, 1}},
        {"a pointer over it", [] { Input::Get().PointerMove({400, 300}); }, Button::State::Highlighted, {0.4f, 0.8f, 0.8f, 1}},
        {"pressed on it", [] { Input::Get().PointerDown({400, 300}); }, Button::State::Pressed, {0.25f, 0.5f, 0.5f, 1}},
        {"let go", [] { Input::Get().PointerUp({400, 300}); }, Button::State::Highlighted, {0.4f, 0.8f, 0.8f, 1}},
        {"gone", [] { Input::Get().PointerGone(); }, Button::State::Normal, {0.5f, 1, 1, 1}},
        {"held outside and dragged in", [this] {
             // The press starts off the button, so dragging onto it only highlights it; pressed
             // needs a press that began on the button.
             Input::Get().PointerDown({10, 10});
             Frame();
             Input::Get().PointerMove({400, 300});
         }, Button::State::Highlighted, {0.4f, 0.8f, 0.8f, 1}},
        {"not interactable", [&button] {
             // Ends the press held since the step before, so that the pointer has no part in the
             // disabled state.
             Input::Get().PointerUp({400, 300});
             Input::Get().PointerGone();
             button.interactable = false;
         }, Button::State::Disabled, {0.5f, 1, 1, 0.5f}},
    };
    for (const Step& step : steps) {
        step.act();
        Frame();
        EXPECT_EQ(button.CurrentState(), step.state) << step.name;
        EXPECT_EQ(image.color, step.color) << step.name;
    }
    // Only red differs from what the button last wrote, so only red is taken over. The alpha of
    // 0.5 is still the disabled tint and must not become the graphic's own, which the last check
    // shows by getting 1 back.
    image.color.r = 1;  // another writer's channel becomes the graphic's own
    Frame();
    EXPECT_EQ(image.color, (Color{1, 1, 1, 0.5f}));
    button.SetTransition(Button::Transition::None);
    EXPECT_EQ(image.color, (Color{1, 1, 1, 1})) << "off again, the graphic has its own colour back";
}

TEST_F(ButtonTest, AGroupThatBlocksNoTouchesLetsThemThrough) {
    SceneObject& below = Template::Parse(kButtonTemplate, "Popup")->Instantiate();
    SceneObject& above = Template::Parse(kButtonTemplate, "Popup")->Instantiate();
    // Both buttons lie at the same place, so without this the one on top would take the tap.
    above.AddComponent<CanvasGroup>().blocksRaycasts = false;
    Input::Get().Click({400, 300});
    Frame();
    EXPECT_EQ(below.GetComponent<Counter>()->count, 1);
    EXPECT_EQ(above.GetComponent<Counter>()->count, 0);
}

TEST_F(ButtonTest, MasksClipTapsAndMasksInsideMasksIntersect) {
    // Two overlapping masks, the inner one shifted right: only their common
    // part, x 350..450, passes a tap to the button, which fills the screen.
    SceneObject& outer = SceneObject::Create("Outer");
    // Centred at 400 - 100 = 300, the outer mask spans x 150 to 450. The inner one is placed from
    // the outer's centre, 300 + 200 = 500, and spans 350 to 650.
    outer.Transform().SetSizeDelta({300, 600});
    outer.Transform().SetAnchoredPosition({-100, 0});
    outer.AddComponent<RectMask>();
    SceneObject& inner = SceneObject::Create("Inner", &outer);
    inner.Transform().SetSizeDelta({300, 600});
    inner.Transform().SetAnchoredPosition({200, 0});
    inner.AddComponent<RectMask>();
    SceneObject& popup = Template::Parse(kButtonTemplate, "Popup")->Instantiate(&inner);
    Button& button = *popup.FindChild("Button")->GetComponent<Button>();
    button.Transform().SetAnchors({0, 0}, {1, 1});
    button.Transform().SetSizeDelta({0, 0});
    popup.Transform().SetSizeDelta({2000, 2000});
    // The clicks at 200 and 340 are inside the outer mask only, 460 and 600 inside the inner one
    // only. Just 360 and 440 are in both, which makes the 2; all six are handled in one frame.
    for (const float x : {200.0f, 340.0f, 360.0f, 440.0f, 460.0f, 600.0f}) Input::Get().Click({x, 300});
    Frame();
    EXPECT_EQ(popup.GetComponent<Counter>()->count, 2);
}

}  // namespace
}  // namespace engine
