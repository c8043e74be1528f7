#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Texture.h"

namespace engine::platform {

class Fonts;

// Built-in faces for cards and heroes while there is no art of their own: a
// flat shape in the grade's colour with the item's short name across it and
// one pip per grade step below. Cards are rounded squares, heroes discs.
struct FaceSpec {
    enum class Shape { Card, Hero };
    Shape shape = Shape::Card;
    std::string shortName;
    Color gradeColor{0.78f, 0.78f, 0.78f, 1};
    // 0 for the lowest grade; pips show grade + 1, at most six.
    int grade = 0;
    int size = 128;
};

// Made on the calling thread from the fonts given; without a font the face
// has no name but is still drawn.
TexturePtr MakeFace(Fonts& fonts, const FaceSpec& spec);

}  // namespace engine::platform
