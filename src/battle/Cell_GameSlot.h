#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "net/schema/WireMessages.h"

class Cell_Enemy;
class DropObject;
class GameDragObject;
class Panel_GameDeck;
class ResourceBuff;
class ResourceItem;

namespace engine {
class Animator;
class CanvasGroup;
class Fields;
class Image;
class Label;
class ParticleSystem;
class SceneObject;
}  // namespace engine

// The view of one of a board's 15 card cells. It draws the card the server
// reports for its place: the grade border, the card's model or picture once
// per level as pips (layouts "1" to "5" of `panelIconPos`, one marker per
// pip), a hero card's level and experience bar, the card's buffs, the
// objects that neighbouring cards cast onto it, and the spawn, merge,
// level-up and experience effects. It fires the card's shots and shows the
// card-point and magic-point labels the card earns. It decides nothing: it
// redraws from the card whenever the board refreshes, and rebuilds models
// and pips only when the card's icon or pip level changed.
//
// The card record is the board player's and is never written: the view's
// own flag of a card that reports a same neighbour (NEAR_SAME_CARD_SET_PARAM1)
// stays here and goes to the models' "Param1", so a merge request carries
// the server's own param1. Effects shown by ShowFX end when they have played
// and go with the slot. Main thread only.
class Cell_GameSlot : public engine::Component {
public:
    // Pip layouts exist for levels 1 to this; higher levels use the last.
    static constexpr int kMaxPipLevel = 5;
    // A pip grows this much when its card shoots, there and back, this fast.
    static constexpr float kBounceScale = 1.3f;
    static constexpr float kBounceTime = 0.05f;
    // Effects shown by ShowFX go at the latest after this long.
    static constexpr float kFXLifetime = 3.0f;
    static constexpr std::string_view kFXPath = "Units/VFX/Prefab/";

    struct BuffObject {
        engine::Handle<engine::SceneObject> go;
        const ResourceBuff* resBuff = nullptr;
    };

    // --- State ---------------------------------------------------------------
    // The place whose card this slot shows; -1 before the first refresh.
    int index = -1;
    // The player whose board this is; 0 when the board shows nobody.
    std::int64_t playerID = 0;
    engine::Handle<Panel_GameDeck> deck;
    // Made on the first frame; the board dims the slot through it during a drag.
    engine::Handle<engine::CanvasGroup> canvasGroup;

    // --- Scene references (each may be absent) -------------------------------
    engine::Handle<engine::SceneObject> contents;
    engine::Handle<engine::SceneObject> panelModel;
    engine::Handle<engine::SceneObject> panelIconPos;
    engine::Handle<engine::Image> iconTemplate;
    engine::Handle<DropObject> dropObject;
    engine::Handle<GameDragObject> dragObject;
    engine::Handle<engine::Image> imgBorder;
    engine::Handle<engine::Label> txtLevel;
    engine::Handle<engine::SceneObject> panelEXP;
    engine::Handle<engine::Image> imgEXP;
    engine::Handle<engine::SceneObject> trLabel;
    engine::Handle<engine::ParticleSystem> fxLeveUp;
    engine::Handle<engine::ParticleSystem> fxExpUp;
    engine::Handle<engine::ParticleSystem> fxSpwan;
    engine::Handle<engine::ParticleSystem> fxMerge;

    // Redraws the slot for place `index` of `tplayer`'s board; null player
    // and card when the board shows nobody. `titem` is a record of that
    // player's, which the slot keeps the player alive for: the neighbours'
    // refreshes read it until this slot's next one.
    void Refresh(std::shared_ptr<const TPlayer> tplayer, int index, const TItem* titem, bool animated);

    // Fires one shot of this slot's card at the monster; nothing without one.
    void UseSkill(Cell_Enemy* target, int itemDataID, float projectileTime, std::uint32_t param1, float alpha);
    // Floating "CP +{0}" and "MP +{0}" labels.
    void ShowCpLabel(std::uint32_t value);
    void ShowMpLabel(std::uint32_t value);
    // Shows the effect "Units/VFX/Prefab/" + name + ".prefab" on the slot;
    // the same effect shown again replaces the one still playing.
    void ShowFX(std::string_view name);

    const TItem* titem() const { return titem_.get(); }
    const ResourceItem* resItem() const { return _resItem; }
    // The value the models' "Param1" gets: the server's, or the view's own
    // same-neighbour flag for a card that reports one.
    int param1Shown() const;
    const std::vector<engine::Handle<engine::SceneObject>>& renderedIcons() const { return _renderedIcons; }
    float renderedIconScale() const { return _renderedIconScale; }
    const std::map<std::uint32_t, BuffObject>& buffs() const { return _buffs; }
    std::size_t nearObjectCount() const { return _nearObjects.size(); }
    std::size_t effectCount() const { return effects_.size(); }
    int useSkillCount() const { return _useSkillCount; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void HandleBuffAdded(const TBuff& buff);
    void HandleBuffRemoved(std::uint32_t id);

private:
    // What the last refresh showed, kept by value: the old record may be gone.
    struct Shown {
        bool hasCard = false;
        std::int64_t id = 0;
        std::int32_t dataID = 0;
        std::int32_t level = 1;
        std::int32_t exp = 0;
    };
    struct Effect {
        std::string name;
        engine::Handle<engine::SceneObject> go;
        float age = 0;
    };

    bool IsHeroCard() const;
    void RefreshBorder();
    void DrawHero(bool iconChanged);
    void DrawPips(bool rebuild);
    engine::SceneObject* PlacePip(const engine::SceneObject& marker);
    void ClearModels();
    void RefreshBuffs();
    void ShowAppearance(const Shown& previous);
    void RefreshNearObjects();
    void PlayHeroEffect(const Shown& previous);
    void SetAnimatorParams();
    void Reset();
    void ClearDrag();
    void ShowLabel(engine::SceneObject& label, bool magic);
    void BouncePip(engine::SceneObject& pip);
    void AgeEffects(float deltaTime);

    // Aliases the shown player, so that the record lives as long as the slot shows it.
    std::shared_ptr<const TItem> titem_;
    const ResourceItem* _resItem = nullptr;
    Shown shown_;
    int _lastLevel = -1;
    int _lastIconDataID = -1;
    std::optional<int> nearSameParam1_;
    std::map<std::uint32_t, BuffObject> _buffs;
    std::vector<std::pair<int, engine::Handle<engine::SceneObject>>> _nearObjects;
    std::vector<engine::Handle<engine::SceneObject>> _renderedIcons;
    float _renderedIconScale = 1;
    std::vector<engine::Handle<engine::Animator>> _animators;
    std::vector<Effect> effects_;
    int _useSkillCount = 0;
};
