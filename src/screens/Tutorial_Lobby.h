#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

// The lobby tutorial's gate: what the lobby's controls ask before they react
// (is the tutorial running, is the first co-operative match still due, which
// level is next, how far a level got). The server moves the player along by
// rank points; the device keeps only the step reached inside each level, so
// an interrupted level resumes where it stopped. The component lives in the
// lobby scene; the static queries need only the signed-in player.
// Main thread only.
class Tutorial_Lobby : public engine::Component {
public:
    // The achievement whose reward marks the first co-operative match as done.
    static constexpr int kFirstCoopAchievementID = 4033;
    // Rank points from which the lobby is no longer guided.
    static constexpr int kTutorialRankPoints = 100;

    // The lobby scene's tutorial; null outside the lobby scene.
    static Tutorial_Lobby* Get();

    // The signed-in player's rank points are below 100; false without a player.
    static bool IsAvailable();
    // The first co-operative reward is not taken (or its achievement is missing).
    static bool IsFirstCoop();
    // 1, 3 or 4 at exactly 0, 50 or 99 rank points; else 5 while the first
    // co-operative match is due; else -1 (no tutorial), as without a player.
    // There is no level 2.
    static int GetTutorialLevel();

    // The step of the level to run next: 1 when none was saved.
    static int LoadTutorial(int level);
    // Saves the level's next step and reports it as the analytics event
    // "Tutorial" with "level" = level * 1000 + step.
    static void SaveTutorial(int level, int step);

    // The pointing cursor the guides of other screens copy.
    engine::Handle<engine::SceneObject> cursor;

private:
    // Cache of Get; empty once the object is gone.
    static inline engine::Handle<Tutorial_Lobby> singleton_;
};
