#pragma once

#include "engine/Faces.h"
#include "engine/Texture.h"

namespace engine::platform {

class Fonts;

// The built-in faces described in engine/Faces.h, drawn here where the fonts are.
using FaceSpec = engine::FaceSpec;

// Made on the calling thread from the fonts given; without a font the face
// has no name but is still drawn.
TexturePtr MakeFace(Fonts& fonts, const FaceSpec& spec);

}  // namespace engine::platform
