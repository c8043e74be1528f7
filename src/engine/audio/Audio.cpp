/*
 * Plays registered clips through a backend: one piece of music at a time, and effects that are
 * each tied to a scene object. That object polls its voice and destroys itself when the sound has
 * ended, and its destruction stops the voice and drops it from effects_. The sound components
 * reach the service through Find, which gives null once it is gone.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
Audio* current = nullptr;
}

void SoundObject::OnUpdate() {
    Audio* audio = Audio::Find();
    if (!audio || !audio->Backend().IsPlaying(voice_)) Owner().Destroy();
}

void SoundObject::OnDestroy() {
    Audio* audio = Audio::Find();
    if (!audio) return;
    audio->Backend().Stop(voice_);
    audio->effects_.erase(voice_);
}

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // Throws before current is set, and a failed constructor runs no destructor, so the first
    // service stays in place.
    if (current) throw std::logic_error("Audio: a second audio service");
    current = this;
}

Audio::~Audio() { current = nullptr; }

Audio* Audio::Find() { return current; }

void Audio::RegisterClip(std::string id, std::string category, AudioClip clip) {
    clips_[std::move(id)] = {std::move(category), std::move(clip)};
}

bool Audio::HasClip(std::string_view id) const { return Clip(id) != nullptr; }

const Audio::Registered* Audio::Clip(std::string_view id) const {
    const auto found = clips_.find(id);
    return found == clips_.end() ? nullptr : &found->second;
}

void Audio::SetCategoryVolume(std::string_view category, float volume) {
    volumes_[std::string(category)] = std::clamp(volume, 0.0f, 1.0f);
    // Playing voices got their volume when they started, so each is set again here.
    if (!music_.id.empty()) backend_->SetVolume(music_.voice, VolumeOf(music_.id));
    for (const auto& [voice, sound] : effects_) {
        if (sound) backend_->SetVolume(voice, VolumeOf(sound->clipId_));
    }
}

float Audio::CategoryVolume(std::string_view category) const {
    const auto found = volumes_.find(category);
    return found == volumes_.end() ? 1.0f : found->second;
}

// Falls back to full volume, 1, for an unknown clip or a category whose volume was never set.
float Audio::VolumeOf(std::string_view id) const {
    const Registered* clip = Clip(id);
    return clip ? CategoryVolume(clip->category) : 1.0f;
}

bool Audio::PlayMusic(std::string_view id) {
    // A request for the music already playing leaves it running rather than starting it over.
    if (!music_.id.empty() && music_.id == id && backend_->IsPlaying(music_.voice)) return true;
    const Registered* clip = Clip(id);
    if (!clip) {
        // Asked for again and again by each scene; once in the log is enough.
        if (unknownMusic_.emplace(id).second) Log::Warning("Audio: no music '" + std::string(id) + "'");
        return false;
    }
    // Reached only for a known clip, so an unknown id leaves the old music on.
    StopMusic();
    music_ = {std::string(id), backend_->Play(clip->clip, VolumeOf(id), true)};
    return true;
}

void Audio::StopMusic() {
    if (music_.id.empty()) return;
    backend_->Stop(music_.voice);
    music_ = {};
}

std::string Audio::PlayingMusicId() const {
    return !music_.id.empty() && backend_->IsPlaying(music_.voice) ? music_.id : std::string();
}

SoundObject* Audio::PlayEffect(std::string_view id, SceneObject* parent) {
    const Registered* clip = Clip(id);
    if (!clip) return nullptr;
    SceneObject& object = SceneObject::Create("Sound " + std::string(id), parent);
    if (!parent) object.KeepAcrossLoads();
    SoundObject& sound = object.AddComponent<SoundObject>();
    // Kept so that SetCategoryVolume can find this sound's category later.
    sound.clipId_ = std::string(id);
    sound.voice_ = backend_->Play(clip->clip, VolumeOf(id), false);
    effects_[sound.voice_] = sound;
    return &sound;
}

}  // namespace engine
