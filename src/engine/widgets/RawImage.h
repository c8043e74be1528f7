#pragma once

#include "engine/Texture.h"
#include "engine/widgets/Image.h"

namespace engine {

// An image that shows a texture as a whole rather than a named picture: a
// downloaded or decoded picture that no template names. It draws as an
// image whose sprite is that texture, so every renderer path for images
// (tints, masks, canvas groups) serves it too. A null texture shows nothing.
class RawImage : public Image {
public:
    const TexturePtr& texture() const { return texture_; }
    void SetTexture(TexturePtr texture);

private:
    TexturePtr texture_;
};

}  // namespace engine
