/*
 * Names a clip after checking that its resource exists; no sound is read here.
 */
#include "engine/audio/AudioClip.h"

#include "engine/Resources.h"

namespace engine {

std::optional<AudioClip> AudioClip::Load(std::string_view resource) {
    if (!Resources::Find(resource)) return std::nullopt;
    return AudioClip{std::string(resource)};
}

}  // namespace engine
