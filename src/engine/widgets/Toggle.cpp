/*
 * Flips toggles and keeps at most one of a group on. Taps and setters meet in Set, which stores
 * the state, lets the group turn the others off, then updates the graphic and raises the signal.
 * The group turns toggles off through SetIsOn, and going off never calls back into the group, so
 * the exchange ends. Toggles join their group's list on enabling and leave it on disabling.
 */
#include "engine/widgets/Toggle.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/widgets/CanvasGroup.h"

namespace engine {

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before the group is told, so listeners of the toggles going off already see this one
    // on. Their signals come before this one's, and also when `notify` is false.
    isOn_ = on;
    ToggleGroup* group = group_.Get();
    if (on && group && IsActiveAndEnabled()) group->NotifyToggleOn(*this);
    UpdateGraphic();
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::UpdateGraphic() {
    if (graphic) graphic->SetActive(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = group;
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

bool Toggle::IsInteractable() const { return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner()); }

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    ToggleGroup* group = group_.Get();
    // The one that is on stays on when the group must keep one on.
    if (isOn_ && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    UpdateGraphic();
    if (ToggleGroup* group = group_.Get()) {
        group->Register(*this);
        // A toggle that arrives switched on wins over those already in the group.
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = group_.Get()) group->Unregister(*this);
}

void Toggle::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("graphic", graphic);
    fields.Field("interactable", interactable);
    fields.Field("isOn", isOn_);
    fields.Field("group", group_);
    // The fields work on isOn_ directly, past Set, so the graphic is matched here.
    UpdateGraphic();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const Handle<Toggle>& toggle : toggles_) {
        if (toggle && toggle->IsOn()) on.push_back(toggle.Get());
    }
    return on;
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::ranges::any_of(toggles_, [](const Handle<Toggle>& toggle) { return toggle && toggle->IsOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
    // Listeners called during the loop see switching off as allowed; the old value returns
    // afterwards.
    const bool allowed = allowSwitchOff;
    allowSwitchOff = true;
    for (const Handle<Toggle>& toggle : std::vector<Handle<Toggle>>(toggles_)) {
        if (toggle) toggle->SetIsOn(false);
    }
    allowSwitchOff = allowed;
}

void ToggleGroup::NotifyToggleOn(Toggle& on) {
    // A copy: a callback may join or leave the group.
    for (const Handle<Toggle>& toggle : std::vector<Handle<Toggle>>(toggles_)) {
        if (toggle && toggle.Get() != &on) toggle->SetIsOn(false);
    }
}

void ToggleGroup::Register(Toggle& toggle) {
    // SetGroup and OnEnable may both register a toggle; it is listed once.
    if (std::ranges::find(toggles_, Handle<Toggle>(&toggle)) == toggles_.end()) toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) { std::erase(toggles_, Handle<Toggle>(&toggle)); }

void ToggleGroup::EnsureValidState() {
    // Dead handles go first, so front() below is a live toggle.
    std::erase_if(toggles_, [](const Handle<Toggle>& toggle) { return !toggle; });
    if (allowSwitchOff || AnyTogglesOn() || toggles_.empty()) return;
    toggles_.front()->SetIsOn(true);
}

void ToggleGroup::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("allowSwitchOff", allowSwitchOff);
}

}  // namespace engine
