#pragma once

#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

// Nine-slice borders of a sprite, in its pixels from each edge: the corners
// keep their size and the edges stretch along one axis only.
struct SpriteBorder {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;

    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

// A picture a widget shows, named by its image resource without extension
// ("Images/Medals/3"), or made at run time from a texture (a downloaded
// picture), which templates never name. Neither is no picture.
//
// A sprite may show only part of its texture: `rect` in the texture's pixels
// from its lower-left corner (an empty rect is the whole texture). The pivot
// is the point of that rect (0..1 on each axis) a world-space renderer places
// at its object's position, and `pixelsPerUnit` how many of its pixels make
// one world unit.
struct Sprite {
    // Implicit, so a name or a texture reads as the picture it makes.
    Sprite() = default;
    Sprite(std::string resourceName) : name(std::move(resourceName)) {}
    Sprite(TexturePtr picture) : texture(std::move(picture)) {}

    std::string name;
    TexturePtr texture;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    SpriteBorder border;

    explicit operator bool() const { return !name.empty() || texture; }
    // `rect`, or the whole of a texture of that size when it is empty.
    Rect RectIn(int textureWidth, int textureHeight) const;
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// In templates a sprite is written as its name, or as an object with the
// name and any of "rect" [x, y, width, height], "pivot" [x, y],
// "pixelsPerUnit" and "border" [left, bottom, right, top]; null is no
// picture.
void to_json(nlohmann::json& json, const Sprite& sprite);
void from_json(const nlohmann::json& json, Sprite& sprite);

}  // namespace engine
