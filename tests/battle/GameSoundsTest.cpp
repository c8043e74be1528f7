/*
 * Checks which sound a table of rows gives for a type and id, and what reaches the audio output
 * when it is played. The fixture swaps in a backend that records each sound, so the tests read a
 * list of played names. The later tests drive small effect components through the same fixture: a
 * list of sound names, a spinner and a button that replays particle effects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "battle/EffectComponents.h"
#include "battle/GameSounds.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"

namespace {

using T = GameSoundTypes;

class GameSoundsTest : public scene_test::SceneTest {
protected:
    GameSoundsTest() {
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The plain pointer is taken before the move, since the Audio object owns the backend from
        // then on. It stays valid only as long as audio_ lives.
        sounds_ = backend.get();
        audio_ = std::make_unique<engine::Audio>(std::move(backend));
    }

    GameSounds& Table(std::vector<GameSound> rows) {
        GameSounds& table = engine::SceneObject::Create("Sounds").AddComponent<GameSounds>();
        table.gameSounds = std::move(rows);
        return table;
    }

    engine::RecordingAudioBackend* sounds_ = nullptr;
    std::unique_ptr<engine::Audio> audio_;
};

// A row with the exact id wins, and an id without a row falls back to the type's row of id 0: 1002
// gives B. Id 0 itself takes the first row of the type, whatever that row's id, so it gives A and
// D. HP_DECREASE with id 8 finds nothing, because its one row has id 7 and there is no row of id
// 0.
TEST_F(GameSoundsTest, ARowOfTheIdElseTheTypesFallback) {
    const GameSounds& table = Table({{T::SHURIKEN_SPAWN, 1001, "A"},
                                     {T::SHURIKEN_SPAWN, 0, "B"},
                                     {T::SHURIKEN_PROJECTILE_HIT, 0, ""},
                                     {T::SHURIKEN_PROJECTILE_HIT, 1005, "C"},
                                     {T::HP_DECREASE, 7, "D"}});
    struct Case {
        T type;
        int id;
        const char* sound;  // null: nothing plays
    };
    for (const Case& c : {Case{T::SHURIKEN_SPAWN, 1001, "A"}, Case{T::SHURIKEN_SPAWN, 1002, "B"},
                          Case{T::SHURIKEN_SPAWN, 0, "A"}, Case{T::SHURIKEN_PROJECTILE_HIT, 0, ""},
                          Case{T::SHURIKEN_PROJECTILE_HIT, 1005, "C"}, Case{T::HP_DECREASE, 8, nullptr},
                          Case{T::HP_DECREASE, 0, "D"}, Case{T::BANNER_BOSS, 0, nullptr}}) {
        const GameSound* row = table.Find(c.type, c.id);
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " id " << c.id);
        if (c.sound == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            // A row with an empty name is still a found row, which differs from finding none.
            EXPECT_EQ(row->soundName, c.sound);
        }
    }
}

TEST_F(GameSoundsTest, TheScenesTablePlaysAndAnEmptyNameIsSilent) {
    Table({{T::HP_DECREASE, 0, "ui_fail"}, {T::SHURIKEN_PROJECTILE_HIT, 0, ""}});
    GameSounds::Play(T::SHURIKEN_PROJECTILE_HIT, 0);
    EXPECT_TRUE(sounds_->Played().empty());
    GameSounds::Play(T::HP_DECREASE, 0);
    ASSERT_EQ(sounds_->Played().size(), 1u);
    // The record only has to contain the name, so the test does not depend on the path or
    // extension around it.
    EXPECT_NE(sounds_->Played()[0].find("ui_fail"), std::string::npos);
}

TEST_F(GameSoundsTest, AListOfNamesPlaysEachInOrderAndSkipsEmptyPieces) {
    PlayFX& fx = engine::SceneObject::Create("Fx").AddComponent<PlayFX>();
    // The doubled comma and the trailing one each make an empty piece, so four pieces give two
    // sounds.
    fx.PlayFx("fx_coop_start,,ui_box_open,");
    ASSERT_EQ(sounds_->Played().size(), 2u);
    EXPECT_NE(sounds_->Played()[0].find("fx_coop_start"), std::string::npos);
    EXPECT_NE(sounds_->Played()[1].find("ui_box_open"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(GameSoundsTest, ASpinningEffectTurnsByItsSpeedAndTheRestarterReplaysEffects) {
    engine::SceneObject& spinner = engine::SceneObject::Create("Spinner");
    spinner.AddComponent<ParticleScript_eco>().speed = {0, 0, 90};
    engine::SceneObject& effectObject = engine::SceneObject::Create("Effect");
    engine::ParticleSystem& effect = effectObject.AddComponent<engine::ParticleSystem>();
    engine::SceneObject& restart = engine::SceneObject::Create("Restart");
    restart.AddComponent<engine::Button>();
    restart.AddComponent<AnimationRestarter>();
    Frame(0.5f);
    // 90 degrees a second for half a second is 45.
    EXPECT_NEAR(spinner.Transform().Rotation(), 45, 0.01);
    // Stopped and cleared first, so that playing afterwards can only come from the click.
    effect.Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(effect.IsPlaying());
    restart.GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(effect.IsPlaying());
}

}  // namespace
