/*
 * Checks the hub's options and its sound calls against the services below them. Options pass from
 * a setter into the hub, on to the audio categories, and to the preferences file only when saved;
 * reloading goes the other way. The hub and its caches outlive a single test, so a test sets or
 * reloads the values it relies on, and names that fail to load stay failed. Sounds are judged by
 * what the recording backend was asked to play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "HubFixture.h"
#include "app/core/Config.h"
#include "app/core/Constants.h"
#include "engine/Preferences.h"

namespace hub_testing {
namespace {

class OptionsTest : public HubTest {};

TEST_F(OptionsTest, VolumesAreClampedAndReachTheAudioCategoriesEffectsAtHalf) {
    struct Case {
        float set;
        float stored;
    };
    // Values are held within 0 and 1: 1.4 becomes 1 and -2 becomes 0. NaN has a case of its own
    // because every ordering comparison with it is false, so a plain clamp would let it through.
    for (const Case& c : {Case{1.4f, 1}, Case{-2, 0}, Case{0.3f, 0.3f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        hub_.SetFxVolume(c.set);
        hub_.SetBgmVolume(c.set);
        EXPECT_FLOAT_EQ(hub_.fxVolume(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(hub_.bgmVolume(), c.stored) << c.set;
        // Effects go out at half the stored volume while music goes out unchanged: a setting of
        // 0.3 gives 0.15 for FX and 0.3 for BGM.
        EXPECT_FLOAT_EQ(audio_->CategoryVolume("FX"), c.stored * 0.5f) << c.set;
        EXPECT_FLOAT_EQ(audio_->CategoryVolume("BGM"), c.stored) << c.set;
    }
}

TEST_F(OptionsTest, WithoutAnAudioServiceTheVolumesAreStillStored) {
    // The backend goes with the service, so sounds_ must not be used in the rest of this test.
    audio_.reset();
    hub_.SetBgmVolume(0.25f);
    EXPECT_FLOAT_EQ(hub_.bgmVolume(), 0.25f);
    hub_.PlayMusic("bgm_lobby");  // nothing to play on, nothing happens
    EXPECT_EQ(hub_.PlayFX("click"), nullptr);
}

TEST_F(OptionsTest, ANewSceneTakesTheVolumesAgain) {
    hub_.SetFxVolume(0.8f);
    // Changes the category behind the hub's back. The next scene must push the stored value again:
    // 0.8 * 0.5 = 0.4.
    audio_->SetCategoryVolume("FX", 1);
    engine::SceneObject::Create("Next").AddComponent<Scene_Base>();
    EXPECT_FLOAT_EQ(audio_->CategoryVolume("FX"), 0.4f);
}

TEST_F(OptionsTest, SavedOptionsReadBackAndGoToTheStoreFile) {
    hub_.SetBgmVolume(0.2f);
    hub_.SetFxVolume(0.7f);
    hub_.SetVibration(false);
    hub_.SaveOptions();

    // A second store opened on the same file shows what was really written, not what the running
    // one holds in memory. The fallback of -1 would reveal a key that was never saved.
    engine::Preferences onDisk(preferencesFile_);
    EXPECT_FLOAT_EQ(onDisk.GetFloat("VolumeBGM", -1), 0.2f);
    EXPECT_FLOAT_EQ(onDisk.GetFloat("VolumeFX", -1), 0.7f);
    EXPECT_FLOAT_EQ(onDisk.GetFloat("Sensitivity", -1), 0.5f);
    EXPECT_EQ(onDisk.GetInt("Vibration", -1), 0);

    // Changed but not saved, so reloading has to throw these values away.
    hub_.SetBgmVolume(1);
    hub_.SetFxVolume(1);
    hub_.SetVibration(true);
    hub_.ReloadOptions();
    EXPECT_FLOAT_EQ(hub_.bgmVolume(), 0.2f);
    EXPECT_FLOAT_EQ(hub_.fxVolume(), 0.7f);
    EXPECT_FALSE(hub_.vibration());
}

TEST_F(OptionsTest, ReloadingTakesDefaultsForMissingKeysAndClampsAndOnlyOneMeansVibration) {
    engine::Preferences& store = engine::Preferences::Get();
    // The preferences are still empty here, so this also clears what earlier tests left in the
    // hub.
    hub_.ReloadOptions();
    EXPECT_FLOAT_EQ(hub_.bgmVolume(), 1);
    EXPECT_FLOAT_EQ(hub_.fxVolume(), 1);
    EXPECT_TRUE(hub_.vibration());

    store.SetFloat("VolumeBGM", 7);
    store.SetString("VolumeFX", "loud");  // of another type: the default
    // Vibration is on only for exactly 1; another nonzero number such as 2 turns it off.
    store.SetInt("Vibration", 2);
    hub_.ReloadOptions();
    EXPECT_FLOAT_EQ(hub_.bgmVolume(), 1);
    EXPECT_FLOAT_EQ(hub_.fxVolume(), 1);
    EXPECT_FALSE(hub_.vibration());
}

TEST_F(OptionsTest, TheSocialIdIsThePreferenceUnlessADevelopmentRunOverridesIt) {
    engine::Preferences::Get().SetString(Constants::Key::SNS_ID, "saved");
    Config::snsID = "override";
    Constants::SetDevelopmentRun(false);
    EXPECT_EQ(hub_.GetSNSID(), "saved");
    Constants::SetDevelopmentRun(true);
    EXPECT_EQ(hub_.GetSNSID(), "override");
    // An empty override counts as none, so the saved id is used even in a development run.
    Config::snsID = "";
    EXPECT_EQ(hub_.GetSNSID(), "saved");
    // Both settings are static and would carry over into later tests.
    Config::snsID.reset();
    Constants::SetDevelopmentRun(false);
}

TEST_F(OptionsTest, MedalsAreClampedToTheirRangeButCachedUnderTheLevelAsked) {
    // Levels below 1 take the first medal and levels above 100 the last: 0 gives 1, 250 gives 100.
    EXPECT_EQ(hub_.GetMedalSprite(0).name, "Images/Medals/1");
    EXPECT_EQ(hub_.GetMedalSprite(250).name, "Images/Medals/100");
    EXPECT_EQ(hub_.GetMedalSprite(7).name, "Images/Medals/7");

    // Missing images are cached as none too: a file that appears later is not seen.
    EXPECT_FALSE(hub_.GetMedalSprite(8));
    std::ofstream(TestResources() / "Images" / "Medals" / "8.png") << "late";
    EXPECT_FALSE(hub_.GetMedalSprite(8));
}

class SoundsTest : public HubTest {};

TEST_F(SoundsTest, AnUnknownEffectIsLoadedOnceFromTheSoundsIntoTheEffectCategory) {
    engine::SoundObject* sound = hub_.PlayFX("ui_level_up");
    ASSERT_NE(sound, nullptr);
    // The clip is kept under its bare name, which lets the second call play it without loading it
    // again.
    EXPECT_TRUE(audio_->HasClip("ui_level_up"));
    EXPECT_NE(hub_.PlayFX("ui_level_up"), nullptr);
    EXPECT_EQ(sounds_->Played(), (std::vector<std::string>{"Sounds/ui_level_up", "Sounds/ui_level_up"}));

    EXPECT_EQ(hub_.PlayFX(""), nullptr);
    engine::LogCapture log;
    // The failure is remembered for the whole process, so no other test may count on this name
    // being untried.
    EXPECT_EQ(hub_.PlayFX("never_made"), nullptr);
    std::ofstream(TestResources() / "Sounds" / "never_made.wav") << "late";
    EXPECT_EQ(hub_.PlayFX("never_made"), nullptr);  // tried once per process
    // Two attempts leave one warning, because the second is answered from memory without a new
    // load.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "never_made"));
    EXPECT_EQ(sounds_->Played().size(), 2u);
}

TEST_F(SoundsTest, AnEffectNameWithFoldersAndExtensionLoadsByItsFileName) {
    // The folder and the extension are dropped and the clip is looked up as Sounds/click, so the
    // .ogg here matches the click.wav made for the tests.
    ASSERT_NE(hub_.PlayFX("Effects/click.ogg", &sceneObject_), nullptr);
    EXPECT_EQ(sounds_->Played(), (std::vector<std::string>{"Sounds/click"}));
}

TEST_F(SoundsTest, MusicIsNeverRestartedAndAnEmptyNameStopsIt) {
    hub_.PlayMusic("bgm_lobby");
    // Asking for the track that is already playing does nothing, so the record holds one start.
    hub_.PlayMusic("bgm_lobby");
    EXPECT_EQ(sounds_->Played(), (std::vector<std::string>{"Sounds/bgm_lobby"}));
    EXPECT_EQ(audio_->PlayingMusicId(), "bgm_lobby");

    hub_.PlayMusic("bgm_game");
    // Playing() lists what still sounds, whereas Played() lists each start; the lobby track has
    // therefore been stopped.
    EXPECT_EQ(sounds_->Playing(), (std::vector<std::string>{"Sounds/bgm_game"}));
    hub_.PlayMusic("");
    EXPECT_EQ(audio_->PlayingMusicId(), "");
    EXPECT_TRUE(sounds_->Playing().empty());
}

}  // namespace
}  // namespace hub_testing
