#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// What actually makes the sound: the device's mixer, or one of the two below.
// A voice is one playing clip; ids are never reused. Main thread only.
class AudioBackend {
public:
    using Voice = std::uint64_t;

    virtual ~AudioBackend() = default;

    virtual Voice Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    // False once the voice has ended or been stopped.
    virtual bool IsPlaying(Voice voice) const = 0;
};

// Plays nothing: every voice ends at once. For a device without sound.
class NullAudioBackend : public AudioBackend {
public:
    Voice Play(const AudioClip&, float, bool) override { return ++lastVoice_; }
    void Stop(Voice) override {}
    void SetVolume(Voice, float) override {}
    bool IsPlaying(Voice) const override { return false; }

private:
    Voice lastVoice_ = 0;
};

// Keeps what it was asked to play, for tests: a voice plays until it is
// stopped or the test ends it.
class RecordingAudioBackend : public AudioBackend {
public:
    struct VoiceState {
        AudioClip clip;
        float volume = 1;
        bool loop = false;
        bool playing = true;
    };

    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    bool IsPlaying(Voice voice) const override;

    // The clip ran to its end.
    void Finish(Voice voice) { Stop(voice); }

    // Every voice ever played, by id.
    const std::map<Voice, VoiceState>& Voices() const { return voices_; }
    // The resources of the voices playing now, oldest first.
    std::vector<std::string> Playing() const;
    // The resources of every Play, in order.
    const std::vector<std::string>& Played() const { return played_; }

private:
    std::map<Voice, VoiceState> voices_;
    std::vector<std::string> played_;
    Voice lastVoice_ = 0;
};

}  // namespace engine
