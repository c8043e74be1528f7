#pragma once

#include <functional>
#include <string>

#include "engine/Color.h"
#include "engine/Texture.h"

namespace engine {

// What a built-in face shows while an item has no art of its own: a flat
// frame in the grade's colour, one pip per grade step along the top, the
// item's pictogram in the middle and its short name on a band below. Cards
// are rounded squares, heroes discs.
struct FaceSpec {
    enum class Shape { Card, Hero };
    Shape shape = Shape::Card;
    std::string shortName;
    Color gradeColor{0.78f, 0.78f, 0.78f, 1};
    // 0 for the lowest grade; pips show grade + 1, at most six.
    int grade = 0;
    int size = 128;
    // A built-in image ("Images/Pictograms/1000") whose alpha is the
    // pictogram, drawn in white; none when empty or not among the images.
    std::string pictogram = {};
};

// The program draws faces with its fonts, which sit above this library, so
// it installs the maker at start, as it installs its other hosts. Without
// one (headless tools, tests) there is no face and callers keep showing no
// picture. Install before the first face is asked for.
using FaceProvider = std::function<TexturePtr(const FaceSpec&)>;

void SetFaceProvider(FaceProvider provider);
// The installed provider's face, or null when none is installed or it made none.
TexturePtr MakeFaceTexture(const FaceSpec& spec);

}  // namespace engine
