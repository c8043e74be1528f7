#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine::platform {

// The device's mixer, through SDL_mixer. The looping voice is the music,
// streamed from its file, one at a time; every other voice is an effect,
// decoded once into memory and kept for the next time. A sound that is
// missing or does not decode is logged once and plays nothing: its voice
// has ended at once. Main thread only.
class SdlMixerAudio final : public AudioBackend {
public:
    // The mixer on the device SDL picks (SDL_AUDIODRIVER=dummy for tests),
    // or, when no device opens, a backend that plays nothing, with a warning.
    static std::unique_ptr<AudioBackend> Open();

    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    bool IsPlaying(Voice voice) const override;

private:
    struct State;

    SdlMixerAudio();
    Voice PlayMusic(const AudioClip& clip, float volume);
    Voice PlayEffect(const AudioClip& clip, float volume);

    std::unique_ptr<State> state_;
    Voice lastVoice_ = 0;
};

}  // namespace engine::platform
