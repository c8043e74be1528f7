#pragma once

#include <functional>
#include <vector>

// What the lobby tutorial asks of the popups it leads the player through.
// The tutorial opens them by class name and reaches their guide through
// these interfaces, so a popup that is not built yet (or does not take part)
// is found out at run time and the tutorial goes on without it. Main
// thread only.

// A screen with a guide mode: onComplete runs when the player has done the
// task, onUIComplete when the screen is ready for the tutorial to go on.
class TutorialGuide {
public:
    virtual void ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) = 0;

protected:
    ~TutorialGuide() = default;
};

// The mode chooser in the form the co-operative lesson opens it: with
// `isTutorial` it points at the co-operative modes and leaves only those
// pressable; with `callback` set, its own edge sign-in ends in callback(mode)
// instead of joining a room.
class TutorialModeChooser {
public:
    virtual void Initialize(std::function<void(int mode)> callback, std::vector<int> modes, bool isTutorial) = 0;

protected:
    ~TutorialModeChooser() = default;
};
