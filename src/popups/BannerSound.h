#pragma once

#include <functional>

// The match banners' sounds come from the match's own sound table, which
// lives with the match screen above the popups: the match screen installs
// the player when it registers its types. Without one the banners are silent.
struct BannerSound {
    static constexpr int BANNER_BOSS = 15;
    static constexpr int BANNER_NEW_WAVE = 16;

    // Plays the match sound of that type and id (the table falls back to id 0).
    static inline std::function<void(int type, int id)> play;

    static void Play(int type, int id) {
        if (play) play(type, id);
    }
};
