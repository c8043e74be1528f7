/*
 * Translates SDL events into calls on the engine's Input. Handle sorts events by type and passes
 * mouse, wheel, finger and key-down events to helpers, which flip positions to the engine's upward
 * y. The finger table ties SDL's touch and finger ids to a small pointer number from the moment a
 * finger goes down until it lifts. Control also runs the other way: the constructor hangs
 * listeners on Input that switch text input and relative mouse mode, and the destructor takes them
 * off.
 */
#include "engine/sdlinput/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Input.h"

namespace engine::platform {

namespace {

// Goes by keycode, not by physical position, so W is wherever the keyboard layout puts it. Several
// SDL keys may fold into one engine key, and a key without a match gives no value, which the
// callers report as no input.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        // Android's back button, treated just like Escape.
        case SDLK_AC_BACK: return kBackKey;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_q: return Key::Q;
        case SDLK_e: return Key::E;
        case SDLK_r: return Key::R;
        case SDLK_f: return Key::F;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        default: return std::nullopt;
    }
}

// A held key repeats; only deleting should, never the back key (one press,
// one popup closed).
bool Repeats(Key key) { return key == Key::Backspace; }

// SDL's event texts are fixed arrays; a text that fills one has no end mark.
template <std::size_t Size>
std::string_view TextOf(const char (&text)[Size]) {
    // The view points into the event itself and is good only while the event lives. A 32-byte
    // array holding "hi" gives length 2, and one without a zero byte gives 32.
    return {text, strnlen(text, Size)};
}

void SwitchSdlTextInput(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace

SdlInput::SdlInput(SdlInputOptions options) : options_(std::move(options)) {
    // Must be filled before the first call below, since calling an empty std::function throws.
    if (!options_.switchTextInput) options_.switchTextInput = SwitchSdlTextInput;
    // SDL starts with text input on where there is a hardware keyboard; no
    // field has focus yet.
    options_.switchTextInput(false);
    // The listener holds this object's address, so it must be taken off before the object dies.
    Input::Get().SetTextInputListener([this](bool on) { options_.switchTextInput(on); });
    Input::Get().SetCursorListener([](bool locked) { SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE); });
}

SdlInput::~SdlInput() {
    // Input is touched only while an engine exists, so this object may also be destroyed after the
    // engine.
    if (!Engine::Exists()) return;
    Input::Get().SetTextInputListener({});
    Input::Get().SetCursorListener({});
}

bool SdlInput::Handle(const SDL_Event& event) {
    Input& input = Input::Get();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: return HandleMouse(event);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return HandleFinger(event);
        case SDL_KEYDOWN: return HandleKey(event);
        case SDL_KEYUP: {
            // Unlike a press, a release needs no repeat check; it only has to map to the same
            // engine key as the press did.
            const std::optional<Key> key = KeyOf(event.key.keysym.sym);
            if (!key) return false;
            input.ReleaseKey(*key);
            return true;
        }
        case SDL_MOUSEWHEEL: return HandleWheel(event);
        case SDL_TEXTINPUT: input.TypeText(TextOf(event.text.text)); return true;
        case SDL_TEXTEDITING: input.SetComposition(TextOf(event.edit.text)); return true;
        case SDL_WINDOWEVENT:
            // Only the mouse leaving the window counts as input, and it withdraws the mouse
            // pointer. Other window events return false, so the caller can tell they were not
            // used.
            if (event.window.event != SDL_WINDOWEVENT_LEAVE) return false;
            input.PointerGone(kMousePointer);
            return true;
        default: return false;
    }
}

// With a logical height of 1280, a point 100 below the top becomes 1180 above the bottom; x stays
// as it is.
Vec2 SdlInput::FromLogical(float x, float y) const { return {x, options_.logicalSize.y - y}; }

// SDL gives finger positions as fractions of the window. On 720 by 1280, (0.5, 0.25) scales to
// (360, 320) and then flips to (360, 960).
Vec2 SdlInput::FromNormalised(float x, float y) const {
    return FromLogical(x * options_.logicalSize.x, y * options_.logicalSize.y);
}

// The wheel scrolls what lies under the mouse, where its last motion put it.
bool SdlInput::HandleWheel(const SDL_Event& event) {
    const SDL_MouseWheelEvent& wheel = event.wheel;
    // A wheel event that comes from a touch is dropped, as the finger events already report that
    // gesture.
    if (wheel.which == SDL_TOUCH_MOUSEID) return false;
    Input& input = Input::Get();
    // A "natural" scrolling setting reports the turn the other way round.
    const float steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.preciseY : wheel.preciseY;
    // The steps may be fractions, because preciseY is read and not the whole-number y.
    input.ScrollWheel(steps);
    return true;
}

bool SdlInput::HandleMouse(const SDL_Event& event) {
    Input& input = Input::Get();
    // SDL also reports each touch as a mouse; the finger events carry it.
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
        // SDL's y runs down; the engine's up.
        input.MoveMouse({static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel)});
        input.PointerMove(FromLogical(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), kMousePointer);
        return true;
    }
    const SDL_MouseButtonEvent& button = event.button;
    if (button.which == SDL_TOUCH_MOUSEID) return false;
    // The right button sets button state only; it never becomes a pointer press.
    if (button.button == SDL_BUTTON_RIGHT) {
        input.SetMouseButton(MouseButton::Right, event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    if (button.button != SDL_BUTTON_LEFT) return false;
    const Vec2 position = FromLogical(static_cast<float>(button.x), static_cast<float>(button.y));
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        input.PointerDown(position, kMousePointer);
    } else {
        input.PointerUp(position, kMousePointer);
    }
    return true;
}

bool SdlInput::HandleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& touch = event.tfinger;
    // Touches SDL makes up from the mouse; the mouse events carry it.
    if (touch.touchId == SDL_MOUSE_TOUCHID) return false;
    Input& input = Input::Get();
    const Vec2 position = FromNormalised(touch.x, touch.y);
    switch (event.type) {
        // PointerOf registers a new finger here; motion and lift only look it up.
        case SDL_FINGERDOWN: input.PointerDown(position, PointerOf(touch.touchId, touch.fingerId)); break;
        case SDL_FINGERMOTION: {
            // A motion whose finger was not seen going down has no pointer number and is dropped.
            const int pointer = KnownPointer(touch.touchId, touch.fingerId);
            if (pointer < 0) return false;
            input.PointerMove(position, pointer);
            break;
        }
        // Only SDL_FINGERUP gets here, as Handle passes on no other finger event.
        default: {
            const int pointer = KnownPointer(touch.touchId, touch.fingerId);
            if (pointer < 0) return false;
            input.PointerUp(position, pointer);
            input.PointerGone(pointer);  // a lifted finger hovers over nothing
            // Comes last, so the number stays taken until Input has had both calls; after this the
            // next finger may get it.
            Forget(touch.touchId, touch.fingerId);
            break;
        }
    }
    return true;
}

bool SdlInput::HandleKey(const SDL_Event& event) {
    const std::optional<Key> key = KeyOf(event.key.keysym.sym);
    // A repeat that is held back returns false, just like a key the engine does not know.
    if (!key || (event.key.repeat && !Repeats(*key))) return false;
    Input::Get().PressKey(*key);
    return true;
}

int SdlInput::KnownPointer(std::int64_t touch, std::int64_t finger) const {
    // Both ids must match, since a finger id alone need not be unique across touch devices.
    const auto found = std::find_if(fingers_.begin(), fingers_.end(),
                                    [&](const Finger& f) { return f.touch == touch && f.finger == finger; });
    return found == fingers_.end() ? -1 : found->pointer;
}

int SdlInput::PointerOf(std::int64_t touch, std::int64_t finger) {
    // A second down for a listed finger keeps its number, so the table holds no finger twice.
    if (const int known = KnownPointer(touch, finger); known >= 0) return known;
    // Starts just above the mouse's number and takes the first gap. With fingers on 1 and 3, 1 is
    // taken and 2 is free, so the new finger gets 2.
    int pointer = kMousePointer + 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.pointer == pointer; })) ++pointer;
    fingers_.push_back({touch, finger, pointer});
    return pointer;
}

void SdlInput::Forget(std::int64_t touch, std::int64_t finger) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.touch == touch && f.finger == finger; });
}

}  // namespace engine::platform
