#pragma once

#include <functional>

class UICursor;

// What the card and hero sheets ask of the lobby tutorial, which sits above
// them: the level being played, the saved step of a level, the tutorial's
// pointing cursor, and the lobby's way to its gold shop. The lobby installs
// them at start; without them no level is played (-1), every level is at
// its first step, there is no cursor and the shop is not reached. Main
// thread only.
struct LobbyTutorialHooks {
    std::function<int()> level;
    std::function<int(int level)> savedStep;
    std::function<UICursor*()> cursor;
    std::function<void()> openGoldShop;

    static void Install(LobbyTutorialHooks hooks);
    static int Level();
    static int SavedStep(int level);
    static UICursor* Cursor();
    static void OpenGoldShop();
};
