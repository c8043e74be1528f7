#pragma once

#include <functional>

// What the end-of-match screens ask of the match screens, which sit above
// them: whether the in-match tutorial is still to be played (it hides the
// add-friend control) and the result sound of the match's sound table. The
// match library installs them at start; without them no tutorial is running
// and the result plays no sound. Main thread only.
struct MatchResultHooks {
    enum class Sound { Win, Lose };

    std::function<bool()> inMatchTutorialAvailable;
    std::function<void(Sound sound)> playResultSound;

    static void Install(MatchResultHooks hooks);
    static bool InMatchTutorialAvailable();
    static void PlayResultSound(Sound sound);
};
