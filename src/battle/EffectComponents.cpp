/*
 * Two small components for effects: one turns its object a little each frame, the other replays
 * effects and animators across the root objects when its button is clicked.
 */
#include "battle/EffectComponents.h"

#include <vector>

#include "app/UtilityWidgets.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ParticleSystem.h"

void ParticleScript_eco::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("speed", speed);
}

void ParticleScript_eco::OnUpdate() {
    engine::RectTransform& placed = Transform();
    // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees a second
    // over 0.02 seconds adds 1.8.
    placed.SetRotation(placed.Rotation() + speed.z * engine::Time::DeltaTime());
}

void AnimationRestarter::OnCreate() {
    engine::Button* button = Owner().GetComponent<engine::Button>();
    btn = engine::Handle<engine::Button>(button);
    if (button == nullptr) return;
    // The callback holds a handle rather than `this`, so a click after the component has gone does
    // nothing.
    const engine::Handle<AnimationRestarter> self(this);
    Utility::SetOnClick(*button, [self] {
        if (AnimationRestarter* live = self.Get()) live->OnRestart();
    });
}

void AnimationRestarter::OnRestart() {
    for (engine::SceneObject* root : engine::Engine::Get().RootObjects()) {
        for (engine::ParticleSystem* effect : root->GetComponentsInChildren<engine::ParticleSystem>()) {
            if (!effect->Owner().ActiveSelf()) continue;
            // The search already returns nested systems, so each is handled alone, without its
            // children.
            effect->Clear(false);
            effect->Play(false);
        }
        for (engine::Animator* animator : root->GetComponentsInChildren<engine::Animator>()) {
            if (animator->Owner().ActiveSelf()) animator->Rebind();
        }
    }
}
