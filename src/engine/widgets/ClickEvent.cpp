/*
 * Runs a click's two listener lists in turn. A persistent listener is a target handle plus an
 * action name, resolved at click time by asking the target's components; a runtime listener is a
 * callable held by the signal. Describe turns the persistent list into two parallel field lists
 * and rebuilds it when they come back changed.
 */
#include "engine/widgets/ClickEvent.h"

#include "engine/Fields.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/widgets/ActionTarget.h"

namespace engine {

namespace {

// The first component of the object that knows the action runs it.
void RunAction(SceneObject& target, const std::string& action) {
    for (std::size_t i = 0; i < target.ComponentCount(); ++i) {
        auto* handler = dynamic_cast<ActionTarget*>(&target.GetComponentAt(i));
        // False from InvokeAction means the component does not know the action, so the search goes
        // on.
        if (handler && handler->InvokeAction(action)) return;
    }
    Log::Warning("Click: no component of '" + target.Name() + "' has the action '" + action + "'");
}

}  // namespace

void ClickEvent::AddListener(Action action) { runtime_.Connect(std::move(action)); }

void ClickEvent::RemoveAllListeners() { runtime_.DisconnectAll(); }

// Replaces the runtime listeners; the persistent ones stay.
void ClickEvent::SetListener(Action action) {
    RemoveAllListeners();
    AddListener(std::move(action));
}

void ClickEvent::AddPersistentListener(SceneObject& target, std::string action) {
    persistent_.push_back({&target, std::move(action), true});
}

// An index past the end is ignored.
void ClickEvent::SetPersistentListenerEnabled(std::size_t index, bool enabled) {
    if (index < persistent_.size()) persistent_[index].enabled = enabled;
}

void ClickEvent::Invoke() {
    // A copy: a listener may close the popup the button is on.
    const std::vector<PersistentListener> persistent = persistent_;
    for (const PersistentListener& listener : persistent) {
        SceneObject* target = listener.target.Get();
        // The switches are those copied at the start, so one flipped by a listener counts from the
        // next click.
        if (!listener.enabled || !target) continue;
        Guarded("Click action " + listener.action, [&] { RunAction(*target, listener.action); });
    }
    runtime_.Raise();
}

void ClickEvent::Describe(Fields& fields, const std::string& name) {
    std::vector<Handle<SceneObject>> targets;
    std::vector<std::string> actions;
    for (const PersistentListener& listener : persistent_) {
        targets.push_back(listener.target);
        actions.push_back(listener.action);
    }
    // Kept to tell afterwards whether Field changed either list.
    const std::vector<Handle<SceneObject>> oldTargets = targets;
    const std::vector<std::string> oldActions = actions;
    fields.Field(name + "Targets", targets);
    fields.Field(name + "Actions", actions);
    // Written out, or read back the same: the listeners and their switches stay.
    if (targets == oldTargets && actions == oldActions) return;
    if (targets.size() != actions.size()) {
        Log::Error("Click: " + name + " has " + std::to_string(targets.size()) + " targets for " +
                   std::to_string(actions.size()) + " actions; the extra ones are dropped");
    }
    persistent_.clear();
    // Pairs up to the shorter list: 3 targets and 2 actions give 2 listeners, switched on.
    for (std::size_t i = 0; i < targets.size() && i < actions.size(); ++i) {
        persistent_.push_back({targets[i], actions[i], true});
    }
}

}  // namespace engine
