#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Component.h"

namespace engine {
class Fields;
}

// The match's sound effects by meaning; where a sound may differ per card
// or unit, an id picks the row.
enum class GameSoundTypes : std::int32_t {
    MONSTER_SPAWN = 0,
    MONSTER_DEAD = 1,
    BOSS_MONSTER_SPAWN = 2,
    BOSS_MONSTER_DEAD = 3,
    SHURIKEN_SPAWN = 4,
    SHURIKEN_MERGE = 5,
    SHURIKEN_UPGRADE = 6,
    SHURIKEN_PROJECTILE_SHOT = 7,
    SHURIKEN_PROJECTILE_HIT = 8,
    HERO_SHURIKEN_EXP_UP = 9,
    HERO_SHURIKEN_PROJECTILE_SHOT = 10,
    INIT_ANIMATION_START = 11,
    INIT_ANIMATION_DECK_MOUNT = 12,
    HP_DECREASE = 13,
    HERO_SKILL_CAST = 14,
    BANNER_BOSS = 15,
    BANNER_NEW_WAVE = 16,
    RESULT_WIN = 17,
    RESULT_LOSE = 18,
    BOSS_MONSTER_SKILL_CAST = 19,
    MONSTER_HIT_BY_EFFECT = 20,
};

// One row of the battle-sound table: id 0 is the row for any id of its type.
struct GameSound {
    GameSoundTypes type = GameSoundTypes::MONSTER_SPAWN;
    std::int32_t id = 0;
    std::string soundName;
};

// The match scene's battle-sound table, filled in the scene's template
// ("gameSounds": [[type, id, "name"], ...]). The newest table created is the
// one played from; a scene without one is silent. Main thread only.
class GameSounds : public engine::Component {
public:
    std::vector<GameSound> gameSounds;

    // The table of the current scene, or null.
    static GameSounds* Get();
    // Plays through the current table; nothing without one.
    static void Play(GameSoundTypes type, int id);

    // The row for a type and id: with an id, the row of exactly that id,
    // else the type's row of id 0; with id 0, the type's first row. Null
    // when none matches.
    const GameSound* Find(GameSoundTypes type, int id) const;
    void PlayFX(GameSoundTypes type, int id) const;
    static void PlayFX(const GameSound& s);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

// Delayed sounds on creation, and a comma-separated list of names for
// animation events and controls.
class PlayFX : public engine::Component {
public:
    struct FX {
        std::string soundName;
        float delay = 0;
    };
    std::vector<FX> onAwake;

    // Plays each name between the commas, in order; empty pieces play nothing.
    void PlayFx(std::string_view names);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
};

// Plays the named sound on its first frame.
class PlaySoundOnStart : public engine::Component {
public:
    std::string audioID;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};

// A sound on each physics collision of its object: one of `Sounds`,
// chosen at random, at the effect volume.
class BoundFX : public engine::Component, public engine::TriggerHandler2D {
public:
    std::vector<std::string> Sounds;
    // Which of `count` clips a collision plays, uniformly.
    static std::size_t PickIndex(std::size_t count);
    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
    void DescribeFields(engine::Fields& fields) override;
};
