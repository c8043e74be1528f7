#pragma once

#include <functional>
#include <optional>

#include "engine/Math.h"
#include "engine/widgets/Sprite.h"

class TBuff;
class TItem;

// What an item tooltip is opened for; it is kept with the tooltip and
// shows no control of its own.
enum class TooltipType { MINE = 0, BUY = 1, SELL = 2, UNKNOWN = 3, SELECT = 4 };

// Where a tooltip sits: a screen point (pixels), else a point already in the
// root canvas's own space, else (neither) the pointer's last position.
struct TooltipAnchor {
    std::optional<engine::Vec2> screenPoint;
    std::optional<engine::Vec2> canvasPoint;
};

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
    // Opens the tooltip of `item` (or of a buff) at the anchor, closing any
    // other; `callback` is kept for the tooltip's controls.
    virtual void ShowItemTooltip(const TItem& item, TooltipAnchor anchor, TooltipType type,
                                 std::function<void()> callback) = 0;
    virtual void ShowBuffTooltip(const TBuff& buff, TooltipAnchor anchor, TooltipType type,
                                 std::function<void()> callback) = 0;
    // The form every tap on a card or reward uses: type UNKNOWN, no callback;
    // no pointer means no point.
    void ShowItemTooltip(const TItem& item, std::optional<engine::Vec2> pointer) {
        ShowItemTooltip(item, TooltipAnchor{pointer, std::nullopt}, TooltipType::UNKNOWN, nullptr);
    }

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
