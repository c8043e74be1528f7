#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/EnumParse.h"
#include "data/LazyLoad.h"
#include "data/ResourceBase.h"
#include "data/SmartXmlNode.h"
#include "engine/Math.h"

// A figure a card puts on the board, or a monster that walks the path, read
// from "Units.xml".
class ResourceUnit : public ResourceBase {
public:
    enum class Type : std::int32_t { BUILDING = 0, UNKNOWN = 1 };

    // Raises DataFormatError for a bad ID, size or speed.
    explicit ResourceUnit(const SmartXmlNode& node);

    static const ResourceUnit* Get(std::int32_t id);

    Type type = Type::UNKNOWN;
    TemplateRef prefab;
    TemplateRef deadPrefab;
    // With the fallbacks "Units/unit_{id}.png" and "Units/unit_{id}_icon.png"
    // for a named image that cannot be loaded.
    SpriteRef sprite;
    SpriteRef spriteIcon;
    float width = 96;
    float height = 96;
    float hitWidth = 100;
    float hitHeight = 200;
    engine::Vec3 scale{1, 1, 1};
    std::optional<std::string> sound;
    std::optional<std::string> hitSound;
    float moveSpeed = 800;
    std::int32_t skillHeroPrice = 100;
    std::int32_t skillBuffID = 0;
    std::int32_t cardID = 1000;
    engine::Vec3 particleScale{1, 1, 1};
};

template <>
struct EnumMembers<ResourceUnit::Type> {
    static constexpr Utility::EnumMember<ResourceUnit::Type> list[] = {{"BUILDING", ResourceUnit::Type::BUILDING},
                                                              {"UNKNOWN", ResourceUnit::Type::UNKNOWN}};
};
