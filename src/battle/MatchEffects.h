#pragma once

#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "net/Client.h"
#include "net/schema/WireMessages.h"

class Cell_Enemy;
class Panel_GameDeck;
enum class GameSoundTypes : std::int32_t;

namespace engine {
class SceneObject;
}  // namespace engine

// The kinds of floating text the match keeps in pools.
enum class TextKind { Damage, Critical, Cp, Mp };

// What the slot views, drag sources and drop targets use of the match
// scene: shots, the floating-text pools, the room's particle speed, sounds,
// the card information panel and the edge connection. The match scene's
// parts install themselves while they live; tests install their own. A lower
// piece never reaches the scene itself. Main thread only.
class MatchEffects {
public:
    // The installed services, or null outside a match.
    static MatchEffects* Get();
    // Replaces the installed services (null: none) and returns the previous.
    static MatchEffects* Install(MatchEffects* effects);

    // One projectile from `initPos` to the monster's centre, as it moves;
    // nothing is drawn once the monster is gone.
    virtual void ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime,
                            float scale, bool playSound, std::uint32_t param1, float alpha) = 0;
    virtual engine::SceneObject* PopText(TextKind kind) = 0;
    virtual void PushText(TextKind kind, engine::SceneObject& text) = 0;
    // Floats `label` up from `from` and gives it back to its pool when done.
    virtual void FloatLabel(TextKind kind, engine::SceneObject& label, engine::Vec3 from) = 0;
    virtual void SetSpeedRatioToParticles(engine::SceneObject& object) = 0;
    virtual void PlayBattleSound(GameSoundTypes type, int id) = 0;
    // A sound effect by name; an empty name plays nothing.
    virtual void PlayFX(const std::string& name) = 0;
    virtual void ShowPanelCardInfo(Panel_GameDeck* deck, const TItem* titem) = 0;
    // The joined room's mode, 0 without a room.
    virtual int RoomMode() const = 0;
    // Sends a request on the edge connection without loading indicator; a
    // callback waits for the reply (null on a time-out).
    virtual void Send(Packet::Type type, const WireObject& body, Client::PacketCallback callback = {}) = 0;

protected:
    ~MatchEffects() = default;
};
