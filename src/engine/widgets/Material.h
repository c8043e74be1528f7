#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/Color.h"
#include "engine/widgets/Sprite.h"

namespace engine {

// How a graphic's picture is shaded: greyed out (items not owned, steps not
// reached) and tinted on top of the graphic's own colour. A material is named
// by its resource ("Materials/Grayscale", a JSON file of these fields) or
// written out in a template; the default is the plain sprite material.
//
// A material also holds pictures under slot names ("_MainTex", "_FinalMask"),
// which an effect swaps at run time. A graphic with no picture of its own
// shows its material's "_MainTex"; the other slots are kept for the effects
// that read them.
struct Material {
    static constexpr std::string_view kMainTexture = "_MainTex";

    std::string name;
    bool greyscale = false;
    Color tint;
    std::map<std::string, Sprite, std::less<>> textures;

    friend bool operator==(const Material&, const Material&) = default;

    // An empty sprite clears the slot.
    void SetTexture(std::string_view slot, Sprite picture);
    // No picture for an empty slot.
    const Sprite& GetTexture(std::string_view slot) const;

    // The material of that resource; a missing or unreadable one is logged
    // and gives the plain material under that name, so a picture still shows.
    static Material Load(const std::string& resourceName);
};

void to_json(nlohmann::json& json, const Material& material);
void from_json(const nlohmann::json& json, Material& material);

}  // namespace engine
