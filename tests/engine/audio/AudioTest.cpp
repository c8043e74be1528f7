/*
 * Plays music and effects through Audio on a backend that only records, so the tests can read
 * which sounds were played, which still sound, and at what volume. Clips are registered under an
 * id with a category and their sounds; volume is set per category. An effect returns a SoundObject
 * whose Voice() is the key to its entry in the backend. Frames are run where objects have to be
 * destroyed or finished sounds cleared away.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../EngineFixture.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AudioTest : public testing::EngineTest {
protected:
    AudioTest() : audio_(std::make_unique<RecordingAudioBackend>()) {
        audio_.RegisterClip("lobby", "BGM", {"Sounds/lobby"});
        audio_.RegisterClip("battle", "BGM", {"Sounds/battle"});
        audio_.RegisterClip("click", "FX", {"Sounds/click"});
    }
    // The cast relies on the constructor above, which gives audio_ exactly this backend.
    RecordingAudioBackend& Backend() { return static_cast<RecordingAudioBackend&>(audio_.Backend()); }

    Audio audio_;
};

TEST_F(AudioTest, TheSameMusicIsNeverRestarted) {
    EXPECT_TRUE(audio_.PlayMusic("lobby"));
    // Succeeds without playing anything: Played() below lists the lobby sound once although it was
    // asked for twice.
    EXPECT_TRUE(audio_.PlayMusic("lobby"));
    EXPECT_EQ(audio_.PlayingMusicId(), "lobby");
    EXPECT_TRUE(audio_.PlayMusic("battle"));
    EXPECT_THAT(Backend().Played(), ElementsAre("Sounds/lobby", "Sounds/battle"));
    EXPECT_THAT(Backend().Playing(), ElementsAre("Sounds/battle"));
    // Voices are ordered by key, so the last entry is the one started last, here the battle music.
    EXPECT_TRUE(Backend().Voices().rbegin()->second.loop);
    audio_.StopMusic();
    EXPECT_EQ(audio_.PlayingMusicId(), "");
    EXPECT_FALSE(audio_.PlayMusic("unknown"));
}

TEST_F(AudioTest, CategoryVolumesApplyToWhatPlaysAndWhatComes) {
    audio_.PlayMusic("lobby");
    SoundObject* click = audio_.PlayEffect("click");
    // Volumes above 1 are cut to 1, both in the category and on the voice already playing.
    audio_.SetCategoryVolume("FX", 1.5f);
    audio_.SetCategoryVolume("BGM", 0.25f);
    EXPECT_EQ(audio_.CategoryVolume("FX"), 1.0f);
    EXPECT_EQ(Backend().Voices().at(click->Voice()).volume, 1.0f);
    // The music was started first, so it has the lowest key.
    EXPECT_EQ(Backend().Voices().begin()->second.volume, 0.25f);
    audio_.SetCategoryVolume("FX", 0.5f);
    EXPECT_EQ(Backend().Voices().at(click->Voice()).volume, 0.5f);
    SoundObject* second = audio_.PlayEffect("click");
    EXPECT_EQ(Backend().Voices().at(second->Voice()).volume, 0.5f);
    EXPECT_EQ(audio_.CategoryVolume("never set"), 1.0f);
}

TEST_F(AudioTest, AnEffectOnATransformEndsWithItAndAFreeOneWhenItHasPlayed) {
    SceneObject& unit = SceneObject::Create("Unit");
    SoundObject* attached = audio_.PlayEffect("click", &unit);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->Owner().Parent(), &unit);
    SoundObject* free = audio_.PlayEffect("click");
    // The handle turns empty once its object is destroyed, so it can be tested later where the
    // bare pointer could not.
    Handle<SoundObject> freeHandle(free);
    EXPECT_TRUE(free->Owner().IsKeptAcrossLoads());

    unit.Destroy();
    Frame();
    // Both effects play the same sound; one entry left means that the attached one ended with its
    // unit.
    EXPECT_THAT(Backend().Playing(), ElementsAre("Sounds/click"));
    Backend().Finish(free->Voice());
    Frame(2);
    EXPECT_FALSE(freeHandle);
    EXPECT_THAT(Backend().Playing(), IsEmpty());
    EXPECT_EQ(audio_.PlayEffect("unknown"), nullptr);
}

TEST_F(AudioTest, UnknownMusicIsLoggedOnceHoweverOftenItIsAskedFor) {
    LogCapture log;
    EXPECT_FALSE(audio_.PlayMusic("bgm_nowhere"));
    EXPECT_FALSE(audio_.PlayMusic("bgm_nowhere"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "bgm_nowhere"));
}

// A plain TEST, because the AudioTest fixture holds an Audio itself and Find() has to start out as
// null here.
TEST(AudioServiceTest, ExistsWhileItLives) {
    EXPECT_EQ(Audio::Find(), nullptr);
    {
        Audio audio;
        EXPECT_EQ(Audio::Find(), &audio);
        // Without a device nothing plays, so no music counts as playing.
        audio.RegisterClip("lobby", "BGM", {"Sounds/lobby"});
        EXPECT_TRUE(audio.PlayMusic("lobby"));
        EXPECT_EQ(audio.PlayingMusicId(), "");
    }
    EXPECT_EQ(Audio::Find(), nullptr);
}

}  // namespace
}  // namespace engine
