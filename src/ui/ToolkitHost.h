#pragma once

#include "engine/Math.h"
#include "engine/widgets/Sprite.h"

class TItem;

// What the toolkit's widgets ask of the layers above it: the signed-in
// player's tutorial state, the shared grade frames and the item tooltip.
// The hub installs it; without one, as in the toolkit's own tests, no
// tutorial runs, frames are blank and taps open no tooltip.
//
// Main thread only.
class ToolkitHost {
public:
    static ToolkitHost* Get();
    // Null uninstalls.
    static void Set(ToolkitHost* host);

    // The lobby tutorial is still to be played (rank points below 100).
    virtual bool IsLobbyTutorialAvailable() = 0;
    // The loaded scene has a lobby tutorial at all.
    virtual bool HasLobbyTutorial() = 0;
    // The first co-operative reward has been taken.
    virtual bool IsFirstCoopRewardTaken() = 0;
    virtual engine::Sprite GradeSprite(int grade) = 0;
    // Opens the item tooltip for `item` near the pointer.
    virtual void ShowItemTooltip(const TItem& item, engine::Vec2 pointer) = 0;

protected:
    ~ToolkitHost() = default;
};

namespace toolkit {
// The host's answers, or the defaults when none is installed.
bool LobbyTutorialAvailable();
engine::Sprite GradeSprite(int grade);
// Plays the shared click sound through the popup host.
void PlayClick();
}  // namespace toolkit
