/*
 * Sets the texture and the inherited sprite together so that they agree.
 */
#include "engine/widgets/RawImage.h"

#include <utility>

namespace engine {

void RawImage::SetTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    sprite = texture_ ? Sprite(texture_) : Sprite();
}

}  // namespace engine
