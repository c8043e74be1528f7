#include "engine/widgets/Sprite.h"

#include <nlohmann/json.hpp>

namespace engine {

void to_json(nlohmann::json& json, const Sprite& sprite) {
    json = !sprite.name.empty() ? nlohmann::json(sprite.name) : nlohmann::json(nullptr);
}

void from_json(const nlohmann::json& json, Sprite& sprite) {
    sprite.name = json.is_null() ? std::string() : json.get<std::string>();
    sprite.texture.reset();
}

}  // namespace engine
