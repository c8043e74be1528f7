#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Fields;
}  // namespace engine

// Spins its object by `speed` degrees a second. The screen is flat, so
// only the turn about z shows; x and y are kept for the effects' data.
class ParticleScript_eco : public engine::Component {
public:
    engine::Vec3 speed{};
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;
};

// The restart button of effect previews: every particle effect of the
// loaded scenes is cleared and played again, every animator rebound.
class AnimationRestarter : public engine::Component {
public:
    engine::Handle<engine::Button> btn;
    void OnRestart();

protected:
    void OnCreate() override;
};
