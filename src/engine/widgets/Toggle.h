#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"

namespace engine {

class Fields;
class ToggleGroup;

// An on/off switch: a tap flips it while it is interactable, and its
// graphic (a check mark) is shown while it is on. In a group, turning it on
// turns the others off, and a group that allows no switching off keeps it
// on when it is tapped again. onValueChanged is raised for every change.
// Main thread only.
class Toggle : public Component, public PointerClickHandler {
public:
    Handle<SceneObject> graphic;
    bool interactable = true;

    Signal<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* Group() const { return group_.Get(); }
    // Leaves the old group and joins the new one (null: none).
    void SetGroup(ToggleGroup* group);

    bool IsInteractable() const;
    void OnPointerClick(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();

    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

// Toggles of which at most one is on; without `allowSwitchOff`, exactly
// one is on once any is.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // The toggles of the group that are on.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const;
    // Every toggle off, also without `allowSwitchOff`.
    void SetAllTogglesOff();
    // Turns every other toggle off.
    void NotifyToggleOn(Toggle& toggle);

    void DescribeFields(Fields& fields) override;

protected:
    void OnStart() override { EnsureValidState(); }

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Without `allowSwitchOff` and none on: the first one on.
    void EnsureValidState();

    std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine
