#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "battle/MatchEffects.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"

class Panel_GameDeck;
class ResourceBuff;
class ResourceMap;
class ResourceUnit;

namespace engine {
class Animator;
class Fields;
class Image;
class Label;
class ParticleSystem;
class Slider;
class SpriteRenderer;
}  // namespace engine

// The view of one unit the edge server walks along a board's path: a
// monster, a boss or a bomb. The match scene clones one per unit id from its
// template, calls Initialize with the board the unit walks on and hands it
// the unit's records, moves and hits; the server decides positions, hits and
// deaths and the view only follows.
//
// Between two moves the view predicts: it aims at the last stated distance
// plus the stated speed times the server time since, and closes half of the
// gap each frame, so a late or early move never makes it jump. The distance
// is turned into a point of the board's path of the match's map.
//
// Everything the view starts (label tweens, the hit shake, the trailing
// slider, the timed shot effect, the one-second death fade) ends with it,
// whether it goes at the end of its fade or with the scene; labels in flight
// go back to their pools. Main thread only.
class Cell_Enemy : public engine::Component {
public:
    // The battle sounds of a monster (type numbers of the match sounds).
    struct Sound {
        static constexpr int MONSTER_SPAWN = 0;
        static constexpr int MONSTER_DEAD = 1;
        static constexpr int BOSS_MONSTER_SPAWN = 2;
        static constexpr int BOSS_MONSTER_DEAD = 3;
        static constexpr int SHURIKEN_PROJECTILE_HIT = 8;
        static constexpr int BOSS_MONSTER_SKILL_CAST = 19;
        static constexpr int MONSTER_HIT_BY_EFFECT = 20;
    };
    // Seconds the death effect plays before the view goes.
    static constexpr float kDeathFade = 1.0f;
    // Seconds the hit-point panel stays after the last hit.
    static constexpr float kDamageShowTime = 2.0f;
    // The sorting layer the model's sprite renderers draw on, with the match's UI.
    static constexpr int kSortingLayerUI = 0;

    // --- Scene references (each may be absent) -------------------------------
    engine::Handle<engine::ParticleSystem> fxDie;
    engine::Handle<engine::SceneObject> contents;
    engine::Handle<engine::Image> imgSprite;
    engine::Handle<engine::SceneObject> panelHP;
    engine::Handle<engine::SceneObject> trPanelHP;
    engine::Handle<engine::SceneObject> trPanelHPGauge;
    engine::Handle<engine::Slider> sliderHP1;
    engine::Handle<engine::Slider> sliderHP2;
    engine::Handle<engine::SceneObject> imgShadow;

    // --- Wiring ------------------------------------------------------------------
    // The board whose path the unit walks; the map and the server clock are
    // taken from the match scene, when there is one.
    void Initialize(Panel_GameDeck& deck);
    // The map whose paths the view walks; null places the unit at (0, 0).
    const ResourceMap* resMap = nullptr;
    // The edge server's clock in seconds; Initialize sets the edge client's.
    std::function<double()> serverClock;

    // --- Messages ----------------------------------------------------------------
    // Takes a unit record. The first one builds the view from the unit's
    // definition and returns false, with a warning and nothing built, when
    // the unit has none: the scene then drops the view.
    bool HandleTUnit(const TUnit& newTUnit, bool fixPosition, bool playSound);
    void HandleUnitMove(const UnitMove& l, bool fixPosition);
    void HandleAttacked(const UnitAttacked& l);
    void ShowCpLabel(std::uint32_t value);
    void ShowMpLabel(std::uint32_t value);
    // Removes the view: with `fadeIn` after the death effect, else at once.
    // The match scene hears of it at once either way.
    void Destroy(bool fadeIn);
    // Shows "Units/VFX/Prefab/" + name + ".prefab" at half the unit's height.
    void ShowFX(std::string_view name);

    // --- State -------------------------------------------------------------------
    const TUnit& tunit() const { return tunit_; }
    const ResourceUnit* resUnit() const { return _resUnit; }
    // World position of the unit's middle: where shots aim.
    engine::Vec3 CenterPosition() const;
    // The path distance shown and the one the server stated last.
    float localDistance() const { return _localPos.x; }
    float serverDistance() const { return _serverPos.x; }
    bool HasState(int flags) const { return (state_ & flags) == flags; }
    void AddState(int flags) { state_ |= flags; }
    void RemoveState(int flags) { state_ &= ~flags; }
    bool dying() const { return dying_; }
    // The buff instances shown, by id.
    std::size_t buffCount() const { return _buffs.size(); }
    // Labels in the air, for tests of the stack.
    int stacked = 0;
    float stackedHeight = 0;

    // Runs the frame's walk at once (it also runs every frame).
    void Step();

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct BuffObject {
        engine::Handle<engine::SceneObject> go;
        const ResourceBuff* resBuff = nullptr;
    };
    // A label out of its pool, to give back however the view ends.
    struct FlyingLabel {
        engine::Handle<engine::SceneObject> label;
        TextKind kind;
    };

    void Build(bool playSound);
    void BuildModel();
    void SetHP(float ratio, bool hidePanelWhenDeadAfter);
    void HandleBuffAdded(const TBuff& buff);
    void HandleBuffRemoved(std::uint32_t id);
    void ShowDamageLabel(std::uint32_t value);
    void ShowCriticalLabel(std::uint32_t value);
    void ShowStackedLabel(TextKind kind, const char* format, std::uint32_t value);
    // Runs the stack's rise and fade on a label and gives it back after 0.7 s.
    void ShowLabel(engine::SceneObject& label, TextKind kind);
    engine::SceneObject* TakeLabel(TextKind kind);
    void GiveBack(engine::ObjectId label);
    void ShowShot(const UnitAttacked& l);
    void PlaySound(int type, int id) const;
    void ReportGone();
    float HalfHeight() const;

    TUnit tunit_;
    bool hasRecord_ = false;
    int state_ = 0;
    const ResourceUnit* _resUnit = nullptr;
    std::map<std::uint32_t, BuffObject> _buffs;
    engine::Handle<Panel_GameDeck> deck;
    engine::Vec2 _serverPos{};
    engine::Vec2 _localPos{};
    engine::Vec2 _velocity{};
    engine::Handle<engine::SceneObject> _model;
    engine::Handle<engine::SceneObject> _trModel;
    std::vector<engine::Handle<engine::SpriteRenderer>> _spriteRenderers;
    engine::Handle<engine::Animator> _animator;
    double _lastTimeAt = -1;
    float _damageHideTimer = -1;
    std::vector<FlyingLabel> labels_;
    bool dying_ = false;
    bool reported_ = false;
};
