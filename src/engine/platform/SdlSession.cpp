/*
 * Shares one process-wide count among all sessions: the constructor that finds it at zero starts
 * the libraries and the destructor that brings it back to zero quits them. Video is started and
 * stopped by each session that asked for it.
 */
#include "engine/platform/SdlSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/Log.h"

namespace engine::platform {

namespace {

int& Sessions() {
    static int count = 0;
    return count;
}

bool StartLibraries() {
    if (SDL_Init(0) != 0) {
        Log::Error(std::string("platform: SDL does not start: ") + SDL_GetError());
        return false;
    }
    // A font or image library that does not start is only logged; SDL itself failing is what makes
    // the session not Ok.
    if (TTF_Init() != 0) Log::Error(std::string("platform: the font library does not start: ") + TTF_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        Log::Error(std::string("platform: the image library does not start: ") + IMG_GetError());
    }
    return true;
}

}  // namespace

SdlSession::SdlSession(Options options) {
    if (Sessions() == 0 && !StartLibraries()) return;
    ++Sessions();
    // Set before video is tried, so a session whose video fails still gives its count back when
    // destroyed.
    counted_ = true;
    ok_ = true;
    if (options.video) {
        video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!video_) {
            Log::Warning(std::string("platform: no video: ") + SDL_GetError());
            ok_ = false;
        }
    }
}

SdlSession::~SdlSession() {
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (counted_ && --Sessions() == 0) {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace engine::platform
