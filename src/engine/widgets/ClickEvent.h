#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"

namespace engine {

class Fields;

// The click of a button. Its persistent listeners come with the template
// (an operation by name on an object of the tree, see ActionTarget) and can
// be switched off one by one; its runtime listeners are added by code and
// can all be removed at once. Invoke runs the persistent ones first, in
// template order, then the runtime ones.
class ClickEvent {
public:
    using Action = std::function<void()>;

    struct PersistentListener {
        Handle<SceneObject> target;
        std::string action;
        bool enabled = true;
    };

    void AddListener(Action action);
    void RemoveAllListeners();
    // Leaves `action` as the one runtime listener.
    void SetListener(Action action);
    std::size_t RuntimeListenerCount() const { return runtime_.Count(); }

    void AddPersistentListener(SceneObject& target, std::string action);
    std::size_t PersistentListenerCount() const { return persistent_.size(); }
    void SetPersistentListenerEnabled(std::size_t index, bool enabled);

    void Invoke();

    // In a template: "<name>Targets" (paths) and "<name>Actions" (names),
    // one per persistent listener.
    void Describe(Fields& fields, const std::string& name);

private:
    std::vector<PersistentListener> persistent_;
    Signal<> runtime_;
};

}  // namespace engine
