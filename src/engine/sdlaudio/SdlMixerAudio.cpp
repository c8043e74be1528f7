/*
 * Maps voice numbers onto SDL_mixer, which itself knows only numbered channels and one music
 * stream. Play draws a fresh number for each sound, and the shared state records which voice holds
 * the music or which channel an effect took. Stop, SetVolume and IsPlaying look the voice up there
 * before they touch the mixer. Channels are reused, so a voice counts as a channel's owner only
 * while both lookup tables agree. Open starts SDL's audio and the mixer before it makes the
 * object, and the destructor closes them in reverse order.
 */
#include "engine/sdlaudio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine::platform {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;
// Effects at once before the mixer makes room for more.
constexpr int kFirstMixingChannels = 16;

struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

// Clamping comes first because SDL_mixer takes a negative volume as a question and changes
// nothing. The result is rounded to the nearest step up to MIX_MAX_VOLUME, which is 128: 0.5 gives
// 64, and 1.7 gives 128.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct SdlMixerAudio::State {
    // Decoded effects by resource; null for one that failed, so that it is
    // neither read nor reported again.
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>, std::less<>> chunks;
    // Only mutes repeated warnings: unlike a failed effect, failed music is looked up and loaded
    // afresh on each PlayMusic.
    std::set<std::string, std::less<>> failedMusic;
    std::unique_ptr<Mix_Music, MusicFree> music;
    // Zero while no music is current. Voice numbers start at 1, so 0 never names a sound.
    Voice musicVoice = 0;
    // The voice each mixing channel plays or played last, and back.
    std::vector<Voice> channelVoices;
    // An entry outlives its sound. It goes when the voice is stopped or when its channel is given
    // to another effect.
    std::map<Voice, int> effectChannels;

    // The path of a resource, or none, with the failure logged once.
    std::optional<std::string> PathOf(const AudioClip& clip, bool alreadyFailed) const {
        const std::optional<std::filesystem::path> path = Resources::Find(clip.resource);
        if (path) return path->string();
        if (!alreadyFailed) Log::Warning("Audio: no sound file '" + clip.resource + "'");
        return std::nullopt;
    }

    // The map owns the chunk and drops none before the state is destroyed, so the returned pointer
    // stays good while its channel plays. A missing file and a failed decode both reach the
    // emplace with a null pointer.
    Mix_Chunk* Chunk(const AudioClip& clip) {
        if (const auto found = chunks.find(clip.resource); found != chunks.end()) return found->second.get();
        std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
        if (const std::optional<std::string> path = PathOf(clip, false)) {
            chunk.reset(Mix_LoadWAV(path->c_str()));
            if (!chunk) Log::Warning("Audio: cannot decode '" + clip.resource + "': " + Mix_GetError());
        }
        return chunks.emplace(clip.resource, std::move(chunk)).first->second.get();
    }

    bool Owns(Voice voice, int channel) const {
        return channel >= 0 && static_cast<std::size_t>(channel) < channelVoices.size() &&
               channelVoices[static_cast<std::size_t>(channel)] == voice;
    }

    // Gives -1 for a voice that never got a channel, was stopped, or whose channel has passed to a
    // later effect.
    int ChannelOf(Voice voice) const {
        const auto found = effectChannels.find(voice);
        return found != effectChannels.end() && Owns(voice, found->second) ? found->second : -1;
    }
};

std::unique_ptr<AudioBackend> SdlMixerAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no sound device, playing nothing: ") + SDL_GetError());
        return std::make_unique<NullAudioBackend>();
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSize) != 0) {
        Log::Warning(std::string("Audio: the mixer does not open, playing nothing: ") + Mix_GetError());
        // The subsystem did start above, and no object will exist whose destructor could shut it
        // down.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudioBackend>();
    }
    // The constructor is private and so out of reach of make_unique, hence the plain new.
    return std::unique_ptr<AudioBackend>(new SdlMixerAudio());
}

SdlMixerAudio::SdlMixerAudio() : state_(std::make_unique<State>()) {
    // The table is sized by the number of channels the mixer reports, not by the number asked for,
    // since channel numbers index it. Voice 0 marks a channel not used yet.
    state_->channelVoices.assign(static_cast<std::size_t>(Mix_AllocateChannels(kFirstMixingChannels)), 0);
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    state_.reset();  // chunks and music are freed while the mixer is still open
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioBackend::Voice SdlMixerAudio::Play(const AudioClip& clip, float volume, bool loop) {
    return loop ? PlayMusic(clip, volume) : PlayEffect(clip, volume);
}

AudioBackend::Voice SdlMixerAudio::PlayMusic(const AudioClip& clip, float volume) {
    // The number is drawn even if nothing will play, so a failed start still returns a voice, one
    // that IsPlaying reports as ended.
    const Voice voice = ++lastVoice_;
    State& state = *state_;
    // The old music is halted and freed before the new file is looked up, so a failed start leaves
    // silence, not the earlier tune.
    Mix_HaltMusic();
    state.music.reset();
    state.musicVoice = 0;
    const bool failedBefore = state.failedMusic.contains(clip.resource);
    const std::optional<std::string> path = state.PathOf(clip, failedBefore);
    if (path) state.music.reset(Mix_LoadMUS(path->c_str()));
    Mix_VolumeMusic(MixerVolume(volume));
    // A loop count of -1 repeats without end. The voice is recorded only after this succeeds.
    if (!state.music || Mix_PlayMusic(state.music.get(), -1) != 0) {
        if (path && !failedBefore) Log::Warning("Audio: cannot play music '" + clip.resource + "': " + Mix_GetError());
        state.failedMusic.insert(clip.resource);
        state.music.reset();
        return voice;
    }
    state.musicVoice = voice;
    return voice;
}

AudioBackend::Voice SdlMixerAudio::PlayEffect(const AudioClip& clip, float volume) {
    const Voice voice = ++lastVoice_;
    State& state = *state_;
    Mix_Chunk* chunk = state.Chunk(clip);
    if (!chunk) return voice;
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        // Every channel is busy: make room rather than drop the sound.
        const int more = Mix_AllocateChannels(static_cast<int>(state.channelVoices.size()) * 2);
        // Growing keeps the owners of the old channels and adds unowned ones: with 16 busy, the
        // table grows to 32 and channel 16 is the first free one.
        state.channelVoices.resize(static_cast<std::size_t>(more), 0);
        channel = Mix_GroupAvailable(-1);
    }
    if (channel < 0 || static_cast<std::size_t>(channel) >= state.channelVoices.size()) {
        Log::Warning("Audio: no free channel for '" + clip.resource + "'");
        return voice;
    }
    // The volume first, so that the sound never starts too loud.
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        Log::Warning("Audio: cannot play '" + clip.resource + "': " + Mix_GetError());
        return voice;
    }
    // The channel's last voice loses its entry, so a late Stop or SetVolume with the old number
    // cannot reach the new sound. If voice 3 ran out on channel 0 and voice 9 takes it, entry 3
    // goes and 9 maps to 0. A previous voice of 0 has no entry, and the erase does nothing.
    Voice& previous = state.channelVoices[static_cast<std::size_t>(channel)];
    state.effectChannels.erase(previous);
    previous = voice;
    state.effectChannels[voice] = channel;
    return voice;
}

void SdlMixerAudio::Stop(Voice voice) {
    State& state = *state_;
    // Voice 0 is ruled out because it would equal musicVoice whenever no music is current.
    if (voice != 0 && voice == state.musicVoice) {
        // The halted music stays loaded until the next PlayMusic or the destructor frees it.
        Mix_HaltMusic();
        state.musicVoice = 0;
        return;
    }
    if (const int channel = state.ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
    state.effectChannels.erase(voice);
}

void SdlMixerAudio::SetVolume(Voice voice, float volume) {
    if (voice != 0 && voice == state_->musicVoice) {
        Mix_VolumeMusic(MixerVolume(volume));
    } else if (const int channel = state_->ChannelOf(voice); channel >= 0) {
        Mix_Volume(channel, MixerVolume(volume));
    }
}

bool SdlMixerAudio::IsPlaying(Voice voice) const {
    if (voice == 0) return false;
    if (voice == state_->musicVoice) return Mix_PlayingMusic() != 0;
    const int channel = state_->ChannelOf(voice);
    // Owning the channel is not enough: an effect that ran out stays in both tables until its
    // channel is reused, so the mixer is asked as well.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace engine::platform
