/*
 * Makes the match screen's classes known to the engine by name and links the popups around a match
 * to its sounds and tutorial. The two functions share no state: one fills the component registry,
 * handing the board and field classes to their own helpers, the other registers the scene and
 * installs callbacks.
 */
#include "battle/BattleTypes.h"

#include "battle/BoardTypes.h"
#include "battle/EffectComponents.h"
#include "battle/FieldTypes.h"
#include "battle/GameSounds.h"
#include "battle/MatchDisplay.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "battle/Tutorial_InGame.h"
#include "engine/ComponentTypes.h"
#include "popups/BannerSound.h"
#include "popups/MatchResultHooks.h"

void RegisterBattleTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    Scene_Game::RegisterTypes();
    types.Register<Panel_GameDeck>("Panel_GameDeck");
    types.Register<Panel_GameSystem>("Panel_GameSystem");
    types.Register<Panel_Emotions>("Panel_Emotions");
    types.Register<MapRoot>("MapRoot");
    types.Register<Panel_GameCenterLabel>("Panel_GameCenterLabel");
    types.Register<GameSounds>("GameSounds");
    types.Register<PlayFX>("PlayFX");
    types.Register<PlaySoundOnStart>("PlaySoundOnStart");
    types.Register<BoundFX>("BoundFX");
    types.Register<ParticleScript_eco>("ParticleScript_eco");
    types.Register<AnimationRestarter>("AnimationRestarter");
    RegisterBoardTypes();
    RegisterFieldTypes();
}

void RegisterBattleScenes() {
    Scene_Game::RegisterScene();
    // The popups around a match sit below this library and reach its sound
    // table and its tutorial through these hooks.
    BannerSound::play = [](int type, int id) { GameSounds::Play(static_cast<GameSoundTypes>(type), id); };
    MatchResultHooks::Install({
        .inMatchTutorialAvailable = [] {
            // Looked up anew on each call, so the answer follows the tutorial's comings and
            // goings; with no tutorial present it is false.
            const Tutorial_InGame* tutorial = Tutorial_InGame::Get();
            return tutorial != nullptr && tutorial->IsAvailable();
        },
        .playResultSound = [](MatchResultHooks::Sound sound) {
            // Two-way choice: whatever is not Win plays the losing sound.
            GameSounds::Play(sound == MatchResultHooks::Sound::Win ? GameSoundTypes::RESULT_WIN : GameSoundTypes::RESULT_LOSE, 0);
        },
    });
}
