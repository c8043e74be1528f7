/*
 * Plays real sound files through the SDL mixer backend and checks what its voices report. Each
 * fixture test points Resources at the shipped files and opens a new backend; sounds then go from
 * AudioClip to Play, which returns the voice that IsPlaying and Stop work on. The loop argument
 * also picks the route: looped sounds are music, one at a time, and the others are effects that
 * overlap. The last tests put the Audio service on top of the backend and cover opening without a
 * device.
 */
#include "engine/sdlaudio/SdlMixerAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../support/FramesUntil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/Audio.h"

namespace engine::platform {
namespace {

// The sounds the game asks for by name; each must be shipped and decode.
const char* const kEffects[] = {"click",         "ui_fail",      "ui_reward_get", "ui_rank_up", "ui_rank_down",
                                "ui_box_open",   "ui_box_result", "ui_dagger_up", "ui_hero_up", "fx_Stamp",
                                "fx_levelup",    "fx_battle_start", "fx_coop_start"};
const char* const kMusic[] = {"bgm", "bgm_battle", "bgm_coop", "bgm_single"};

// The mixer on SDL's silent device, over the shipped resources.
class SdlMixerAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void SetUp() override {
        // Set again for every test, because one of them moves the root to a temporary directory.
        Resources::SetRoot(std::filesystem::path(CLIENT_SOURCE_DIR) / "resources");
        backend_ = SdlMixerAudio::Open();
        // Open falls back to a NullAudioBackend when there is no device, so a non-null pointer
        // alone would not show that the mixer is running.
        ASSERT_EQ(dynamic_cast<NullAudioBackend*>(backend_.get()), nullptr) << "no dummy audio device";
    }
    void TearDown() override { backend_.reset(); }

    static AudioClip Sound(const std::string& name) {
        std::optional<AudioClip> clip = AudioClip::Load("Sounds/" + name);
        EXPECT_TRUE(clip) << name;
        // A failed load is reported by name, yet a clip with the same path is still returned, so a
        // loop over many sounds carries on to the rest.
        return clip.value_or(AudioClip{"Sounds/" + name});
    }

    std::unique_ptr<AudioBackend> backend_;
};

TEST_F(SdlMixerAudioTest, EverySoundTheGameNamesIsShippedAndPlays) {
    for (const char* name : kEffects) {
        const AudioBackend::Voice voice = backend_->Play(Sound(name), 1, false);
        EXPECT_TRUE(backend_->IsPlaying(voice)) << name;
    }
    for (const char* name : kMusic) {
        const AudioBackend::Voice voice = backend_->Play(Sound(name), 1, true);
        EXPECT_TRUE(backend_->IsPlaying(voice)) << name;
    }
}

TEST_F(SdlMixerAudioTest, OneMusicAtATimeAndEffectsApart) {
    const AudioBackend::Voice first = backend_->Play(Sound("bgm"), 0.5f, true);
    const AudioBackend::Voice second = backend_->Play(Sound("bgm_battle"), 0.5f, true);
    // Starting looped music ends the previous one, so the first voice must report that it has
    // stopped.
    EXPECT_FALSE(backend_->IsPlaying(first));
    EXPECT_TRUE(backend_->IsPlaying(second));

    // More effects at once than the mixer starts with channels for.
    std::vector<AudioBackend::Voice> effects;
    for (int i = 0; i < 40; ++i) effects.push_back(backend_->Play(Sound("ui_box_result"), 0.8f, false));
    for (const AudioBackend::Voice voice : effects) EXPECT_TRUE(backend_->IsPlaying(voice));
    backend_->Stop(effects[3]);
    EXPECT_FALSE(backend_->IsPlaying(effects[3]));
    EXPECT_TRUE(backend_->IsPlaying(effects[4]));
    EXPECT_TRUE(backend_->IsPlaying(second));  // stopping an effect leaves the music
    backend_->Stop(second);
    EXPECT_FALSE(backend_->IsPlaying(second));
    EXPECT_TRUE(backend_->IsPlaying(effects[4]));
}

TEST_F(SdlMixerAudioTest, AnEffectEndsOnceItHasPlayedOut) {
    Engine engine;
    const AudioBackend::Voice voice = backend_->Play(Sound("click"), 1, false);
    // The sound plays out in real time, so the test runs engine frames until the voice reports its
    // end.
    EXPECT_TRUE(test_support::FramesUntil(engine, [&] { return !backend_->IsPlaying(voice); }));
}

TEST_F(SdlMixerAudioTest, AMissingOrCorruptSoundIsLoggedOnceAndPlaysNothing) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "sdl_mixer_audio_test";
    std::filesystem::create_directories(root / "Sounds");
    std::ofstream(root / "Sounds" / "broken.wav") << "RIFF, but no more of a WAV file than that";
    Resources::SetRoot(root);
    // Built straight from the path rather than through AudioClip::Load, so that the failure arises
    // in Play.
    const AudioClip broken{"Sounds/broken"};
    const AudioClip gone{"Sounds/gone"};

    LogCapture log;
    // Two attempts, two loop settings and two clips make eight plays, but the second attempt must
    // add no warnings, which leaves 2 * 2 = 4.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const bool loop : {false, true}) {
            EXPECT_FALSE(backend_->IsPlaying(backend_->Play(broken, 1, loop)));
            EXPECT_FALSE(backend_->IsPlaying(backend_->Play(gone, 1, loop)));
        }
    }
    std::size_t warnings = 0;
    for (const LogCapture::Line& line : log.Lines()) warnings += line.level == LogLevel::Warning ? 1 : 0;
    EXPECT_EQ(warnings, 4u);  // each sound, once as an effect and once as music
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sounds/broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sounds/gone"));
    std::filesystem::remove_all(root);
}

TEST_F(SdlMixerAudioTest, TheAudioServicePlaysThroughTheMixer) {
    Engine engine;
    // The service takes over the backend and leaves backend_ null, so from here it is reached
    // through audio.Backend(). The reset in TearDown then does nothing.
    Audio audio(std::move(backend_));
    audio.RegisterClip("bgm", "BGM", Sound("bgm"));
    audio.RegisterClip("ui_fail", "FX", Sound("ui_fail"));
    audio.SetCategoryVolume("BGM", 0.25f);
    EXPECT_TRUE(audio.PlayMusic("bgm"));
    SoundObject* effect = audio.PlayEffect("ui_fail");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(audio.Backend().IsPlaying(effect->Voice()));
    audio.SetCategoryVolume("FX", 0);
    // Silencing the effects category must leave the music playing.
    EXPECT_EQ(audio.PlayingMusicId(), "bgm");
    audio.StopMusic();
    EXPECT_EQ(audio.PlayingMusicId(), "");
}

TEST(SdlMixerAudioOpenTest, WithoutADeviceNothingPlaysAndItSaysSo) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    std::unique_ptr<AudioBackend> backend = SdlMixerAudio::Open();
    // Open has already used the bad driver name, so the dummy setting goes back before the checks.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));
}

}  // namespace
}  // namespace engine::platform
