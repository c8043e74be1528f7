#pragma once

#include <cstdint>
#include <functional>

#include "battle/FloatingTexts.h"
#include "battle/MatchEffects.h"
#include "battle/ParticleSpeed.h"
#include "battle/Projectiles.h"
#include "engine/Math.h"
#include "net/schema/WireMessages.h"

class Cell_Enemy;
class Scene_Game;

namespace engine {
class SceneObject;
class SpriteRenderer;
}  // namespace engine

// The match scene's spawning, hero skill, projectiles, floating texts and
// particle speed. The scene makes one on creation, forwards to it and steps
// it every frame; it reads the scene's templates and controls through the
// scene it is given. While it lives it is the match's MatchEffects, through
// which the slot views, drags and monster views reach these services.
// Main thread only.
// A shot from `from` at the centre of a live monster view.
Projectiles::Shot ShotAt(engine::Vec3 from, const Cell_Enemy& target, int itemDataID, float projectileTime, float scale,
                         float alpha);

class BattleParts final : public MatchEffects {
public:
    // Where a card or hero shot comes from and how it is drawn.
    struct CardShotPlan {
        bool lowerBoard = false;
        // Slot 255: the hero's own attack.
        bool hero = false;
        float alpha = 1;
    };
    static constexpr std::uint32_t kHeroSlot = 255;
    static constexpr float kHeroShotScale = 0.45f;
    // Shots of players on neither board of a PvP match are drawn faintly.
    static constexpr float kOtherPlayersShotAlpha = 0.5f;

    explicit BattleParts(Scene_Game& scene);
    ~BattleParts();
    BattleParts(const BattleParts&) = delete;
    BattleParts& operator=(const BattleParts&) = delete;

    // Moves the projectiles and floating labels on; the scene calls it every frame.
    void Step(float deltaTime);

    // Draws the spawn control; run by every refresh of the scene.
    void Refresh();
    void OnRollCard();
    void UseSkill();
    void RefreshSpawnableCards();
    void UseSpawnCard(int idx);
    // A projectile from a slot or the hero.
    void HandleCardShotSkill(const CardShotSkill& l);
    static CardShotPlan PlanCardShot(const CardShotSkill& l, std::uint32_t myDeckID, std::int64_t lowerPlayerID,
                                     std::int64_t upperPlayerID, int mode);
    void ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime, float scale,
                    bool playSound, std::uint32_t param1, float alpha) override;
    void RecycleSkill(engine::SpriteRenderer& cell);
    engine::SceneObject* PopTxtDamage();
    engine::SceneObject* PopTxtCritical();
    engine::SceneObject* PopTxtCp();
    engine::SceneObject* PopTxtMp();
    void PushTxtDamage(engine::SceneObject& text);
    void PushTxtCritical(engine::SceneObject& text);
    void PushTxtCp(engine::SceneObject& text);
    void PushTxtMp(engine::SceneObject& text);
    void SetSpeedRatioToParticles(engine::SceneObject& object) override;

    // Lets the match go on after a spawn; sends PauseGame {false} unless the
    // in-match tips take it over (they keep their own state of the pause).
    std::function<void()> resumeMatch;

    // --- MatchEffects -------------------------------------------------------------
    engine::SceneObject* PopText(TextKind kind) override { return texts_.Pop(kind); }
    void PushText(TextKind kind, engine::SceneObject& text) override { texts_.Push(kind, text); }
    void FloatLabel(TextKind kind, engine::SceneObject& label, engine::Vec3 from) override {
        texts_.Float(kind, label, from);
    }
    void PlayBattleSound(GameSoundTypes type, int id) override;
    void PlayFX(const std::string& name) override;
    void ShowPanelCardInfo(Panel_GameDeck* deck, const TItem* titem) override;
    int RoomMode() const override;
    void Send(Packet::Type type, const WireObject& body, Client::PacketCallback callback = {}) override;

    Projectiles& projectiles() { return projectiles_; }
    FloatingTexts& texts() { return texts_; }

private:
    Scene_Game& scene_;
    Projectiles projectiles_;
    FloatingTexts texts_;
    ParticleSpeed particleSpeed_;
    MatchEffects* previousEffects_ = nullptr;
};
