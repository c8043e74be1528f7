#include "battle/Panel_GameDeck.h"

#include "engine/Fields.h"
#include "state/RoomMode.h"

void Panel_GameDeck::Refresh(std::shared_ptr<const TPlayer> tplayer, bool) { tplayer_ = std::move(tplayer); }
void Panel_GameDeck::Init() {}
void Panel_GameDeck::Init(engine::SceneObject&) {}
bool Panel_GameDeck::canControl() const { return isLocalPlayer; }
std::pair<int, int> Panel_GameDeck::IndexToCellPosition(int i) const { return {i % WIDTH, i / WIDTH}; }
int Panel_GameDeck::IndexToPlace(int i) const { return i; }
const std::vector<Cell_GameSlot*>& Panel_GameDeck::GetNearSlots(int) { return _tempSlots; }
Cell_GameSlot* Panel_GameDeck::SlotAtPlace(std::uint32_t) const { return nullptr; }
int Panel_GameDeck::GetOutUpgradeLevel(int) const { return 1; }
int Panel_GameDeck::GetInUpgradeLevel(int) const { return 1; }
void Panel_GameDeck::ShowMergeCard(const TItem*, bool) {}
void Panel_GameDeck::HandleUseSkill(const UnitShotSkill&) {}
void Panel_GameDeck::PlayHeroAttack() {}
void Panel_GameDeck::SayEmoticon(int) {}
void Panel_GameDeck::SayCharacter(const std::string&) {}
void Panel_GameDeck::ShowCenterLabel(const std::string&) {}
void Panel_GameDeck::OnUpgradeCard(int) {}
float Panel_GameDeck::HPBarWidth(std::uint32_t, std::uint32_t) { return kBarWidth; }
float Panel_GameDeck::GaugeFill(std::uint32_t, std::int32_t) { return 1; }
void Panel_GameDeck::DescribeFields(engine::Fields& fields) { engine::Component::DescribeFields(fields); }
void Panel_GameDeck::OnCreate() {}
void Panel_GameDeck::OnUpdate() {}
