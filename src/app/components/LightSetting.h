#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"

class Light;

// Holds the scene's ambient light and its directional light's colour at the
// values set on it, every frame.
class LightSetting : public engine::Component {
public:
    engine::Handle<Light> DirectionLight;
    engine::Color LightColor;
    engine::Color AmbientColor;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;
};
