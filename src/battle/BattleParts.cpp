#include "battle/BattleParts.h"

// Stub bodies until the spawning, shots and text pools land.

BattleParts::BattleParts(Scene_Game& scene) : scene_(scene) { (void)scene_; }
BattleParts::~BattleParts() = default;

void BattleParts::Refresh() {}
void BattleParts::OnRollCard() {}
void BattleParts::UseSkill() {}
void BattleParts::RefreshSpawnableCards() {}
void BattleParts::UseSpawnCard(int) {}
void BattleParts::HandleCardShotSkill(const CardShotSkill&) {}
void BattleParts::ShootSkill(engine::Vec3, Cell_Enemy&, int, float, float, bool, std::uint32_t, float) {}
void BattleParts::RecycleSkill(engine::SpriteRenderer&) {}
engine::SceneObject* BattleParts::PopTxtDamage() { return nullptr; }
engine::SceneObject* BattleParts::PopTxtCritical() { return nullptr; }
engine::SceneObject* BattleParts::PopTxtCp() { return nullptr; }
engine::SceneObject* BattleParts::PopTxtMp() { return nullptr; }
void BattleParts::PushTxtDamage(engine::SceneObject&) {}
void BattleParts::PushTxtCritical(engine::SceneObject&) {}
void BattleParts::PushTxtCp(engine::SceneObject&) {}
void BattleParts::PushTxtMp(engine::SceneObject&) {}
void BattleParts::SetSpeedRatioToParticles(engine::SceneObject&) {}
