/*
 * Turns the script text into steps, then plays them against the live scene graph. Each line is
 * read into one step, and a single unreadable line rejects the whole script. Begin has to come
 * before the first OnUpdate, which indexes the steps without a test. Each update either lets go of
 * what the last one pressed or offers the current step to Play; a finished step leads to Next, an
 * overdue one to Fail, and both end the road through Finish. Waits and taps share the same
 * lookups: Find names an object, Reach decides whether a finger gets to it.
 */
#include "app/RoadScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>

#include "app/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "ui/UICursor.h"
#include "engine/RectTransform.h"

namespace {

// Both are views into the text that was split, so they must not outlive it.
struct Words {
    std::string_view first;
    std::string_view rest;
};

// Cutting '\r' as well lets a script with Windows line ends read the same. Blank text gives an
// empty view.
std::string_view Trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

Words Split(std::string_view text) {
    text = Trim(text);
    const auto space = text.find_first_of(" \t");
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), Trim(text.substr(space))};
}

// The argument is copied, because the step outlives the script text that the readers only view.
RoadStep StepOf(RoadStep::Kind kind, std::string_view argument, int line) {
    RoadStep step;
    step.kind = kind;
    step.argument = std::string(argument);
    step.line = line;
    return step;
}

std::optional<RoadStep::Kind> WaitKind(std::string_view word) {
    if (word == "scene") return RoadStep::Kind::Scene;
    if (word == "popup") return RoadStep::Kind::Popup;
    if (word == "no-popup") return RoadStep::Kind::NoPopup;
    if (word == "object") return RoadStep::Kind::Object;
    if (word == "shown") return RoadStep::Kind::Shown;
    return std::nullopt;
}

// Everything after the first word is the argument, so a name may contain spaces. A wait without an
// argument is refused.
std::optional<RoadStep> ReadWait(std::string_view text, int line) {
    const Words words = Split(text);
    const std::optional<RoadStep::Kind> kind = WaitKind(words.first);
    if (!kind || words.rest.empty()) return std::nullopt;
    return StepOf(*kind, words.rest, line);
}

std::optional<RoadStep> ReadTap(std::string_view rest, int line) {
    // The line is trimmed: a bare "until" at its end still opens a wait.
    const std::string padded = std::string(rest) + ' ';
    const auto until = padded.find(" until ");
    // For "A/B until popup X" the match is at 3: the path is "A/B", and the wait is read from 3 +
    // 7 = 10, "popup X". Without a match the minimum takes the whole text as the path.
    RoadStep step = StepOf(RoadStep::Kind::Tap, Trim(rest.substr(0, std::min(until, rest.size()))), line);
    if (step.argument.empty()) return std::nullopt;
    if (until == std::string::npos) return step;
    std::optional<RoadStep> wait = ReadWait(std::string_view(padded).substr(until + 7), line);
    if (!wait) return std::nullopt;
    step.until = std::make_shared<const RoadStep>(std::move(*wait));
    return step;
}

std::optional<RoadStep> ReadStep(std::string_view text, int line) {
    const Words words = Split(text);
    // WaitKind serves only as a test here; ReadWait splits the line again for itself.
    if (WaitKind(words.first)) return ReadWait(text, line);
    if (words.first == "tap") return ReadTap(words.rest, line);
    if (words.first == "drag") {
        // The path, then the two numbers of the move.
        const Words path = Split(words.rest);
        // The path ends at its first space, so unlike a tap's it cannot hold a name with spaces.
        // "drag List 0 120" gives the path "List" and the move (0, 120).
        const Words dx = Split(path.rest);
        const Words dy = Split(dx.rest);
        float x = 0;
        float y = 0;
        // The whole word must be a number: "-5" reads, while "5px" and "+5" are refused.
        const auto number = [](std::string_view text, float& value) {
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            return !text.empty() && error == std::errc{} && end == text.data() + text.size();
        };
        if (path.first.empty() || !number(dx.first, x) || !number(dy.first, y) || !dy.rest.empty()) return std::nullopt;
        RoadStep step = StepOf(RoadStep::Kind::Drag, path.first, line);
        step.by = {x, y};
        return step;
    }
    // Play takes every word but "back" for the return key, so other words have to be stopped here.
    if (words.first == "key" && (words.rest == "back" || words.rest == "return")) {
        return StepOf(RoadStep::Kind::Key, words.rest, line);
    }
    if (words.first == "type" && !words.rest.empty()) {
        return StepOf(RoadStep::Kind::Type, words.rest, line);
    }
    // A slash would lead into another folder once Play joins the name to the shot folder.
    if (words.first == "shot" && !words.rest.empty() && words.rest.find('/') == std::string_view::npos) {
        return StepOf(RoadStep::Kind::Shot, words.rest, line);
    }
    if (words.first == "timeout") {
        float seconds = 0;
        const auto [end, error] = std::from_chars(words.rest.data(), words.rest.data() + words.rest.size(), seconds);
        // Asking for "not above zero" also refuses NaN, which from_chars can read and which would
        // never compare as overdue.
        if (error != std::errc{} || end != words.rest.data() + words.rest.size() || !(seconds > 0)) return std::nullopt;
        RoadStep step = StepOf(RoadStep::Kind::Timeout, words.rest, line);
        step.seconds = seconds;
        return step;
    }
    return std::nullopt;
}

// Depth first, a parent before its children. An inactive object ends the search of its whole
// branch, but a namesake that cannot be reached does not: the search goes on below and beside it.
engine::SceneObject* SearchReachable(engine::SceneObject& object, std::string_view name) {
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name && RoadRunner::Reach(object)) return &object;
    for (engine::SceneObject* child : object.Children()) {
        if (engine::SceneObject* found = SearchReachable(*child, name)) return found;
    }
    return nullptr;
}

// One step of a path: a child's name, and "[k]" for the k-th of that name
// (from 1) where several share it, as the gallery's lists write them.
engine::SceneObject* ChildOf(const engine::SceneObject& parent, std::string_view step) {
    int wanted = 1;
    if (step.ends_with(']')) {
        const auto open = step.rfind('[');
        if (open == std::string_view::npos) return nullptr;
        // In "ModeCell[2]" the bracket opens at 8 of 11 characters, which leaves 11 - 8 - 2 = 1
        // digit. An empty, overflowing or non-positive number finds no child.
        const std::string_view digits = step.substr(open + 1, step.size() - open - 2);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), wanted);
        if (error != std::errc{} || end != digits.data() + digits.size() || wanted < 1) return nullptr;
        step = step.substr(0, open);
    }
    for (engine::SceneObject* child : parent.Children()) {
        // The count falls only on a matching name: with 2 wanted, the first match leaves 1 and the
        // second is returned.
        if (child->Name() == step && --wanted == 0) return child;
    }
    return nullptr;
}

// Neither activity nor reach is tested on the way, so the caller must do that. An empty path gives
// the root itself.
engine::SceneObject* FollowPath(engine::SceneObject& root, std::string_view path) {
    engine::SceneObject* at = &root;
    while (at != nullptr && !path.empty()) {
        const auto slash = path.find('/');
        at = ChildOf(*at, path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

bool PopupOpen(const std::string& className) {
    for (UIPopup* popup : GameManager::Get().popups.Named(className)) {
        if (!popup->IsHidden()) return true;
    }
    return false;
}

// The default also words a drag whose object was never reached.
std::string Describe(const RoadStep& wait) {
    switch (wait.kind) {
        case RoadStep::Kind::Scene: return "the scene " + wait.argument;
        case RoadStep::Kind::Popup: return "the popup " + wait.argument;
        case RoadStep::Kind::NoPopup: return "no popup " + wait.argument;
        case RoadStep::Kind::Shown: return "the object " + wait.argument + " on the screen";
        default: return "the object " + wait.argument;
    }
}

}  // namespace

std::optional<std::vector<RoadStep>> ReadRoadScript(std::string_view text) {
    std::vector<RoadStep> steps;
    int line = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so that the logged number matches the line in the
        // script.
        ++line;
        const auto end = text.find('\n');
        std::string_view current = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A '#' cuts the line wherever it stands, even inside the text of a "type" step.
        current = Trim(current.substr(0, current.find('#')));
        if (current.empty()) continue;
        std::optional<RoadStep> step = ReadStep(current, line);
        if (!step) {
            engine::Log::Error("road: Failed to read line " + std::to_string(line) + ": \"" + std::string(current) + "\"");
            return std::nullopt;
        }
        steps.push_back(std::move(*step));
    }
    return steps;
}

std::optional<engine::Vec2> RoadRunner::Reach(engine::SceneObject& object) {
    if (!object.ActiveInHierarchy()) return std::nullopt;
    // The middle of its rectangle: a pivot may sit on an edge, where a
    // whole pixel away is a neighbour.
    const std::array<engine::Vec2, 4> corners = object.Transform().WorldCorners();
    const engine::Vec2 middle = (corners[0] + corners[2]) * 0.5f;
    for (const engine::Vec2 point : {middle, engine::WorldToScreenPoint(nullptr, middle)}) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
        // The walk up from what was hit lets a touch on a child, such as a button's label, count
        // for the object. An object covered by something outside its own branch is not reached.
        for (engine::SceneObject* hit = engine::Input::Get().TargetAt(point); hit; hit = hit->Parent()) {
            if (hit == &object) return point;
        }
    }
    return std::nullopt;
}

// A plain name gives only reachable objects, but a path may give an inactive or covered one. When
// a path fails under one root, later roots of the same name are still tried.
engine::SceneObject* RoadRunner::Find(std::string_view path) {
    const auto slash = path.find('/');
    for (engine::SceneObject* root : engine::Engine::Get().RootObjects()) {
        if (slash == std::string_view::npos) {
            if (engine::SceneObject* found = SearchReachable(*root, path)) return found;
        } else if (root->Name() == path.substr(0, slash)) {
            if (engine::SceneObject* found = FollowPath(*root, path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

std::optional<engine::Vec2> RoadRunner::HandPoint() {
    // A hand fading out may still stand beside the new one: the most opaque
    // is the one a player follows.
    const UICursor* shown = nullptr;
    for (engine::SceneObject* root : engine::Engine::Get().RootObjects()) {
        for (const UICursor* cursor : root->GetComponentsInChildren<UICursor>()) {
            const engine::Image* image = cursor->image.Get();
            if (image == nullptr || !cursor->Owner().ActiveInHierarchy()) continue;
            // Only a cursor with an image is ever kept, so the kept one's image needs no test. At
            // equal opacity the first found stays.
            if (shown == nullptr || image->color.a > shown->image->color.a) shown = cursor;
        }
    }
    if (shown == nullptr) return std::nullopt;
    const engine::Vec2 point = shown->Owner().Transform().Position().xy();
    if (engine::Input::Get().TargetAt(point) == nullptr) return std::nullopt;
    return point;
}

bool RoadRunner::Holds(const RoadStep& wait) {
    switch (wait.kind) {
        case Kind::Scene:
            // The name alone is not enough: the scene must have finished loading and the loading
            // overlay must be gone.
            return engine::Scenes::Get().ActiveName() == wait.argument && !engine::Scenes::Get().IsLoading() &&
                   GameManager::Has() && !GameManager::Get().isLoading();
        // Has is asked first because Get would create the hub. Without a hub no popup is open, so
        // the opposite wait holds.
        case Kind::Popup: return GameManager::Has() && PopupOpen(wait.argument);
        case Kind::NoPopup: return !GameManager::Has() || !PopupOpen(wait.argument);
        case Kind::Object: {
            engine::SceneObject* object = Find(wait.argument);
            return object != nullptr && Reach(*object).has_value();
        }
        case Kind::Shown: {
            engine::SceneObject* object = Find(wait.argument);
            if (object == nullptr || !object->ActiveInHierarchy()) return false;
            const std::array<engine::Vec2, 4> corners = object->Transform().WorldCorners();
            const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
            const engine::Vec2 screen = engine::Engine::Get().ScreenSize();
            // The centre is compared as a screen point, without the camera projection that Reach
            // also tries; the edges count as inside.
            return centre.x >= 0 && centre.y >= 0 && centre.x <= screen.x && centre.y <= screen.y;
        }
        default: return true;
    }
}

void RoadRunner::Begin(std::vector<RoadStep> steps, std::unique_ptr<RoadHands> hands, std::filesystem::path shotFolder,
                       std::function<void(Outcome)> done) {
    steps_ = std::move(steps);
    hands_ = std::move(hands);
    shotFolder_ = std::move(shotFolder);
    done_ = std::move(done);
    current_ = 0;
    outcome_ = Outcome::Running;
    // An empty script passes at once, so `done` is called before Begin returns.
    if (steps_.empty()) Finish(Outcome::Passed);
}

void RoadRunner::Finish(Outcome outcome) {
    // Set before the call, so that a callback asking for outcome() gets the final one.
    outcome_ = outcome;
    if (done_) done_(outcome);
}

void RoadRunner::OnUpdate() {
    // Letting go comes before the outcome test, so a press made by the last step is still released
    // after the road has ended. The release takes the whole update: no step plays and no waiting
    // time is added.
    if (held_ || keyHeld_) {
        if (held_) hands_->Pointer(*held_, false);
        if (keyHeld_) hands_->Key(*keyHeld_, false);
        held_.reset();
        keyHeld_.reset();
        return;
    }
    if (outcome_ != Outcome::Running) return;
    const RoadStep& step = steps_[current_];
    waited_ += engine::Time::UnscaledDeltaTime();
    // Play goes before the limit is checked, so a step that holds on the very update that exceeds
    // the limit still passes.
    if (Play(step)) return Next();
    if (waited_ > timeout_) {
        Fail(step, step.kind == Kind::Tap && !step.until ? "reach the object " + step.argument
                   : step.until                          ? "see " + Describe(*step.until) + " after tapping " + step.argument
                                                         : "see " + Describe(step));
    }
}

bool RoadRunner::Play(const RoadStep& step) {
    switch (step.kind) {
        case Kind::Tap: return PlayTap(step);
        case Kind::Drag: return PlayDrag(step);
        case Kind::Key:
            keyHeld_ = step.argument == "back" ? engine::kBackKey : engine::Key::Return;
            hands_->Key(*keyHeld_, true);
            return true;
        case Kind::Type: hands_->Type(step.argument); return true;
        // The waiting time restarts with each step, so settling counts from the end of the
        // previous one.
        case Kind::Shot:
            // Once what just opened has faded and slid in.
            if (waited_ < kSettleSeconds) return false;
            hands_->Shot(shotFolder_ / (step.argument + ".png"));
            engine::Log::Info("road: picture " + step.argument);
            return true;
        // The new limit stays for all later steps until another timeout replaces it.
        case Kind::Timeout: timeout_ = step.seconds; return true;
        default: return Holds(step);
    }
}

bool RoadRunner::PlayTap(const RoadStep& step) {
    // A wait that holds already ends the step without a tap.
    if (step.until && Holds(*step.until)) return true;
    sinceTap_ += engine::Time::UnscaledDeltaTime();
    // Next leaves the interval filled, so the first tap goes out as soon as its target is
    // reachable; repeats keep half a second apart.
    if (step.until && sinceTap_ < kTapInterval) return false;
    std::optional<engine::Vec2> point;
    if (step.argument == kHand) {
        point = HandPoint();
    } else if (engine::SceneObject* object = Find(step.argument)) {
        point = Reach(*object);
    }
    // Not an error yet: the target is looked up afresh on each update until the limit, so one that
    // moves or appears late is still found.
    if (!point) return false;
    const engine::SceneObject* hit = engine::Input::Get().TargetAt(*point);
    engine::Log::Info("road: tap " + step.argument + " at (" + std::to_string(static_cast<int>(point->x)) + ", " +
                      std::to_string(static_cast<int>(point->y)) + ") on " + (hit ? hit->Name() : std::string("nothing")));
    hands_->Pointer(*point, true);
    held_ = point;
    sinceTap_ = 0;
    // A plain tap is done with the press. A repeated one stays current until a later update sees
    // its wait hold.
    return !step.until;
}

bool RoadRunner::PlayDrag(const RoadStep& step) {
    // The first update only presses; the moves start with the next one.
    if (!dragFrom_) {
        engine::SceneObject* object = Find(step.argument);
        dragFrom_ = object ? Reach(*object) : std::nullopt;
        if (!dragFrom_) return false;
        hands_->Pointer(*dragFrom_, true);
        dragFrame_ = 0;
        return false;
    }
    ++dragFrame_;
    // Each update goes a twelfth of the way: a move of (0, 120) advances 10 points at a time and
    // lets go on the twelfth. The cast matters, as whole-number division would give 0 until the
    // end.
    const engine::Vec2 at = *dragFrom_ + step.by * (static_cast<float>(dragFrame_) / kDragFrames);
    hands_->Move(at);
    if (dragFrame_ < kDragFrames) return false;
    hands_->Pointer(at, false);
    dragFrom_.reset();
    return true;
}

void RoadRunner::Fail(const RoadStep& step, const std::string& why) {
    engine::Log::Error("road: Failed to " + why + " (line " + std::to_string(step.line) + ", " +
                       std::to_string(static_cast<int>(waited_)) + " s)");
    // The picture is requested before Finish, so it comes ahead of whatever `done` does.
    hands_->Shot(shotFolder_ / "failed.png");
    Finish(Outcome::Failed);
}

void RoadRunner::Next() {
    engine::Log::Info("road: line " + std::to_string(steps_[current_].line) + " done");
    waited_ = 0;
    sinceTap_ = kTapInterval;
    // After the last step the index equals the size; Finish then changes the outcome, which keeps
    // OnUpdate from using that index.
    if (++current_ == steps_.size()) {
        engine::Log::Info("road: every step held");
        Finish(Outcome::Passed);
    }
}
