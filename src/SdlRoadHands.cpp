/*
 * Turns scripted pointer, key and text input into SDL events stamped with the window's id, so that
 * they wait on the SDL queue until the program polls them. Screen points are first converted to
 * window coordinates. Press, drag and release arrive as separate calls, and their order makes the
 * gesture. Screenshots bypass the queue and are taken from the engine directly.
 */
#include "SdlRoadHands.h"

#include <SDL.h>

#include <cstring>

#include "engine/Log.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/Window.h"

namespace {

// SDL_PushEvent returns 0 when an event filter drops the event, which is not logged; only a
// negative result is an error.
void Push(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) engine::Log::Error(std::string("road: Failed to push an event: ") + SDL_GetError());
}

// Every key other than kBackKey becomes Return.
SDL_Keycode KeycodeOf(engine::Key key) { return key == engine::kBackKey ? SDLK_ESCAPE : SDLK_RETURN; }

}  // namespace

void SdlRoadHands::Pointer(engine::Vec2 screenPoint, bool down) {
    const engine::Vec2 at = window_.ScreenToWindow(screenPoint);
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    SDL_Event motion{};
    // The motion goes first so that the pointer is already at the point when the button changes.
    // Its state is the one before the change: nothing held before a press, the left button still
    // held before a release.
    motion.motion = {.type = SDL_MOUSEMOTION, .timestamp = SDL_GetTicks(), .windowID = window_.Id(), .which = 0,
                     .state = down ? 0u : SDL_BUTTON_LMASK, .x = x, .y = y, .xrel = 0, .yrel = 0};
    Push(motion);
    SDL_Event button{};
    button.button = {.type = static_cast<Uint32>(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP),
                     .timestamp = SDL_GetTicks(), .windowID = window_.Id(), .which = 0,
                     .button = SDL_BUTTON_LEFT, .state = static_cast<Uint8>(down ? SDL_PRESSED : SDL_RELEASED),
                     .clicks = 1, .padding1 = 0, .x = x, .y = y};
    Push(button);
}

void SdlRoadHands::Move(engine::Vec2 screenPoint) {
    const engine::Vec2 at = window_.ScreenToWindow(screenPoint);
    SDL_Event motion{};
    motion.motion = {.type = SDL_MOUSEMOTION, .timestamp = SDL_GetTicks(), .windowID = window_.Id(), .which = 0,
                     .state = SDL_BUTTON_LMASK, .x = static_cast<int>(at.x), .y = static_cast<int>(at.y),
                     .xrel = 0, .yrel = 0};
    Push(motion);
}

void SdlRoadHands::Key(engine::Key key, bool down) {
    SDL_Event event{};
    event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = window_.Id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = KeycodeOf(key);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    Push(event);
}

void SdlRoadHands::Type(const std::string& text) {
    // SDL carries committed text in pieces of its own fixed size.
    constexpr std::size_t kPiece = sizeof(SDL_TextInputEvent::text) - 1;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.timestamp = SDL_GetTicks();
        event.text.windowID = window_.Id();
        const std::string piece = text.substr(at, kPiece);
        // The extra byte is the terminator. With a 32-byte field, 70 bytes of text go out as 31,
        // 31 and 8.
        std::memcpy(event.text.text, piece.c_str(), piece.size() + 1);
        Push(event);
    }
}

void SdlRoadHands::Shot(const std::filesystem::path& file) { engine::platform::SaveScreenshot(engine_, file); }
