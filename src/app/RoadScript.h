#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {
class SceneObject;
}

// A road through the game written as a few lines of text, played by a
// person's means: taps at what is on the screen, the back key, typed text.
// The program runs it in a real window to show that the whole road works;
// each wait looks at the scene graph (the scene, the popups, the objects a
// finger can reach), never at pixels. One step a line, '#' starts a comment:
//   scene NAME              wait until that scene is loaded and settled
//   popup CLASS             wait until a popup of that class is open
//   no-popup CLASS          wait until none is
//   object PATH             wait until a finger can reach the object
//   shown PATH              wait until the object is active with its centre on
//                           the screen, reachable or not (a page glided in)
//   tap PATH                wait until it can be reached, then tap it
//   tap PATH until WAIT     tap it every half second until WAIT holds, where
//                           WAIT is one of the five waits above
//   drag PATH DX DY         press on the object, move by (DX, DY) screen points
//                           over a few frames (y up), let go: a swipe
//   key back|return         press and release a key
//   type TEXT               type the rest of the line into the field with focus
//   shot NAME               a picture of the screen once it settled (0.6 s),
//                           NAME.png in the shot folder; "failed.png" when a step fails
//   timeout SECONDS         the limit of each later wait (60 at first)
// A PATH with a '/' names an object from its root ("Scene_Lobby/Header/Myself",
// "…/List/ModeCell[2]/Cell" for the second of the children named ModeCell);
// without one, the first object of that name that a finger can reach. "tap @hand"
// taps where the tutorial's pointing hand points, as a player follows it.
struct RoadStep {
    enum class Kind { Scene, Popup, NoPopup, Object, Shown, Tap, Drag, Key, Type, Shot, Timeout };
    Kind kind = Kind::Scene;
    std::string argument;
    // A tap repeated until this wait holds.
    std::shared_ptr<const RoadStep> until;
    float seconds = 0;
    // How far a drag moves.
    engine::Vec2 by{};
    int line = 0;
};

// The steps of a script, or the first line that cannot be read, logged.
std::optional<std::vector<RoadStep>> ReadRoadScript(std::string_view text);

// What the road does to the program: the program turns these into the
// window system's own events, so they travel the way a person's do.
class RoadHands {
public:
    virtual ~RoadHands() = default;
    virtual void Pointer(engine::Vec2 screenPoint, bool down) = 0;
    // The pointer, held down, moves there.
    virtual void Move(engine::Vec2 screenPoint) = 0;
    virtual void Key(engine::Key key, bool down) = 0;
    virtual void Type(const std::string& text) = 0;
    virtual void Shot(const std::filesystem::path& file) = 0;
};

// Plays the steps, one frame at a time on the unscaled clock (a paused match
// does not stop the road). Done once every step held or one failed; a failed
// step is logged as "Failed to ..." with its line and what it waited for.
class RoadRunner : public engine::Component {
public:
    using Kind = RoadStep::Kind;
    enum class Outcome { Running, Passed, Failed };

    // `done` hears the outcome once.
    void Begin(std::vector<RoadStep> steps, std::unique_ptr<RoadHands> hands, std::filesystem::path shotFolder,
               std::function<void(Outcome)> done);
    Outcome outcome() const { return outcome_; }

    // Where a finger on the object lands, if one can reach it there: UI is
    // placed in screen points, the match's buttons are drawn by its camera.
    static std::optional<engine::Vec2> Reach(engine::SceneObject& object);
    static engine::SceneObject* Find(std::string_view path);
    static constexpr std::string_view kHand = "@hand";
    // Where the tutorial's hand points, when something there can be tapped.
    static std::optional<engine::Vec2> HandPoint();
    // Whether a wait step holds now.
    static bool Holds(const RoadStep& wait);

    void OnUpdate() override;

private:
    static constexpr float kTapInterval = 0.5f;
    static constexpr float kSettleSeconds = 0.6f;
    static constexpr int kDragFrames = 12;

    // True once the step is done.
    bool Play(const RoadStep& step);
    bool PlayTap(const RoadStep& step);
    bool PlayDrag(const RoadStep& step);
    void Fail(const RoadStep& step, const std::string& why);
    void Finish(Outcome outcome);
    void Next();

    std::vector<RoadStep> steps_;
    std::unique_ptr<RoadHands> hands_;
    std::filesystem::path shotFolder_;
    std::size_t current_ = 0;
    float waited_ = 0;
    float sinceTap_ = kTapInterval;
    float timeout_ = 60;
    // A press waits for the next frame to be let go, as a finger's would.
    std::optional<engine::Vec2> held_;
    std::optional<engine::Key> keyHeld_;
    // Where a drag began and how many frames it has moved; none between drags.
    std::optional<engine::Vec2> dragFrom_;
    int dragFrame_ = 0;
    std::function<void(Outcome)> done_;
    Outcome outcome_ = Outcome::Running;
};
