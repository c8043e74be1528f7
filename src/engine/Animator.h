#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Signal.h"

namespace engine {

class Fields;

// The states, parameters and transitions an animator runs, read from a small
// data file ("Animations/Panel" for resources/Animations/Panel.json) or
// filled in code. The format, JSON:
//
//   {"entry": "Hidden",
//    "parameters": {"Show": "trigger", "Open": "bool", "Level": {"type": "int", "default": 1}},
//    "states": [{"name": "Hidden", "length": 0.2,
//                "effects": [{"path": "Panel", "active": false}]},
//               {"name": "Shown", "length": 0.2, "loop": false,
//                "effects": [{"path": "Panel", "active": true}, {"path": ".", "alpha": [0, 1]}]}],
//    "transitions": [{"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "Show"}]},
//                    {"from": "any", "to": "Hidden", "conditions": [{"parameter": "Level", "mode": "less", "threshold": 1}]},
//                    {"from": "Shown", "to": "Hidden", "exitTime": 1}]}
//
// Effects are all a state does: on entering it, an object (a path of names
// from the animator's object, "." for that object) is switched on or off,
// and an alpha is set at once (a number) or runs over the state's length
// ([from, to]) on the first component of the object that has one.
struct AnimatorController {
    enum class ParameterType { Trigger, Bool, Int, Float };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Trigger;
        float defaultValue = 0;
    };
    struct Effect {
        std::string path = ".";
        std::optional<bool> active;
        std::optional<float> alphaFrom;
        std::optional<float> alphaTo;
    };
    struct State {
        std::string name;
        float length = 0;
        bool loop = false;
        std::vector<Effect> effects;
    };
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Condition {
        std::string parameter;
        Mode mode = Mode::If;
        float threshold = 0;
    };
    struct Transition {
        // Empty: from any state.
        std::string from;
        std::string to;
        std::vector<Condition> conditions;
        // The normalised time of the source state from which it may fire;
        // none fires as soon as the conditions hold.
        std::optional<float> exitTime;
    };

    std::string entry;
    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;

    // Null, logged, when the text does not describe a controller.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text, const std::string& name);
    // A built-in resource by name without extension, read once; null when
    // there is none, null and logged when it is malformed.
    static std::shared_ptr<const AnimatorController> Load(std::string_view name);

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
};

// One call made on an animator, for whoever watches (tests assert the
// triggers a screen sets).
struct AnimatorCall {
    enum class Kind { Play, SetTrigger, ResetTrigger, SetBool, SetInteger, SetFloat, Rebind };
    Kind kind;
    std::string_view name;
    float value = 0;
};

// The animation state machine stand-in: it plays one state at a time on one
// layer, moves between states on its transitions, and drives nothing but the
// effects its controller lists. A trigger stays set until a transition uses
// it. Each frame it first takes the first transition that may fire (the
// state then starts at time 0), else lets the time run on, so a state
// entered is current for at least one frame and one that has played shows
// its end for a frame before an exit-time transition leaves it. Time runs on the scaled game clock times `speed`; the normalised time
// of a state goes past 1 as it plays on (a looping state counts its loops
// in the whole part). Main thread only.
class Animator : public Component {
public:
    struct StateInfo {
        std::string_view name;
        std::uint32_t nameHash = 0;
        float normalizedTime = 0;
        float length = 0;
        bool loop = false;
    };

    // The controller's resource name, set by templates; read when the
    // animator is created unless one was set in code.
    std::string controller;
    float speed = 1;

    Signal<const AnimatorCall&> onCall;

    // The same hash for the same name, for comparing states by number.
    static std::uint32_t StringToHash(std::string_view name);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    // Plays the state from `normalizedTime`; an unknown state is logged and
    // changes nothing.
    void Play(std::string_view state, float normalizedTime = 0);
    // The current state again from its start.
    void Restart();
    // Back to the entry state with every parameter at its default.
    void Rebind();

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    StateInfo CurrentState() const;
    std::string_view CurrentStateName() const { return CurrentState().name; }
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
    float NormalizedTime() const { return CurrentState().normalizedTime; }
    float CurrentLength() const { return CurrentState().length; }

    void DescribeFields(Fields& fields) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Enter(int state, float normalizedTime);
    void ApplyEffects(bool entering);
    // The first transition that may fire now, or -1.
    int ReadyTransition() const;
    bool Holds(const AnimatorController::Condition& condition) const;
    // The parameter's slot, logged when it is missing.
    float* Parameter(std::string_view name, const char* call);
    const float* Parameter(std::string_view name) const;
    void Report(AnimatorCall::Kind kind, std::string_view name, float value = 0);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;
    int state_ = -1;
    float time_ = 0;
};

// The legacy clip player: named clips of a length each, one playing at a
// time, others queued behind it. It drives nothing; it tells whether a clip
// is still playing. Main thread only.
class Animation : public Component {
public:
    struct Clip {
        std::string name;
        float length = 0;
    };

    std::vector<Clip> clips;
    // Played when the object comes on, when set.
    std::string playAutomatically;

    // False, and logged, for an unknown clip; stops what plays and the queue.
    bool Play(std::string_view clip);
    // Plays after the current clip and those queued before it; at once
    // when nothing plays.
    bool PlayQueued(std::string_view clip);
    void Stop();
    bool IsPlaying() const { return playing_ >= 0; }
    bool IsPlaying(std::string_view clip) const;

    void DescribeFields(Fields& fields) override;

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    int FindClip(std::string_view name) const;

    int playing_ = -1;
    float time_ = 0;
    std::vector<int> queue_;
};

void to_json(nlohmann::json& json, const Animation::Clip& clip);
void from_json(const nlohmann::json& json, Animation::Clip& clip);

}  // namespace engine
