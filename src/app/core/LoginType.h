#pragma once

// The sign-in types saved in the preferences store; -1 reads as none saved.
struct LoginType {
    static constexpr int GOOGLE_PLAY = 0;
    static constexpr int FACEBOOK = 1;
    static constexpr int GAME_CENTER = 2;
    static constexpr int GUEST = 3;
    static constexpr int APPLE = 4;
};
