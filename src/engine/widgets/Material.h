#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Color.h"

namespace engine {

// How a graphic's picture is shaded: greyed out (items not owned, steps not
// reached) and tinted on top of the graphic's own colour. A material is named
// by its resource ("Materials/Grayscale", a JSON file of these fields) or
// written out in a template; the default is the plain sprite material.
struct Material {
    std::string name;
    bool greyscale = false;
    Color tint;

    friend bool operator==(const Material&, const Material&) = default;

    // The material of that resource; a missing or unreadable one is logged
    // and gives the plain material under that name, so a picture still shows.
    static Material Load(const std::string& resourceName);
};

void to_json(nlohmann::json& json, const Material& material);
void from_json(const nlohmann::json& json, Material& material);

}  // namespace engine
