/*
 * Copies the component's fields into the static RenderSettings in OnCreate, replacing the values
 * set there before. Nothing is read again afterwards, so a later change to a field has no effect
 * on the scene.
 */
#include "app/components/DayNightCycle.h"

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

constexpr std::string_view kDefaultSkybox = "DefaultSkybox";

}  // namespace

void DayNightCycle::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("skybox", skybox);
    fields.Field("fog", fog);
    fields.Field("fogMode", fogMode);
    fields.Field("fogColor", fogColor);
    fields.Field("fogDensity", fogDensity);
    fields.Field("fogStartDistance", fogStartDistance);
    fields.Field("fogEndDistance", fogEndDistance);
    fields.Field("ambientColor", ambientColor);
}

void DayNightCycle::OnCreate() {
    // A named sky is stored without a lookup; only the fallback is checked first. When that is
    // missing too, the name is cleared so that a sky set earlier does not stay.
    if (!skybox.empty()) {
        RenderSettings::skybox = skybox;
    } else if (engine::Resources::Find(kDefaultSkybox)) {
        RenderSettings::skybox = std::string(kDefaultSkybox);
    } else {
        engine::Log::Warning("DayNightCycle: the material \"DefaultSkybox\" is missing");
        RenderSettings::skybox.clear();
    }
    RenderSettings::fog = fog;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::ambientLight = ambientColor;
}
