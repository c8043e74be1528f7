/*
 * Runs state machines described in JSON on scene objects, and plays simple timed clips with a
 * queue. A controller is parsed once, checked, and then shared read-only; each Animator keeps only
 * its parameter values, the index of its current state and the time spent there. Setters change
 * the values, and the next OnUpdate tests them against the transitions, then either enters a new
 * state or moves the time on and updates the effects. Those indices and values belong to one
 * controller, so a change of controller has to go through Rebind. Animation is independent of all
 * this: it keeps time for named clips and starts the next queued one when a clip ends.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/Color.h"
#include "engine/Fields.h"
#include "engine/FieldValue.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

namespace {

using nlohmann::json;
using Controller = AnimatorController;

// The member, or an empty array when there is none.
const json& List(const json& node, const char* key) {
    // Static, so that the reference returned for a missing member stays valid after the call.
    static const json kNone = json::array();
    const auto found = node.find(key);
    return found == node.end() ? kNone : *found;
}

Controller::ParameterType ParameterTypeOf(const std::string& text) {
    if (text == "trigger") return Controller::ParameterType::Trigger;
    if (text == "bool") return Controller::ParameterType::Bool;
    if (text == "int") return Controller::ParameterType::Int;
    if (text == "float") return Controller::ParameterType::Float;
    throw std::invalid_argument("unknown parameter type '" + text + "'");
}

Controller::Mode ModeOf(const std::string& text) {
    static const std::map<std::string, Controller::Mode, std::less<>> modes = {
        {"if", Controller::Mode::If},         {"ifNot", Controller::Mode::IfNot},
        {"greater", Controller::Mode::Greater}, {"less", Controller::Mode::Less},
        {"equals", Controller::Mode::Equals}, {"notEqual", Controller::Mode::NotEqual}};
    const auto found = modes.find(text);
    if (found == modes.end()) throw std::invalid_argument("unknown condition mode '" + text + "'");
    return found->second;
}

Controller::Effect ReadEffect(const json& node) {
    Controller::Effect effect;
    effect.path = node.value("path", std::string("."));
    // A missing key leaves the optional unset, which ApplyEffects takes as "leave the object's
    // active state alone".
    if (node.contains("active")) effect.active = node.at("active").get<bool>();
    if (const auto alpha = node.find("alpha"); alpha != node.end()) {
        // A pair such as [0, 1] fades over the length of the state; a single number is a fixed
        // alpha set once on entry.
        if (alpha->is_array()) {
            effect.alphaFrom = alpha->at(0).get<float>();
            effect.alphaTo = alpha->at(1).get<float>();
        } else {
            effect.alphaTo = alpha->get<float>();
        }
    }
    return effect;
}

// Builds the controller from the parsed JSON. A missing required member, a value of the wrong type
// or an unknown word throws, and Parse turns the exception into a logged failure, so a half-read
// controller never gets out.
Controller Read(const json& root) {
    Controller read;
    read.entry = root.value("entry", std::string());
    for (const auto& [name, description] : List(root, "parameters").items()) {
        Controller::Parameter parameter{name};
        // A parameter is written either as its type alone, "hit": "trigger", which starts at 0, or
        // as an object with a type and an optional default.
        if (description.is_string()) {
            parameter.type = ParameterTypeOf(description.get<std::string>());
        } else {
            parameter.type = ParameterTypeOf(description.at("type").get<std::string>());
            parameter.defaultValue = description.value("default", 0.0f);
        }
        read.parameters.push_back(std::move(parameter));
    }
    for (const json& node : List(root, "states")) {
        Controller::State state{node.at("name").get<std::string>(), node.value("length", 0.0f), node.value("loop", false), {}};
        for (const json& effect : List(node, "effects")) state.effects.push_back(ReadEffect(effect));
        read.states.push_back(std::move(state));
    }
    for (const json& node : List(root, "transitions")) {
        Controller::Transition transition;
        const std::string from = node.value("from", std::string("any"));
        // An empty source name stands for any state. A missing "from" means the same as "any", so
        // a state that is itself called "any" can't be named as a source.
        transition.from = from == "any" ? std::string() : from;
        transition.to = node.at("to").get<std::string>();
        // Measured as a share of the source state's length, not in seconds. Left unset, the
        // transition depends on its conditions alone.
        if (node.contains("exitTime")) transition.exitTime = node.at("exitTime").get<float>();
        for (const json& condition : List(node, "conditions")) {
            transition.conditions.push_back({condition.at("parameter").get<std::string>(),
                                             ModeOf(condition.value("mode", std::string("if"))),
                                             condition.value("threshold", 0.0f)});
        }
        read.transitions.push_back(std::move(transition));
    }
    // Names that lead nowhere are the file's fault, found now rather than
    // when the transition is first tried.
    const auto check = [&](const std::string& state) {
        // Empty names pass, since they stand for any source state or for an entry that was left
        // out. The check runs after all states are read, so a transition may name a state listed
        // anywhere in the file.
        if (!state.empty() && read.FindState(state) < 0) throw std::invalid_argument("no state '" + state + "'");
    };
    check(read.entry);
    for (const Controller::Transition& transition : read.transitions) {
        check(transition.from);
        check(transition.to);
        for (const Controller::Condition& condition : transition.conditions) {
            // Holds and OnUpdate use the index of a condition's parameter without testing it for
            // -1, so they depend on this check.
            if (read.FindParameter(condition.parameter) < 0) {
                throw std::invalid_argument("no parameter '" + condition.parameter + "'");
            }
        }
    }
    return read;
}

// The first component of the object that has an alpha, or null if there is none.
HasAlpha* AlphaOf(SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        if (auto* alpha = dynamic_cast<HasAlpha*>(&object.GetComponentAt(i))) return alpha;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, const std::string& name) {
    // With exceptions switched off, a syntax error gives a discarded value instead of a throw, so
    // it is reported together with a root that isn't an object.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error("Animator controller '" + name + "': not a JSON object");
        return nullptr;
    }
    try {
        return std::make_shared<const AnimatorController>(Read(root));
    } catch (const std::exception& error) {
        Log::Error("Animator controller '" + name + "': " + error.what());
        return nullptr;
    }
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
    // Animators that load the same name share one controller. Only successes are remembered: a
    // name that failed is read and parsed again at the next call.
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> loaded;
    if (const auto found = loaded.find(name); found != loaded.end()) return found->second;
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) return nullptr;
    std::shared_ptr<const AnimatorController> parsed = Parse(*text, std::string(name));
    if (parsed) loaded.emplace(std::string(name), parsed);
    return parsed;
}

// The index of the first state with this name, or -1. With duplicate names the later ones can't be
// reached by name.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::uint32_t Animator::StringToHash(std::string_view name) {
    // FNV-1a: stable across runs and builds.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast keeps bytes from 0x80 up the same on platforms where char is signed and where
        // it isn't.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// A null controller is allowed: Rebind then leaves the animator with no state and no values.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Rebind();
}

void Animator::OnCreate() {
    // A controller set from code before creation wins over the one named in the field.
    if (controller_ || controller.empty()) return;
    std::shared_ptr<const AnimatorController> loaded = AnimatorController::Load(controller);
    if (!loaded) Log::Warning("Animator of '" + Owner().Name() + "': no controller '" + controller + "'");
    SetController(std::move(loaded));
}

// Starts over: every parameter returns to its default and the entry state is entered again.
// values_ runs parallel to the controller's parameter list, so an index found there is valid here
// too.
void Animator::Rebind() {
    Report(AnimatorCall::Kind::Rebind, {});
    values_.clear();
    state_ = -1;
    time_ = 0;
    if (!controller_) return;
    for (const AnimatorController::Parameter& parameter : controller_->parameters) {
        values_.push_back(parameter.defaultValue);
    }
    // Without a named entry the first state in the file is the entry; a controller with no states
    // leaves state_ at -1, and OnUpdate then does nothing.
    const int entry = controller_->entry.empty() ? (controller_->states.empty() ? -1 : 0)
                                                 : controller_->FindState(controller_->entry);
    if (entry >= 0) Enter(entry, 0);
}

// Jumps to a state without regard to transitions. The call is reported before the lookup, so
// listeners also hear of names that turn out to be unknown; in that case the current state goes on
// unchanged.
void Animator::Play(std::string_view state, float normalizedTime) {
    Report(AnimatorCall::Kind::Play, state, normalizedTime);
    const int found = controller_ ? controller_->FindState(state) : -1;
    if (found < 0) {
        Log::Warning("Animator of '" + Owner().Name() + "': no state '" + std::string(state) + "'");
        return;
    }
    Enter(found, normalizedTime);
}

// Goes through Play, so listeners see it as a Play call. Unlike Rebind it keeps the parameter
// values, and it does nothing while no state is active.
void Animator::Restart() {
    if (state_ >= 0) Play(controller_->states[static_cast<std::size_t>(state_)].name, 0);
}

// The index must be valid. The start is a share of the length: 0.5 in a state of length 2 sets
// time_ to 1. The effects are applied at once, so the entry shows without waiting for the next
// update.
void Animator::Enter(int state, float normalizedTime) {
    state_ = state;
    const AnimatorController::State& entered = controller_->states[static_cast<std::size_t>(state)];
    time_ = normalizedTime * entered.length;
    ApplyEffects(true);
}

void Animator::ApplyEffects(bool entering) {
    const AnimatorController::State& state = controller_->states[static_cast<std::size_t>(state_)];
    if (state.effects.empty()) return;
    // time_ runs on past the length, in looping states too, so the share is capped at 1 and a
    // finished fade holds its end value. A state without length goes straight to the end value.
    const float share = state.length > 0 ? std::min(time_ / state.length, 1.0f) : 1.0f;
    for (const AnimatorController::Effect& effect : state.effects) {
        SceneObject* target = effect.path == "." ? &Owner() : Owner().FindChild(effect.path);
        // A path that leads to no child is skipped silently; the other effects still apply.
        if (!target) continue;
        // Set on entry only, so that code which switches the object later isn't overruled at every
        // update.
        if (entering && effect.active) target->SetActive(*effect.active);
        if (!effect.alphaTo) continue;
        // A fixed alpha was already set on entry; only fades need work afterwards.
        if (!entering && !effect.alphaFrom) continue;
        if (HasAlpha* alpha = AlphaOf(*target)) {
            // A fade from 0 to 1 in a state of length 2 is at 0 + (1 - 0) * 0.25 = 0.25 when time_
            // is 0.5.
            alpha->SetAlpha(effect.alphaFrom ? *effect.alphaFrom + (*effect.alphaTo - *effect.alphaFrom) * share
                                             : *effect.alphaTo);
        }
    }
}

void Animator::OnUpdate() {
    if (state_ < 0) return;
    // Transitions are tried before the time moves on, so that a state that
    // has played is seen at its end for a frame before it is left, and a
    // state just entered stays at its start for the frame it was entered in.
    const int ready = ReadyTransition();
    if (ready < 0) {
        time_ += Time::DeltaTime() * speed;
        ApplyEffects(false);
        return;
    }
    const AnimatorController::Transition& transition = controller_->transitions[static_cast<std::size_t>(ready)];
    // Taking the transition uses up its triggers; otherwise it could fire again as soon as its
    // source state came round. Bools and numbers keep their values, and so do triggers that only
    // other transitions ask for.
    for (const AnimatorController::Condition& condition : transition.conditions) {
        const int parameter = controller_->FindParameter(condition.parameter);
        if (controller_->parameters[static_cast<std::size_t>(parameter)].type == AnimatorController::ParameterType::Trigger) {
            values_[static_cast<std::size_t>(parameter)] = 0;
        }
    }
    // At most one transition is taken per update; those leaving the new state are tried at the
    // next one.
    Enter(controller_->FindState(transition.to), 0);
}

// The index of the first transition that can be taken now, or -1. The order in the file is the
// priority: when two are ready, the earlier one wins.
int Animator::ReadyTransition() const {
    const AnimatorController::State& current = controller_->states[static_cast<std::size_t>(state_)];
    // Not wrapped for loops, so an exit time above 1 waits for later rounds. A state without
    // length counts as 1, which meets any exit time up to 1 at once.
    const float normalized = current.length > 0 ? time_ / current.length : 1.0f;
    for (std::size_t i = 0; i < controller_->transitions.size(); ++i) {
        const AnimatorController::Transition& transition = controller_->transitions[i];
        if (!transition.from.empty() && transition.from != current.name) continue;
        // A transition from any state never re-enters the state it leads to.
        if (transition.from.empty() && transition.to == current.name) continue;
        // With an exit time of 0.9 and a length of 2, the transition opens once time_ reaches 1.8
        // and stays open after that.
        if (transition.exitTime && normalized < *transition.exitTime) continue;
        // all_of is true for an empty list, so without this line a transition with neither exit
        // time nor conditions would fire at once. With an exit time and no conditions it fires on
        // time alone.
        if (!transition.exitTime && transition.conditions.empty()) continue;
        if (std::ranges::all_of(transition.conditions, [this](const auto& c) { return Holds(c); })) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Every parameter type is stored as a float, with bools and triggers as 0 or 1, so one comparison
// serves them all. If and IfNot ignore the threshold.
bool Animator::Holds(const AnimatorController::Condition& condition) const {
    const float value = values_[static_cast<std::size_t>(controller_->FindParameter(condition.parameter))];
    using Mode = AnimatorController::Mode;
    switch (condition.mode) {
        case Mode::If: return value != 0;
        case Mode::IfNot: return value == 0;
        case Mode::Greater: return value > condition.threshold;
        case Mode::Less: return value < condition.threshold;
        case Mode::Equals: return value == condition.threshold;
        case Mode::NotEqual: return value != condition.threshold;
    }
    return false;
}

// The slot to write to, or null after a warning that names the failed call. The pointer reaches
// into values_ and must not be kept across a Rebind.
float* Animator::Parameter(std::string_view name, const char* call) {
    const int found = controller_ ? controller_->FindParameter(name) : -1;
    if (found < 0 || static_cast<std::size_t>(found) >= values_.size()) {
        Log::Warning("Animator of '" + Owner().Name() + "': " + call + " of an unknown parameter '" + std::string(name) + "'");
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(found)];
}

// The lookup for the getters: an unknown name gives null without a warning, and the getters then
// answer false or 0.
const float* Animator::Parameter(std::string_view name) const {
    const int found = controller_ ? controller_->FindParameter(name) : -1;
    return found < 0 || static_cast<std::size_t>(found) >= values_.size() ? nullptr : &values_[static_cast<std::size_t>(found)];
}

void Animator::Report(AnimatorCall::Kind kind, std::string_view name, float value) {
    // The call record is only built when somebody listens.
    if (onCall.Count() > 0) onCall.Raise(AnimatorCall{kind, name, value});
}

// The trigger stays set until a transition that tests it is taken, or until ResetTrigger or Rebind
// clears it. Setting it twice before that has the effect of setting it once.
void Animator::SetTrigger(std::string_view name) {
    Report(AnimatorCall::Kind::SetTrigger, name, 1);
    if (float* value = Parameter(name, "SetTrigger")) *value = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    Report(AnimatorCall::Kind::ResetTrigger, name, 0);
    if (float* value = Parameter(name, "ResetTrigger")) *value = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    Report(AnimatorCall::Kind::SetBool, name, value ? 1.0f : 0.0f);
    if (float* slot = Parameter(name, "SetBool")) *slot = value ? 1.0f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    Report(AnimatorCall::Kind::SetInteger, name, static_cast<float>(value));
    // A float holds whole numbers exactly up to 16777216; larger ones may be rounded.
    if (float* slot = Parameter(name, "SetInteger")) *slot = static_cast<float>(value);
}

void Animator::SetFloat(std::string_view name, float value) {
    Report(AnimatorCall::Kind::SetFloat, name, value);
    if (float* slot = Parameter(name, "SetFloat")) *slot = value;
}

bool Animator::GetBool(std::string_view name) const {
    const float* value = Parameter(name);
    return value && *value != 0;
}

int Animator::GetInteger(std::string_view name) const {
    const float* value = Parameter(name);
    // Rounds to the nearest whole number: 2.6 set by SetFloat reads back as 3.
    return value ? static_cast<int>(std::lround(*value)) : 0;
}

float Animator::GetFloat(std::string_view name) const {
    const float* value = Parameter(name);
    return value ? *value : 0;
}

Animator::StateInfo Animator::CurrentState() const {
    // Before any state is entered the answer is a default StateInfo.
    if (state_ < 0) return {};
    const AnimatorController::State& state = controller_->states[static_cast<std::size_t>(state_)];
    // A state without length is over as soon as it is entered.
    const float normalized = state.length > 0 ? time_ / state.length : 1.0f;
    return {state.name, StringToHash(state.name), normalized, state.length, state.loop};
}

void Animator::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("controller", controller);
    fields.Field("speed", speed);
}

// --- Animation ---------------------------------------------------------------

int Animation::FindClip(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Starts the clip from its beginning, even if it is already playing, and drops everything queued.
// An unknown name changes nothing, so the current clip and the queue go on.
bool Animation::Play(std::string_view clip) {
    const int found = FindClip(clip);
    if (found < 0) {
        Log::Warning("Animation of '" + Owner().Name() + "': no clip '" + std::string(clip) + "'");
        return false;
    }
    queue_.clear();
    playing_ = found;
    time_ = 0;
    return true;
}

bool Animation::PlayQueued(std::string_view clip) {
    // With nothing playing there is no end to wait for, so the clip starts now.
    if (!IsPlaying()) return Play(clip);
    const int found = FindClip(clip);
    if (found < 0) {
        Log::Warning("Animation of '" + Owner().Name() + "': no clip '" + std::string(clip) + "'");
        return false;
    }
    // The queue holds indices into clips, so the list must not be reordered or shortened while
    // clips are waiting.
    queue_.push_back(found);
    return true;
}

void Animation::Stop() {
    playing_ = -1;
    queue_.clear();
}

bool Animation::IsPlaying(std::string_view clip) const {
    return playing_ >= 0 && clips[static_cast<std::size_t>(playing_)].name == clip;
}

// Runs each time the component is enabled, so the clip starts again from 0 and any queue is
// dropped.
void Animation::OnEnable() {
    if (!playAutomatically.empty()) Play(playAutomatically);
}

void Animation::OnUpdate() {
    if (playing_ < 0) return;
    time_ += Time::DeltaTime();
    // Clips that end within this frame hand their remaining time on.
    while (playing_ >= 0 && time_ >= clips[static_cast<std::size_t>(playing_)].length) {
        // With a clip of length 1 at 0.9 and a frame of 0.3, time_ reaches 1.2, and the next clip
        // starts at 0.2 rather than 0.
        time_ -= clips[static_cast<std::size_t>(playing_)].length;
        if (queue_.empty()) {
            playing_ = -1;
            time_ = 0;
        } else {
            playing_ = queue_.front();
            queue_.erase(queue_.begin());
            // A queued clip of length 0 drops the time carried over. It ends in the same pass of
            // the loop, and the clip after it starts at 0.
            if (clips[static_cast<std::size_t>(playing_)].length <= 0) time_ = 0;
        }
    }
}

void Animation::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("clips", clips);
    fields.Field("playAutomatically", playAutomatically);
}

void to_json(nlohmann::json& json, const Animation::Clip& clip) { json = {{"name", clip.name}, {"length", clip.length}}; }

// The name is required and its absence throws. A missing length becomes 0, so such a clip is over
// at the next update after Play.
void from_json(const nlohmann::json& json, Animation::Clip& clip) {
    clip.name = json.at("name").get<std::string>();
    clip.length = json.value("length", 0.0f);
}

}  // namespace engine

// The animation describes its clips as a plain field.
template void engine::Fields::Field<std::vector<engine::Animation::Clip>>(std::string_view,
                                                                   std::vector<engine::Animation::Clip>&);
