#pragma once

#include <string>

#include "app/components/RenderSettings.h"
#include "engine/Color.h"
#include "engine/Component.h"

// Sets the scene's sky, fog and ambient light once, when it is created; the
// sky falls back to the built-in material "DefaultSkybox".
class DayNightCycle : public engine::Component {
public:
    std::string skybox;
    bool fog = false;
    RenderSettings::FogMode fogMode = RenderSettings::FogMode::ExponentialSquared;
    engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    engine::Color ambientColor{143 / 255.0f, 143 / 255.0f, 143 / 255.0f, 1};

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
};
