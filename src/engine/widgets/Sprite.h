#pragma once

#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/Texture.h"

namespace engine {

// A picture a widget shows, named by its image resource without extension
// ("Images/Medals/3"), or made at run time from a texture (a downloaded
// picture), which templates never name. Neither is no picture.
struct Sprite {
    // Implicit, so a name or a texture reads as the picture it makes.
    Sprite() = default;
    Sprite(std::string resourceName) : name(std::move(resourceName)) {}
    Sprite(TexturePtr picture) : texture(std::move(picture)) {}

    std::string name;
    TexturePtr texture;

    explicit operator bool() const { return !name.empty() || texture; }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// In templates a sprite is written as its name; null is no picture.
void to_json(nlohmann::json& json, const Sprite& sprite);
void from_json(const nlohmann::json& json, Sprite& sprite);

}  // namespace engine
