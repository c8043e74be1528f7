#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "net/schema/WireMessages.h"

class Cell_Enemy;
class Scene_Game;

namespace engine {
class SceneObject;
class SpriteRenderer;
}  // namespace engine

// The match scene's spawning, hero skill, projectiles, floating texts and
// particle speed. The scene makes one on creation and forwards to it; it
// reads the scene's templates and controls through the scene it is given.
// Main thread only.
class BattleParts {
public:
    explicit BattleParts(Scene_Game& scene);
    ~BattleParts();

    // Draws the spawn control; run by every refresh of the scene.
    void Refresh();
    void OnRollCard();
    void UseSkill();
    void RefreshSpawnableCards();
    void UseSpawnCard(int idx);
    // A projectile from a slot or the hero.
    void HandleCardShotSkill(const CardShotSkill& l);
    void ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime, float scale,
                    bool playSound, std::uint32_t param1, float alpha);
    void RecycleSkill(engine::SpriteRenderer& cell);
    engine::SceneObject* PopTxtDamage();
    engine::SceneObject* PopTxtCritical();
    engine::SceneObject* PopTxtCp();
    engine::SceneObject* PopTxtMp();
    void PushTxtDamage(engine::SceneObject& text);
    void PushTxtCritical(engine::SceneObject& text);
    void PushTxtCp(engine::SceneObject& text);
    void PushTxtMp(engine::SceneObject& text);
    void SetSpeedRatioToParticles(engine::SceneObject& object);

private:
    Scene_Game& scene_;
};
