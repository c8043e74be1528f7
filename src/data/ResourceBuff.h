#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/ConditionValue.h"
#include "data/LazyLoad.h"
#include "data/ResourceBase.h"
#include "data/SmartXmlNode.h"

// A timed effect with levelled stat parameters, read from "Buffs.xml".
class ResourceBuff : public ResourceBase {
public:
    // Raises DataFormatError for a bad ID.
    explicit ResourceBuff(const SmartXmlNode& node);

    static const ResourceBuff* Get(std::int32_t dataID);

    // With the fallback "Units/Buffs/buff_{id}.png" for a named image that
    // cannot be loaded.
    SpriteRef sprite;
    float time = 10;
    std::optional<std::string> sound;
    TemplateRef prefab;
    TemplateRef skillPrefab;
    ConditionValue<float> statParam1, statParam2, statParam3;
};
