#include "battle/Scene_Game.h"

#include "battle/BattleParts.h"
#include "engine/Fields.h"
#include "state/Room.h"

Scene_Game::Scene_Game() = default;
Scene_Game::~Scene_Game() = default;

Scene_Game* Scene_Game::Get() { return _singleton; }
void Scene_Game::RegisterTypes() {}
void Scene_Game::RegisterScene() {}
Room* Scene_Game::room() const { return Room::Get(); }

Cell_Enemy* Scene_Game::GetUnit(std::int64_t) const { return nullptr; }
Cell_Enemy* Scene_Game::CreateUnit(const TUnit&, bool) { return nullptr; }
void Scene_Game::DestroyUnit(Cell_Enemy&) {}
Panel_GameDeck* Scene_Game::GetDeckByPlayerID(std::int64_t) const { return nullptr; }
Panel_GameDeck* Scene_Game::GetDeckByID(std::uint32_t) const { return nullptr; }
Panel_GameDeck* Scene_Game::GetDeckByLocalID(int) const { return nullptr; }
void Scene_Game::ShowPanelCardInfo(Panel_GameDeck*, const TItem*) {}
void Scene_Game::RefreshMonsterCount() {}
void Scene_Game::RefreshBGM(bool) {}
void Scene_Game::Refresh() {}
void Scene_Game::HandleEvent(GameEvent& e) { Scene_Base::HandleEvent(e); }
bool Scene_Game::OnBack() { return true; }
void Scene_Game::OnSwapBoard() {}
void Scene_Game::OnSettings() {}
void Scene_Game::OnChatKey() {}

void Scene_Game::OnRollCard() {}
void Scene_Game::UseSkill() {}
void Scene_Game::RefreshSpawnableCards() {}
void Scene_Game::UseSpawnCard(int) {}
void Scene_Game::ShootSkill(engine::Vec3, Cell_Enemy&, int, float, float, bool, std::uint32_t, float) {}
void Scene_Game::RecycleSkill(engine::SpriteRenderer&) {}
engine::SceneObject* Scene_Game::PopTxtDamage() { return nullptr; }
engine::SceneObject* Scene_Game::PopTxtCritical() { return nullptr; }
engine::SceneObject* Scene_Game::PopTxtCp() { return nullptr; }
engine::SceneObject* Scene_Game::PopTxtMp() { return nullptr; }
void Scene_Game::PushTxtDamage(engine::SceneObject&) {}
void Scene_Game::PushTxtCritical(engine::SceneObject&) {}
void Scene_Game::PushTxtCp(engine::SceneObject&) {}
void Scene_Game::PushTxtMp(engine::SceneObject&) {}
void Scene_Game::SetSpeedRatioToParticles(engine::SceneObject&) {}

void Scene_Game::DescribeFields(engine::Fields& fields) { Scene_Base::DescribeFields(fields); }
void Scene_Game::OnCreate() { Scene_Base::OnCreate(); }
void Scene_Game::OnStart() { Scene_Base::OnStart(); }
void Scene_Game::OnUpdate() {}
void Scene_Game::OnDestroy() { Scene_Base::OnDestroy(); }
