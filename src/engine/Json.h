#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/Color.h"
#include "engine/Math.h"

// The engine's value types in data files: vectors and colours as arrays of
// numbers, [x, y], [x, y, z] and [r, g, b, a] (alpha may be left out).
namespace engine {

void to_json(nlohmann::json& json, const Vec2& value);
void from_json(const nlohmann::json& json, Vec2& value);
void to_json(nlohmann::json& json, const Vec3& value);
void from_json(const nlohmann::json& json, Vec3& value);
void to_json(nlohmann::json& json, const Color& value);
void from_json(const nlohmann::json& json, Color& value);

}  // namespace engine
