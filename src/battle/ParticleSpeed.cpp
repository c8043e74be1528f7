/*
 * Multiplies particle systems' remembered simulation speeds by a ratio.
 */
#include "battle/ParticleSpeed.h"

#include "engine/SceneObject.h"
#include "engine/widgets/ParticleSystem.h"

void ParticleSpeed::Apply(engine::SceneObject& object, float ratio) {
    for (engine::ParticleSystem* system : object.GetComponentsInChildren<engine::ParticleSystem>()) {
        // An existing entry is kept: a speed of 2 at ratio 1.5, then 2, becomes 3, then 4.
        const auto remembered = before_.try_emplace(system->Id(), system->simulationSpeed).first;
        system->simulationSpeed = remembered->second * ratio;
    }
}
