/*
 * Feeds hand-built SDL events to an SdlInput and checks what the engine's Input reports
 * afterwards. Small builders fill in an event, and the fixture's Feed and Ignore pass it to Handle
 * while checking whether it says the event was used. Results are read after Frame(), so several
 * events may pile up before one frame and must still count in order. Window coordinates grow
 * downwards and logical ones upwards, which is why a y of 200 on the 1280 high screen is expected
 * back as 1080.
 */
#include "engine/sdlinput/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "../EngineFixture.h"
#include "engine/Input.h"
#include "engine/Pointer.h"
#include "engine/SceneObject.h"

namespace engine::platform {
namespace {

// Window pixels, y downwards. A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL derived
// from a touch; the default 0 stands for a real mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels. The touch id
// only has to differ from SDL_MOUSE_TOUCHID, which marks touches derived from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event KeyDown(SDL_Keycode code, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

template <std::size_t Size>
void CopyText(char (&to)[Size], const char* text) {
    // At most Size - 1 bytes are written, so the end mark of a text that fills the array is the
    // zero already there. The target must therefore be zeroed first, as the events here are.
    std::strncpy(to, text, Size - 1);
}

// A tappable rectangle that counts its taps.
class Tappable : public Component, public PointerTarget, public PointerClickHandler {
public:
    void OnPointerClick(const PointerEvent&) override { ++taps; }
    int taps = 0;
};

// A scrollable rectangle that adds up the wheel's steps over it.
class Scrollable : public Component, public PointerTarget, public ScrollHandler {
public:
    void OnScroll(const PointerEvent& event) override { steps += event.scrollDelta.y; }
    float steps = 0;
};

SDL_Event Wheel(float steps, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = which;
    // Both fields are filled as SDL does: 1.5 steps give a preciseY of 1.5 but a y of 1. Expecting
    // 1.5 from the input thus proves that the precise field is the one read.
    event.wheel.preciseY = steps;
    event.wheel.y = static_cast<Sint32>(steps);
    event.wheel.direction = direction;
    return event;
}

// Holds an SdlInput with a logical size of 720 x 1280 and records each switch of text input that
// it asks for.
class SdlInputTest : public testing::EngineTest {
protected:
    SdlInputTest() : sdl_(SdlInputOptions{{720, 1280}, [this](bool on) { switched_.push_back(on); }}) {}

    void Feed(const SDL_Event& event) { EXPECT_TRUE(sdl_.Handle(event)) << "event " << event.type; }
    void Ignore(const SDL_Event& event) { EXPECT_FALSE(sdl_.Handle(event)) << "event " << event.type; }

    // Declared before sdl_, so that it exists before the callback can run and outlives the object
    // holding that callback.
    std::vector<bool> switched_;
    SdlInput sdl_;
    Input& input_ = Input::Get();
};

// The button events carry their own position, so the press at (0, 0) moves the pointer without a
// motion event. After the release the mouse still hovers at its last place; only leaving the
// window takes its position away.
TEST_F(SdlInputTest, TheLeftMouseButtonIsPointerZeroWithTheYAxisFlipped) {
    Feed(MouseMotion(100, 200));
    Frame();
    EXPECT_EQ(input_.Position(0), (Vec2{100, 1080}));  // hovering, not held
    EXPECT_FALSE(input_.IsHeld(0));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0));
    Frame();
    EXPECT_EQ(input_.PrimaryPointer(), 0);
    EXPECT_EQ(input_.Position(0), (Vec2{0, 1280}));  // the top-left corner
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 720, 1280));
    Frame();
    EXPECT_FALSE(input_.IsHeld(0));
    EXPECT_EQ(input_.Position(0), (Vec2{720, 0}));
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Feed(leave);
    Frame();
    EXPECT_FALSE(input_.Position(0));
}

TEST_F(SdlInputTest, OtherButtonsAndTheMouseSdlMakesUpFromTouchesAreNoPointer) {
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));  // held, for looking around
    Ignore(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_MIDDLE));
    Ignore(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Ignore(MouseMotion(10, 10, SDL_TOUCH_MOUSEID));
    // The mirror image of the touch-made mouse: a finger SDL made from the mouse would count the
    // same press twice.
    Ignore(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    Ignore(Finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f));  // never went down
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Ignore(quit);
    Frame();
    EXPECT_TRUE(input_.PointersDown().empty());
    EXPECT_FALSE(input_.Position(0));
    // Qualified because the builder function MouseButton above hides the engine's type of that
    // name.
    EXPECT_TRUE(input_.MouseButtonHeld(engine::MouseButton::Right));
}

// The list covers logical heights 0 to 640. Window y 1000 becomes 280, inside it, while window y
// 10 becomes 1270, above it.
TEST_F(SdlInputTest, TheWheelScrollsWhatLiesUnderTheMouseEitherWayRound) {
    engine_.SetScreenSize({720, 1280});
    SceneObject& list = SceneObject::Create("List");  // the lower half of the screen
    list.Transform().SetAnchors({0, 0}, {1, 0.5f});
    list.Transform().SetSizeDelta({0, 0});
    auto& scrollable = list.AddComponent<Scrollable>();
    Feed(MouseMotion(360, 1000));
    Feed(Wheel(1.5f));
    Frame();
    EXPECT_FLOAT_EQ(scrollable.steps, 1.5f);
    EXPECT_FLOAT_EQ(input_.WheelSteps(), 1.5f);
    // A flipped wheel has its sign turned back: 2 counts as -2, and 1.5 - 2 leaves -0.5.
    Feed(Wheel(2, SDL_MOUSEWHEEL_FLIPPED));
    Frame();
    EXPECT_FLOAT_EQ(scrollable.steps, -0.5f);
    Ignore(Wheel(3, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID));
    Feed(MouseMotion(10, 10));  // away from the list
    Feed(Wheel(4));
    Frame();
    EXPECT_FLOAT_EQ(scrollable.steps, -0.5f);
    // WheelSteps covers the latest frame only and counts steps even when nothing under the mouse
    // takes them.
    EXPECT_FLOAT_EQ(input_.WheelSteps(), 4);
}

// Fingers are numbered from 1, as 0 belongs to the mouse. A finger at (0.25, 0.75) lands at 0.25 *
// 720 = 180 and (1 - 0.75) * 1280 = 320.
TEST_F(SdlInputTest, FingersTakeTheLowestFreePointerAndAreScaledToTheLogicalSize) {
    Feed(Finger(SDL_FINGERDOWN, 501, 0.25f, 0.75f));
    Feed(Finger(SDL_FINGERDOWN, 502, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(input_.PointersDown(), (std::vector<int>{1, 2}));
    EXPECT_EQ(input_.Position(1), (Vec2{180, 320}));
    Feed(Finger(SDL_FINGERMOTION, 502, 1.0f, 0.0f));
    Feed(Finger(SDL_FINGERUP, 501, 0.25f, 0.75f));
    Feed(Finger(SDL_FINGERDOWN, 503, 0.0f, 1.0f));  // takes the number the lifted finger freed
    Frame();
    // The order is that of the presses, not of the numbers: finger 502 has been down longest, so
    // its pointer 2 comes first and is the primary one, although 503 got the lower number 1.
    EXPECT_EQ(input_.PointersDown(), (std::vector<int>{2, 1}));
    EXPECT_EQ(input_.PrimaryPointer(), 2);
    EXPECT_EQ(input_.Position(2), (Vec2{720, 1280}));
    EXPECT_EQ(input_.Position(1), (Vec2{0, 0}));
    Feed(Finger(SDL_FINGERUP, 502, 1.0f, 0.0f));
    Feed(Finger(SDL_FINGERUP, 503, 0.0f, 1.0f));
    Frame();
    EXPECT_TRUE(input_.PointersDown().empty());
    EXPECT_FALSE(input_.Position(1));  // a lifted finger is gone, not hovering
}

// The bar fills heights 0 to 120. The mouse at window y 1270 is 10 above the bottom and hits it;
// at y 10 it is at 1270 and misses. All three taps share one frame, so a press and its release
// must not cancel out.
TEST_F(SdlInputTest, ATapNearTheBottomOfTheWindowReachesWhatLiesAtTheBottomOfTheScreen) {
    engine_.SetScreenSize({720, 1280});
    SceneObject& bar = SceneObject::Create("Tab bar");
    bar.Transform().SetAnchors({0, 0}, {1, 0});
    bar.Transform().SetPivot({0.5f, 0});
    bar.Transform().SetSizeDelta({0, 120});
    Tappable& tabs = bar.AddComponent<Tappable>();
    Feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.95f));  // 64 logical pixels above the bottom edge
    Feed(Finger(SDL_FINGERUP, 1, 0.5f, 0.95f));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 360, 1270));
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 360, 1270));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 360, 10));  // the top of the window: nothing there
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 360, 10));
    Frame();
    EXPECT_EQ(tabs.taps, 2);
}

TEST_F(SdlInputTest, TheBackAndDoneKeysCountOncePerPressWhileDeletingRepeats) {
    struct Case {
        SDL_Keycode code;
        bool repeat;
        // Empty where Handle must turn the event down: a repeated Escape, or a key the input has
        // no use for here.
        std::optional<Key> key;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, false, Key::Escape}, {SDLK_AC_BACK, false, Key::Escape}, {SDLK_ESCAPE, true, std::nullopt},
        {SDLK_RETURN, false, Key::Return}, {SDLK_KP_ENTER, false, Key::Return}, {SDLK_BACKSPACE, true, Key::Backspace},
        {SDLK_a, false, Key::A},           {SDLK_z, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.code));
        EXPECT_EQ(sdl_.Handle(KeyDown(c.code, c.repeat)), c.key.has_value());
        Frame();
        if (c.key) {
            EXPECT_TRUE(input_.KeyDown(*c.key));
        }
    }
    // A held key stays held, repeats and all, until it comes up.
    EXPECT_TRUE(input_.KeyHeld(Key::A));
    // Presses and releases share the same part of the SDL event, so only the type needs changing.
    SDL_Event up = KeyDown(SDLK_a, false);
    up.type = SDL_KEYUP;
    EXPECT_TRUE(sdl_.Handle(up));
    Frame();
    EXPECT_FALSE(input_.KeyHeld(Key::A));
}

TEST_F(SdlInputTest, TextAndCompositionReachTheInputAndFocusSwitchesTextInput) {
    EXPECT_EQ(switched_, (std::vector<bool>{false}));  // off until a field has focus
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    CopyText(editing.edit.text, "\xE3\x85\x8E");
    Feed(editing);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // A reader that looks for the end mark would run past the array; the text must be cut at the
    // array's size.
    std::memset(text.text.text, 'x', sizeof text.text.text);  // full, without an end mark
    Feed(text);
    input_.ClaimTextInput();
    Frame();
    EXPECT_EQ(input_.TypedText(), std::string(sizeof text.text.text, 'x'));
    EXPECT_EQ(switched_, (std::vector<bool>{false, true}));
    Feed(editing);
    // A claim lasts for one frame and has to be renewed. This second claim in a row adds no entry
    // to switched_, as only changes are passed on; the next frame has no claim and switches text
    // input off.
    input_.ClaimTextInput();
    Frame();
    EXPECT_EQ(input_.Composition(), "\xE3\x85\x8E");
    Frame();
    EXPECT_EQ(switched_, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace engine::platform
