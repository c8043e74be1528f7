/*
 * Writes both colours on every update, so an ambient light set elsewhere, as DayNightCycle does,
 * lasts only until then. Without a light the ambient colour is still written.
 */
#include "app/components/LightSetting.h"

#include "app/components/RenderSettings.h"
#include "engine/Fields.h"

void LightSetting::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("DirectionLight", DirectionLight);
    fields.Field("LightColor", LightColor);
    fields.Field("AmbientColor", AmbientColor);
}

void LightSetting::OnUpdate() {
    RenderSettings::ambientLight = AmbientColor;
    if (Light* light = DirectionLight.Get()) light->color = LightColor;
}
