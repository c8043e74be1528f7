#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class SceneObject;

// One playing sound effect on a scene object: attached under a transform it
// follows it and ends with it; free, it survives scene loads. Its object
// goes when the sound has played out.
class SoundObject : public Component {
public:
    const std::string& ClipId() const { return clipId_; }
    AudioBackend::Voice Voice() const { return voice_; }

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    friend class Audio;
    std::string clipId_;
    AudioBackend::Voice voice_ = 0;
};

// The audio service: clips registered by id, each in a category whose
// volume applies to all of its sounds ("BGM" for music, "FX" for effects),
// one music channel and any number of effects. One service exists at a
// time: the program makes one at start, each test its own. Main thread only.
class Audio {
public:
    explicit Audio(std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>());
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The service that exists, or null.
    static Audio* Find();

    AudioBackend& Backend() { return *backend_; }

    // Registers or replaces the clip of that id.
    void RegisterClip(std::string id, std::string category, AudioClip clip);
    bool HasClip(std::string_view id) const;

    // Kept within 0..1, applied at once to what plays; 1 for a category never set.
    void SetCategoryVolume(std::string_view category, float volume);
    float CategoryVolume(std::string_view category) const;

    // Loops the music of that id; the music already playing is never
    // restarted. False, logged, for an unknown id.
    bool PlayMusic(std::string_view id);
    void StopMusic();
    // The id of the music playing now; empty when none plays.
    std::string PlayingMusicId() const;

    // Plays the effect of that id once, attached to `parent` when given;
    // null for an unknown id.
    SoundObject* PlayEffect(std::string_view id, SceneObject* parent = nullptr);

private:
    friend class SoundObject;

    struct Registered {
        std::string category;
        AudioClip clip;
    };
    struct Playing {
        std::string id;
        AudioBackend::Voice voice = 0;
    };

    const Registered* Clip(std::string_view id) const;
    float VolumeOf(std::string_view id) const;

    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, Registered, std::less<>> clips_;
    std::map<std::string, float, std::less<>> volumes_;
    Playing music_;
    std::map<AudioBackend::Voice, Handle<SoundObject>> effects_;
    std::set<std::string, std::less<>> unknownMusic_;
};

}  // namespace engine
