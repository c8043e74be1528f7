#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Math.h"

union SDL_Event;

namespace engine::platform {

struct SdlInputOptions {
    // The window's logical size, in which mouse events arrive and over
    // which finger events are normalised.
    Vec2 logicalSize{720, 1280};
    // Switches the platform's text input; SDL's own when not set.
    std::function<void(bool on)> switchTextInput;
};

// Turns SDL's input events into the engine's Input feed: the left mouse
// button and each finger become pointers, the back and done keys (and the
// fly camera's keys, held until released) become keys, the right button,
// motion and wheel of a desktop mouse are kept for development tools, and
// the keyboard's text and input-method composition reach the text field
// with focus. A cursor lock becomes SDL's relative mouse mode. It also switches SDL's text input on and off as
// a field gains and loses focus, so the on-screen keyboard shows only
// while someone types. Made after the engine, used on the main thread.
class SdlInput {
public:
    // The mouse is pointer 0; fingers take the lowest free number from 1.
    static constexpr int kMousePointer = 0;

    explicit SdlInput(SdlInputOptions options = {});
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Feeds one event; false for an event that is no input.
    bool Handle(const SDL_Event& event);

private:
    struct Finger {
        std::int64_t touch;
        std::int64_t finger;
        int pointer;
    };

    // SDL's y runs down from the top, the engine's up from the bottom.
    Vec2 FromLogical(float x, float y) const;
    Vec2 FromNormalised(float x, float y) const;
    bool HandleMouse(const SDL_Event& event);
    bool HandleWheel(const SDL_Event& event);
    bool HandleFinger(const SDL_Event& event);
    bool HandleKey(const SDL_Event& event);
    int PointerOf(std::int64_t touch, std::int64_t finger);
    // The pointer of a finger seen going down, or -1.
    int KnownPointer(std::int64_t touch, std::int64_t finger) const;
    void Forget(std::int64_t touch, std::int64_t finger);

    SdlInputOptions options_;
    std::vector<Finger> fingers_;
};

}  // namespace engine::platform
