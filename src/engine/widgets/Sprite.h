#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A picture a widget shows, named by its image resource without extension
// ("Images/Medals/3"). The empty name is no picture.
struct Sprite {
    std::string name;

    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// In templates a sprite is written as its name; null is no picture.
void to_json(nlohmann::json& json, const Sprite& sprite);
void from_json(const nlohmann::json& json, Sprite& sprite);

}  // namespace engine
