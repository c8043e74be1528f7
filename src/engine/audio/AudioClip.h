#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A sound, named by its built-in resource without extension ("Sounds/click");
// the audio back end reads and decodes it.
struct AudioClip {
    std::string resource;

    // The clip of a built-in resource, or none when there is no such file.
    static std::optional<AudioClip> Load(std::string_view resource);
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

}  // namespace engine
