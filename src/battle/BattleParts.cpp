/*
 * Connects the match scene to the helpers that draw shots, floating labels and particles, and to
 * the spawn control. Construction installs the object as the current MatchEffects and gives the
 * helpers their templates; destruction puts the earlier one back. A card shot message is first
 * turned into a plan, then fired either directly from the hero or through the slot that owns the
 * card. The room is looked up again on each call and may be absent, so the methods that read it
 * have a fallback or do nothing.
 */
#include "battle/BattleParts.h"

#include "app/GameManager.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/GameSounds.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "battle/SpawnControl.h"
#include "data/ItemIDs.h"
#include "data/ResourceManager.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "net/EdgeClient.h"
#include "state/Room.h"
#include "state/RoomMode.h"

namespace {

// Gives 0 when there is no room, no own player or no game state yet.
std::uint32_t MyDeckID(const Room* room) {
    const TPlayer* me = room ? room->myTRoomPlayer().get() : nullptr;
    return me && me->game ? me->game->deckID : 0;
}

// Gives 0 when the board is gone or shows no player.
std::int64_t ShownPlayerID(const engine::Handle<Panel_GameDeck>& deck) {
    const Panel_GameDeck* board = deck.Get();
    return board && board->tplayer() ? board->tplayer()->id : 0;
}

}  // namespace

BattleParts::BattleParts(Scene_Game& scene) : scene_(scene) {
    // What was installed before is kept so that the destructor can hand the role back.
    previousEffects_ = MatchEffects::Install(this);
    // Projectiles are placed under the same parent as the skill template; without a template no
    // holder is set.
    if (const engine::SceneObject* skill = scene.tplSkill.Get()) projectiles_.SetHolder(skill->Parent());
    texts_.SetTemplate(TextKind::Damage, scene.tplTxtDamage.Get());
    texts_.SetTemplate(TextKind::Critical, scene.tplTxtCritical.Get());
    texts_.SetTemplate(TextKind::Cp, scene.tplTxtCp.Get());
    texts_.SetTemplate(TextKind::Mp, scene.tplTxtMp.Get());
}

BattleParts::~BattleParts() {
    // Only when nothing else took over meanwhile.
    if (MatchEffects::Get() == this) MatchEffects::Install(previousEffects_);
}

void BattleParts::Step(float deltaTime) {
    projectiles_.Step(deltaTime);
    texts_.Step(deltaTime);
}

// ---------------------------------------------------------------- spawning and skill

void BattleParts::Refresh() {
    const Room* room = scene_.room();
    // The player may be null here and is still passed on, so the spawn control is refreshed even
    // without a room.
    const TPlayer* me = room ? room->myTRoomPlayer().get() : nullptr;
    SpawnControl::Refresh({scene_.txtCardPoint, scene_.txtSpawnCard, scene_.btSpawnCard}, me,
                          ResourceManager::Get().resSpawn);
}

void BattleParts::OnRollCard() {
    // The callback captures this object, so it must not run after the object is destroyed. It
    // tests resumeMatch when it runs, so a handler set after the roll began still takes over from
    // the packet.
    SpawnControl::OnRollCard(*this, [this] {
        if (resumeMatch) {
            resumeMatch();
            return;
        }
        PauseGame request;
        request.pause = false;
        Send(Packet::Type::PauseGame, request);
    });
}

void BattleParts::UseSkill() { SpawnControl::UseSkill(*this); }

void BattleParts::RefreshSpawnableCards() {
    const Room* room = scene_.room();
    engine::SceneObject* holder = scene_.panelSpawnableCard.Get();
    if (room == nullptr || holder == nullptr) return;
    // The callback leads back to UseSpawnCard through this object, so the cards must not call it
    // once the object is gone.
    SpawnControl::RefreshSpawnableCards(*holder, room->troom.spawnCards, [this](int idx) { UseSpawnCard(idx); });
}

void BattleParts::UseSpawnCard(int idx) { SpawnControl::UseSpawnCard(*this, idx); }

// ---------------------------------------------------------------- shots

BattleParts::CardShotPlan BattleParts::PlanCardShot(const CardShotSkill& l, std::uint32_t myDeckID,
                                                    std::int64_t lowerPlayerID, std::int64_t upperPlayerID,
                                                    int mode) {
    CardShotPlan plan;
    plan.lowerBoard = l.deckID == myDeckID;
    plan.hero = l.slotID == kHeroSlot;
    const bool shownPlayer = l.playerID == lowerPlayerID || l.playerID == upperPlayerID;
    // Fading depends on the player and not on the deck. In a PvP match with players 7 and 9 on the
    // boards, a shot of player 12 gets 0.5 and one of player 9 gets 1; outside PvP every shot gets
    // 1.
    plan.alpha = RoomMode::isPVP(mode) && !shownPlayer ? kOtherPlayersShotAlpha : 1.0f;
    // Overrides the fading above, so a hero's shot is fully opaque whoever fired it.
    if (plan.hero) plan.alpha = 1;
    return plan;
}

void BattleParts::HandleCardShotSkill(const CardShotSkill& l) {
    const Room* room = scene_.room();
    const CardShotPlan plan =
        PlanCardShot(l, MyDeckID(room), ShownPlayerID(scene_.myDeck), ShownPlayerID(scene_.otherDeck), RoomMode());
    // Any deck other than the player's own is sent to the upper board, including the decks of
    // players shown on neither.
    Panel_GameDeck* board = (plan.lowerBoard ? scene_.myDeck : scene_.otherDeck).Get();
    Cell_Enemy* target = scene_.GetUnit(static_cast<std::int64_t>(l.targetUnitID));
    if (board == nullptr) return;
    if (plan.hero) {
        // Checked before the attack is played, so the hero does not swing at a monster that no
        // longer has a view.
        if (target == nullptr) return;
        board->PlayHeroAttack();
        const engine::Image* icon = board->imgHeroIcon.Get();
        // The shot leaves from the hero's icon, or from the board's own position when there is no
        // icon.
        const engine::Vec3 from = (icon ? icon->Owner() : board->Owner()).Transform().Position();
        // A hero's shot is drawn as CARD_1000 whatever item the message names, and is heard only
        // when the board can be controlled by this player.
        ShootSkill(from, *target, ItemIDs::CARD_1000, l.projectileTime, kHeroShotScale, board->canControl(), l.param1,
                   plan.alpha);
        return;
    }
    Cell_GameSlot* slot = board->SlotAtPlace(l.slotID);
    // Either may be missing by the time the message is handled, and the shot is then dropped.
    if (slot == nullptr || target == nullptr) return;
    slot->UseSkill(target, static_cast<int>(l.dataItemID), l.projectileTime, l.param1, plan.alpha);
}

Projectiles::Shot ShotAt(engine::Vec3 from, const Cell_Enemy& target, int itemDataID, float projectileTime, float scale,
                         float alpha) {
    Projectiles::Shot shot;
    shot.from = from;
    shot.target = target.Owner();
    // The centre is stored relative to the owner's position, so adding it to wherever the owner is
    // later gives the centre again. An owner at height 3 with its centre at 3.5 gives an offset of
    // 0.5.
    shot.targetOffset = target.CenterPosition() - target.Owner().Transform().Position();
    shot.itemDataID = itemDataID;
    shot.projectileTime = projectileTime;
    shot.scale = scale;
    shot.alpha = alpha;
    return shot;
}

// The unnamed parameter is part of the MatchEffects interface and has no effect on the shot here.
void BattleParts::ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime,
                             float scale, bool playSound, std::uint32_t, float alpha) {
    projectiles_.ShootSkill(ShotAt(initPos, target, itemDataID, projectileTime, scale, alpha));
    if (!playSound) return;
    const ResourceItem* item = ResourceManager::Get().GetItemByID(itemDataID);
    // An item that cannot be found counts as an ordinary card, so a sound is still requested.
    const bool hero = item && item->ContainsTag(Tag::AVATAR_CARD);
    PlayBattleSound(hero ? GameSoundTypes::HERO_SHURIKEN_PROJECTILE_SHOT : GameSoundTypes::SHURIKEN_PROJECTILE_SHOT,
                    itemDataID);
}

void BattleParts::RecycleSkill(engine::SpriteRenderer& cell) { projectiles_.RecycleSkill(cell); }

// ---------------------------------------------------------------- texts and particles

engine::SceneObject* BattleParts::PopTxtDamage() { return texts_.Pop(TextKind::Damage); }
engine::SceneObject* BattleParts::PopTxtCritical() { return texts_.Pop(TextKind::Critical); }
engine::SceneObject* BattleParts::PopTxtCp() { return texts_.Pop(TextKind::Cp); }
engine::SceneObject* BattleParts::PopTxtMp() { return texts_.Pop(TextKind::Mp); }
// A label must be pushed back under the kind it was popped with, since the constructor gives each
// kind its own template.
void BattleParts::PushTxtDamage(engine::SceneObject& text) { texts_.Push(TextKind::Damage, text); }
void BattleParts::PushTxtCritical(engine::SceneObject& text) { texts_.Push(TextKind::Critical, text); }
void BattleParts::PushTxtCp(engine::SceneObject& text) { texts_.Push(TextKind::Cp, text); }
void BattleParts::PushTxtMp(engine::SceneObject& text) { texts_.Push(TextKind::Mp, text); }

void BattleParts::SetSpeedRatioToParticles(engine::SceneObject& object) {
    const Room* room = scene_.room();
    // Without a room the particles get the normal ratio of 1.
    particleSpeed_.Apply(object, room ? room->troom.speedRatio : 1.0f);
}

// ---------------------------------------------------------------- the scene's services

void BattleParts::PlayBattleSound(GameSoundTypes type, int id) { GameSounds::Play(type, id); }

void BattleParts::PlayFX(const std::string& name) {
    if (!name.empty()) GameManager::Get().PlayFX(name);
}

void BattleParts::ShowPanelCardInfo(Panel_GameDeck* deck, const TItem* titem) { scene_.ShowPanelCardInfo(deck, titem); }

// Without a room the mode is 0, and shots are planned with that value.
int BattleParts::RoomMode() const {
    const Room* room = scene_.room();
    return room ? room->mode : 0;
}

// The callback is moved on to the client, and it may be empty, as it is for the PauseGame request
// above.
void BattleParts::Send(Packet::Type type, const WireObject& body, Client::PacketCallback callback) {
    EdgeClient::Get().SendPacket(type, body, std::move(callback), false);
}
