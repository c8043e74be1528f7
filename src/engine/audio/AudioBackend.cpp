/*
 * Keeps a record of voices in place of making sound: Play adds an entry, Stop and SetVolume change
 * one and ignore unknown ids, and none is removed, so a stopped voice can still be inspected.
 */
#include "engine/audio/AudioBackend.h"

namespace engine {

AudioBackend::Voice RecordingAudioBackend::Play(const AudioClip& clip, float volume, bool loop) {
    voices_[++lastVoice_] = {clip, volume, loop, true};
    played_.push_back(clip.resource);
    return lastVoice_;
}

void RecordingAudioBackend::Stop(Voice voice) {
    if (auto found = voices_.find(voice); found != voices_.end()) found->second.playing = false;
}

void RecordingAudioBackend::SetVolume(Voice voice, float volume) {
    if (auto found = voices_.find(voice); found != voices_.end()) found->second.volume = volume;
}

bool RecordingAudioBackend::IsPlaying(Voice voice) const {
    const auto found = voices_.find(voice);
    return found != voices_.end() && found->second.playing;
}

std::vector<std::string> RecordingAudioBackend::Playing() const {
    std::vector<std::string> playing;
    // The map is ordered by id and ids only grow, so the oldest voice comes first.
    for (const auto& [voice, state] : voices_) {
        if (state.playing) playing.push_back(state.clip.resource);
    }
    return playing;
}

}  // namespace engine
