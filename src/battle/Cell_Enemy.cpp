/*
 * Turns the server's messages about one unit into what the player sees: a walking model, a
 * hit-point bar, buff effects, floating numbers and sounds. Initialize supplies board, map and
 * clock; the first accepted record then builds the model, and later records, moves and hits only
 * change stored state. Step turns that state into a place on the path, each frame and at once
 * after a snap. Labels are borrowed through TakeLabel and returned by GiveBack, on a timer or in
 * OnDestroy. Both ways of ending the view pass through ReportGone, which tells the scene once.
 */
#include "battle/Cell_Enemy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/UtilityResources.h"
#include "battle/BuffSync.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "battle/WorldUnits.h"
#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"
#include "data/Tag.h"
#include "engine/Animator.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/SpriteRenderer.h"
#include "net/EdgeClient.h"
#include "net/schema/RecordCopy.h"

namespace {

// Seconds the second slider takes to catch up with the first after a change.
constexpr float kTrailTime = 0.2f;
constexpr float kBossPanelWidth = 160;
// The rises of the damage labels and of the stacked labels.
constexpr float kDamageRise = WorldUnits(0.3f);
constexpr float kStackedRise = WorldUnits(0.15f);

// Half the room a stacked label takes: 70 % of its text's height, as a
// world-space label's text is drawn at 0.005 units per text pixel.
float StackHalfHeight(float textHeight) { return WorldUnits(textHeight * 0.7f * 0.005f) * 0.5f; }

// The text may sit on the label object itself or on a child; the result is null when neither has
// one, so callers check it.
engine::Label* TextOf(engine::SceneObject& label) {
    if (auto* text = label.GetComponent<engine::Label>()) return text;
    return label.GetComponentInChildren<engine::Label>(true);
}

void SetAlpha(engine::SceneObject& label, float alpha) {
    if (engine::Label* text = TextOf(label)) text->SetAlpha(alpha);
}

// An anchor that is unset or already destroyed gives the fallback's position, so labels still
// appear at the unit.
engine::Vec3 WorldOf(const engine::Handle<engine::SceneObject>& anchor, const engine::SceneObject& fallback) {
    const engine::SceneObject* at = anchor.Get();
    return (at ? at : &fallback)->Transform().Position();
}

// The handle is resolved only after the wait, so an object that went earlier is simply skipped.
engine::Routine DestroyAfter(engine::Handle<engine::SceneObject> object, float seconds) {
    co_await engine::WaitSeconds{seconds};
    if (engine::SceneObject* gone = object.Get()) gone->Destroy();
}

}  // namespace

void Cell_Enemy::Initialize(Panel_GameDeck& board) {
    deck = engine::Handle<Panel_GameDeck>(board);
    // Without a scene the map set by the caller stays; with one, the scene's map replaces it.
    if (Scene_Game* scene = Scene_Game::Get()) resMap = scene->resMap;
    // A clock put in place before this call is kept, which lets a caller drive the walk with its
    // own time.
    if (!serverClock) serverClock = [] { return EdgeClient::Get().serverTime(); };
}

void Cell_Enemy::OnCreate() {
    // The bar stays hidden until the first hit shows it.
    if (engine::SceneObject* panel = panelHP.Get()) panel->SetActive(false);
}

// --- Unit records --------------------------------------------------------------

bool Cell_Enemy::HandleTUnit(const TUnit& newTUnit, bool fixPosition, bool playSound) {
    // hasRecord_ is set only once a definition has been found, so after a refused record the next
    // one is again treated as the first.
    const bool first = !hasRecord_;
    if (first) {
        _resUnit = ResourceUnit::Get(newTUnit.dataID);
        if (!_resUnit) {
            engine::Log::Warning("Cell_Enemy: unit " + std::to_string(newTUnit.id) + " has no definition " +
                                 std::to_string(newTUnit.dataID) + "; it is not shown");
            return false;
        }
    }
    // A record without a buff list keeps the previous record's.
    std::unique_ptr<TUnitBuffs> previousBuffs = std::move(tunit_.buffs);
    const bool carriesBuffs = newTUnit.buffs != nullptr;
    // The old buff list was moved out above because this assignment replaces the whole record,
    // list included.
    tunit_ = CopyRecord(newTUnit);
    if (!carriesBuffs) tunit_.buffs = std::move(previousBuffs);
    hasRecord_ = true;
    // Building comes before the lines below because it finds the animator they set. It happens
    // once: a later record with another dataID does not change the model.
    if (first) Build(playSound);

    if (engine::Animator* animator = _animator.Get()) animator->SetBool("Dead", tunit_.dead);
    const bool boss = _resUnit->ContainsTag(Tag::BOSS);
    if (tunit_.dead) PlaySound(boss ? Sound::BOSS_MONSTER_DEAD : Sound::MONSTER_DEAD, _resUnit->id);
    // A maximum of 0 would divide by zero: such a unit shows an empty bar.
    SetHP(tunit_.maxHP > 0 ? static_cast<float>(tunit_.hp) / static_cast<float>(tunit_.maxHP) : 0.0f, true);

    // A missing list and an empty one differ: a missing list leaves the shown buffs alone, an
    // empty one removes them all.
    if (carriesBuffs) {
        SyncBuffs(
            _buffs, tunit_.buffs->buffs, [this](const TBuff& buff) { HandleBuffAdded(buff); },
            [this](std::uint32_t id) { HandleBuffRemoved(id); });
    }
    if (fixPosition) {
        // Restarting the time base at the present makes the elapsed time in Step close to zero.
        // With shown and stated distance equal, the unit lands on posX instead of gliding there.
        _lastTimeAt = serverClock ? serverClock() : 0.0;
        _serverPos.x = _localPos.x = tunit_.posX;
        Step();
    }
    return true;
}

void Cell_Enemy::Build(bool playSound) {
    // The scale is set first because BuildModel measures the model's world corners, which depend
    // on it.
    Transform().SetLocalScale(_resUnit->scale);
    if (engine::SceneObject* shadow = imgShadow.Get()) shadow->SetActive(!_resUnit->ContainsTag(Tag::NO_SHADOW));
    _spriteRenderers.clear();
    // A prefab takes precedence; the flat picture is used only for units without one.
    if (_resUnit->prefab) {
        BuildModel();
    } else if (engine::Image* image = imgSprite.Get()) {
        // Step mirrors whatever _trModel points to, so the picture turns with the path just as a
        // model does.
        _trModel = engine::Handle<engine::SceneObject>(image->Owner());
        const std::shared_ptr<const engine::Sprite> picture = _resUnit->sprite.Get();
        image->SetEnabled(picture != nullptr);
        if (picture) {
            image->sprite = *picture;
            if (picture->texture) {
                // The object takes the size of the picture's own rectangle within its texture, so
                // pictures of different sizes are not stretched to one frame.
                image->Transform().SetSize(picture->RectIn(picture->texture->Width(), picture->texture->Height()).size);
            }
        }
    }
    if (playSound) {
        PlaySound(_resUnit->ContainsTag(Tag::BOSS) ? Sound::BOSS_MONSTER_SPAWN : Sound::MONSTER_SPAWN, _resUnit->id);
    }
}

void Cell_Enemy::BuildModel() {
    // The model stands in for the flat picture, so the picture is switched off to avoid drawing
    // both.
    if (engine::Image* image = imgSprite.Get()) image->SetEnabled(false);
    engine::SceneObject* holder = contents.Get();
    engine::SceneObject& model = _resUnit->prefab.Get()->Instantiate(holder ? holder : &Owner());
    model.Transform().SetAnchoredPosition({0, 0});
    model.Transform().SetRotation(0);
    _model = engine::Handle<engine::SceneObject>(model);
    _trModel = _model;
    _animator = engine::Handle<engine::Animator>(model.GetComponent<engine::Animator>());
    if (engine::Animator* animator = _animator.Get()) animator->SetBool("Walk", true);
    for (engine::SpriteRenderer* renderer : model.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        renderer->sortingLayer = kSortingLayerUI;
        // Kept so that Step can update the drawing order each frame and Destroy can blank the
        // model without searching the children again.
        _spriteRenderers.emplace_back(renderer);
    }
    if (engine::SceneObject* panel = panelHP.Get()) {
        // The panel sits on the model's top edge.
        const engine::Vec3 at = panel->Transform().Position();
        // Measured only after the model has been placed and its rotation reset, since both move
        // its corners.
        const float top = model.Transform().WorldCorners()[1].y;
        panel->Transform().SetPosition({at.x, top, 0});
        if (_resUnit->ContainsTag(Tag::BOSS)) {
            // Only the width changes for a boss; the height stays as the template has it.
            panel->Transform().SetSize({kBossPanelWidth, panel->Transform().Size().y});
        }
    }
}

void Cell_Enemy::SetHP(float ratio, bool hidePanelWhenDeadAfter) {
    // The first slider jumps to the new ratio while the second glides there, so the gap between
    // them shows the loss. With 30 of 120 hit points the ratio is 0.25.
    if (engine::Slider* now = sliderHP1.Get()) now->SetValue(ratio);
    engine::Slider* trailing = sliderHP2.Get();
    if (!trailing) return;
    // A newer value takes over the trail: records and hits may come faster
    // than it settles.
    engine::Tweens::Get().Kill(*trailing);
    engine::Tween trail = engine::TweenValue(*trailing, ratio, kTrailTime);
    if (hidePanelWhenDeadAfter) {
        // The dead flag is read when the trail ends, not when it starts, so a record that arrives
        // in between decides whether the panel hides.
        trail.OnComplete([self = engine::Handle<Cell_Enemy>(this)] {
            Cell_Enemy* view = self.Get();
            if (!view || !view->tunit_.dead) return;
            if (engine::SceneObject* panel = view->panelHP.Get()) panel->SetActive(false);
        });
    }
}

// --- Moves and the walk ----------------------------------------------------------

void Cell_Enemy::HandleUnitMove(const UnitMove& l, bool fixPosition) {
    const double before = _lastTimeAt;
    _lastTimeAt = l.timestamp;
    _velocity.x = l.velX;
    // A negative time means no move or fixed record has come yet, so there is no shown place to
    // glide from and the unit must snap.
    if (before < 0 || fixPosition) {
        // The snap goes to the last record's place, not the move's.
        _serverPos.x = _localPos.x = tunit_.posX;
        Step();
    } else {
        // Only the target changes here; Step closes the gap over the following frames.
        _serverPos.x = l.posX;
    }
}

void Cell_Enemy::OnUpdate() { Step(); }

void Cell_Enemy::Step() {
    const Panel_GameDeck* board = deck.Get();
    // Without its board the unit has no path to walk, so the whole object is switched off.
    if (!board) {
        Owner().SetActive(false);
        return;
    }
    // With no clock the elapsed time is 0 and the unit just closes in on the last stated distance.
    const double now = serverClock ? serverClock() : _lastTimeAt;
    // A dead unit keeps its last shown distance, so it dies where the player saw it.
    if (!tunit_.dead) {
        const float elapsed = static_cast<float>(now - _lastTimeAt);
        // Stated distance 100, speed 50 and 0.2 s since the move give a target of 110; a unit
        // shown at 100 then goes to 105 in this step.
        const engine::Vec2 target{_serverPos.x + _velocity.x * elapsed, _serverPos.y};
        _localPos = _localPos + (target - _localPos) * 0.5f;
    }
    // Its sign decides which way the model faces below; with no map it stays 1 and the model is
    // not mirrored.
    float dir = 1;
    const engine::Vec2 point =
        resMap ? resMap->GetPointWithDistance(static_cast<std::int32_t>(board->localID), _localPos.x, dir, {0, 0}, true)
               : engine::Vec2{0, 0};
    Transform().SetLocalPosition({point.x, point.y, 0});
    if (engine::SceneObject* model = _trModel.Get()) {
        const engine::Vec3 scale = model->Transform().LocalScale();
        // The sign is applied to the absolute scale, because multiplying the current value by a
        // direction would flip the model back and forth from frame to frame.
        model->Transform().SetLocalScale({dir > 0 ? std::fabs(scale.x) : -std::fabs(scale.x), std::fabs(scale.y), 0});
    }
    // The timer starts below zero and is left alone once it has run out, so the panel is hidden
    // once per countdown and not on every frame.
    if (_damageHideTimer > 0) {
        _damageHideTimer -= engine::Time::DeltaTime();
        if (_damageHideTimer <= 0) {
            if (engine::SceneObject* panel = panelHP.Get()) panel->SetActive(false);
        }
    }
    // Lower units draw in front of higher ones.
    const int order = -static_cast<int>(point.y + 1000.0f);
    // A unit at height 200 gets order -1200 and one at 100 gets -1100, so the lower one has the
    // larger number. The offset of 1000 keeps the sum positive for heights above -1000, where the
    // cast rounds the same way throughout.
    for (const engine::Handle<engine::SpriteRenderer>& renderer : _spriteRenderers) {
        if (engine::SpriteRenderer* live = renderer.Get()) live->sortingOrder = order;
    }
}

engine::Vec3 Cell_Enemy::CenterPosition() const {
    const engine::Vec3 at = Transform().Position();
    const engine::Vec3 scale = Transform().WorldScale();
    // The half height is in the unit's local measure, so it is multiplied by the world scale
    // before being added to a world position.
    return {at.x, at.y + HalfHeight() * scale.y, at.z};
}

// Before a definition is known, a half height of 48 stands in.
float Cell_Enemy::HalfHeight() const { return _resUnit ? _resUnit->height * 0.5f : 48.0f; }

// --- Hits ----------------------------------------------------------------------

void Cell_Enemy::HandleAttacked(const UnitAttacked& l) {
    // Without a record there is no maximum to measure the hit against and no model to shake, so
    // the hit is dropped.
    if (!hasRecord_) return;
    engine::SceneObject* holder = contents.Get();
    // A hit without damage does not shake, and a shake still running is left to finish, so fast
    // hits do not pile their offsets on one another.
    if (l.damage != 0 && holder && !engine::Tweens::Get().IsTweening(*holder)) {
        engine::ShakeSettings shake;
        shake.strength = {10, 10, 10};
        shake.vibrato = 10;
        shake.randomness = 90;
        shake.fadeOut = true;
        engine::Tweens::Get().ShakePosition(*holder, 0.3f, shake).OnComplete([shaken = engine::Handle<engine::SceneObject>(holder)] {
            // Returns the holder to its origin, so no leftover offset from the shake carries over
            // to the next one.
            if (engine::SceneObject* object = shaken.Get()) object->Transform().SetLocalPosition({0, 0, 0});
        });
    }
    if (engine::SceneObject* panel = panelHP.Get()) panel->SetActive(true);
    // Each hit restarts the countdown, so the panel stays up through a series of hits.
    _damageHideTimer = kDamageShowTime;
    tunit_.hp = static_cast<std::int32_t>(l.hp);
    // The hit overwrites the stored hit points but not the dead flag, which comes with unit
    // records; hiding the panel of a dead unit is therefore left to HandleTUnit.
    SetHP(tunit_.maxHP > 0 ? static_cast<float>(tunit_.hp) / static_cast<float>(tunit_.maxHP) : 0.0f, false);
    if (l.critical) {
        ShowCriticalLabel(l.damage);
    } else {
        ShowDamageLabel(l.damage);
    }
    ShowShot(l);
    PlaySound(Sound::SHURIKEN_PROJECTILE_HIT, static_cast<int>(l.cardDataID));
}

void Cell_Enemy::ShowShot(const UnitAttacked& l) {
    const ResourceItem* card = ResourceItem::Get(static_cast<std::int32_t>(l.cardDataID));
    // A card with this tag shows its effect only for hits whose param1 is 1; cards without the tag
    // show it on every hit.
    if (!card || (card->ContainsTag(Tag::SHOW_SHOT_PREFAB_IF_PARAM1_SET) && l.param1 != 1)) return;
    const std::shared_ptr<const engine::Template> shot = card->shotPrefab.Get();
    if (!shot) return;
    engine::SceneObject& made = shot->Instantiate(&Owner());
    const engine::Vec3 centre = CenterPosition();
    // The effect is a child of the view but is placed in world space, at the unit's middle.
    made.Transform().SetPosition({centre.x, centre.y, 0});
    made.Transform().SetRotation(0);
    // The timer is the view's own: the effect goes with the view if that goes first.
    StartRoutine(DestroyAfter(engine::Handle<engine::SceneObject>(made), card->shotPrefabTime));
}

// --- Buffs ---------------------------------------------------------------------

void Cell_Enemy::HandleBuffAdded(const TBuff& buff) {
    const ResourceBuff* resBuff = ResourceBuff::Get(buff.dataID);
    // An unknown buff is not stored, so SyncBuffs offers it again with each record that lists it,
    // and it is turned away here each time.
    if (!resBuff) return;
    BuffObject shown{.go = {}, .resBuff = resBuff};
    if (const std::shared_ptr<const engine::Template> effect = resBuff->prefab.Get()) {
        // The pooled object arrives switched off and may carry the place and scale of its last
        // use, so both are set before it is switched on.
        engine::SceneObject& go = TakeBuffEffect(effect, Owner());
        const bool ground = resBuff->ContainsTag(Tag::GROUND);
        // Ground effects sit at the unit's feet, the others at its middle.
        go.Transform().SetLocalPosition({0, ground ? 0.0f : HalfHeight(), 0});
        go.Transform().SetLocalScale(_resUnit ? _resUnit->particleScale : engine::Vec3{1, 1, 1});
        go.SetActive(true);
        shown.go = engine::Handle<engine::SceneObject>(go);
    }
    // Stored even when the buff has no effect object; otherwise SyncBuffs would count it as new on
    // the next record and repeat its sound.
    _buffs[buff.id] = shown;
    if (_resUnit) {
        const bool boss = _resUnit->ContainsTag(Tag::BOSS);
        // A boss is heard casting, under its unit id; other units are heard being hit, under the
        // buff's data id.
        PlaySound(boss ? Sound::BOSS_MONSTER_SKILL_CAST : Sound::MONSTER_HIT_BY_EFFECT, boss ? _resUnit->id : buff.dataID);
    }
}

void Cell_Enemy::HandleBuffRemoved(std::uint32_t id) {
    const auto found = _buffs.find(id);
    if (found == _buffs.end()) return;
    // Copied because erasing the entry ends the life of what the iterator points to.
    const BuffObject shown = found->second;
    _buffs.erase(found);
    // For these buffs only the entry is forgotten; the effect object is neither returned to its
    // pool nor destroyed here.
    if (shown.resBuff && shown.resBuff->ContainsTag(Tag::MANUAL_DESTROY_PREFAB)) return;
    ReturnBuffEffect(shown.go);
}

// --- Labels ----------------------------------------------------------------------

engine::SceneObject* Cell_Enemy::TakeLabel(TextKind kind) {
    MatchEffects* effects = MatchEffects::Get();
    engine::SceneObject* label = effects ? effects->PopText(kind) : nullptr;
    // Every label taken is noted with its kind, so that it goes back to the matching pool even if
    // the view ends while it is in flight.
    if (label) labels_.push_back({engine::Handle<engine::SceneObject>(label), kind});
    return label;
}

void Cell_Enemy::GiveBack(engine::ObjectId label) {
    const auto flying = std::ranges::find_if(labels_, [label](const FlyingLabel& f) { return f.label.Id() == label; });
    // A label no longer on the list has already been returned; stopping here keeps it from
    // entering the pool twice.
    if (flying == labels_.end()) return;
    const FlyingLabel back = *flying;
    labels_.erase(flying);
    MatchEffects* effects = MatchEffects::Get();
    engine::SceneObject* object = back.label.Get();
    if (effects && object) effects->PushText(back.kind, *object);
}

void Cell_Enemy::ShowDamageLabel(std::uint32_t value) {
    engine::SceneObject* label = TakeLabel(TextKind::Damage);
    if (!label) return;
    if (engine::Label* text = TextOf(*label)) text->text = std::to_string(value);
    const engine::Handle<engine::SceneObject> gauge = trPanelHPGauge;
    const engine::Handle<Cell_Enemy> self(this);
    const engine::Handle<engine::SceneObject> held(label);
    label->Transform().SetPosition(WorldOf(gauge, Owner()));
    // The label starts invisible. It fades in over 0.1 s, rises for 0.4 s, fades out from 0.3 s
    // and is handed back at 0.4 s.
    SetAlpha(*label, 0);
    engine::Tweens& tweens = engine::Tweens::Get();
    // Each tween carries the view's id: the view's end stops them all.
    tweens.Virtual(0, 1, 0.1f, [held](float a) {
        if (engine::SceneObject* l = held.Get()) SetAlpha(*l, a);
    }).SetId(*this);
    // The gauge's position is read at every step, so the number follows the walking unit while it
    // rises.
    tweens.Virtual(0, kDamageRise, 0.4f, [held, gauge, self](float v) {
        engine::SceneObject* l = held.Get();
        Cell_Enemy* view = self.Get();
        if (l && view) l->Transform().SetPosition(WorldOf(gauge, view->Owner()) + engine::Vec3{0, v, 0});
    }).SetId(*this);
    tweens.Virtual(1, 0, 0.1f, [held](float a) {
        if (engine::SceneObject* l = held.Get()) SetAlpha(*l, a);
    }).SetDelay(0.3f).SetId(*this);
    // This tween changes nothing; it serves as a timer that hands the label back when the rise is
    // over.
    tweens.Virtual(0, 1, 0.4f, [](float) {}).SetId(*this).OnComplete([self, id = held.Id()] {
        if (Cell_Enemy* view = self.Get()) view->GiveBack(id);
    });
}

void Cell_Enemy::ShowCriticalLabel(std::uint32_t value) {
    engine::SceneObject* label = TakeLabel(TextKind::Critical);
    if (!label) return;
    engine::Label* text = TextOf(*label);
    if (text) text->text = std::to_string(value);
    engine::Tweens& tweens = engine::Tweens::Get();
    // The label starts at double size and springs back to normal, which sets a critical hit apart
    // from a plain one.
    label->Transform().SetLocalScale({2, 2, 2});
    tweens.Scale(*label, {1, 1, 1}, 0.15f).SetEase(engine::Ease::OutElastic).SetId(*this);
    // The search result is compared with the label itself, so a root object that matches the name
    // is not taken for the backing picture.
    if (engine::SceneObject* back = label->Search("Image"); back && back != label) {
        if (auto* image = back->GetComponent<engine::Image>()) {
            // The fade below ends at zero, so a label coming back from the pool needs its picture
            // made visible again.
            image->color = engine::Color{1, 1, 1, 1};
            const float width = text ? text->PreferredWidth() : 0.0f;
            // Shifts the picture left by half of the text width plus 65: a text 100 wide gives
            // -82.5. The width is read after the new number has been set.
            back->Transform().SetAnchoredPosition({-(width + 65) * 0.5f, 0});
            tweens.Fade(*image, 0, 0.3f).SetDelay(0.4f).SetId(*this);
        }
    }
    ShowLabel(*label, TextKind::Critical);
}

void Cell_Enemy::ShowCpLabel(std::uint32_t value) { ShowStackedLabel(TextKind::Cp, "CP +", value); }
void Cell_Enemy::ShowMpLabel(std::uint32_t value) { ShowStackedLabel(TextKind::Mp, "MP +", value); }

void Cell_Enemy::ShowStackedLabel(TextKind kind, const char* prefix, std::uint32_t value) {
    engine::SceneObject* label = TakeLabel(kind);
    if (!label) return;
    if (engine::Label* text = TextOf(*label)) text->text = prefix + std::to_string(value);
    ShowLabel(*label, kind);
}

void Cell_Enemy::ShowLabel(engine::SceneObject& label, TextKind /*kind*/) {
    const engine::Label* text = TextOf(label);
    // A label without a text component counts as having no height, so it takes no room in the
    // stack.
    const float h = StackHalfHeight(text ? text->PreferredHeight(text->Transform().Size().x) : 0.0f);
    const float offset = stackedHeight + h;
    // Each label is centred in its own slot. With half heights of 0.1, the first sits at 0.1 and
    // leaves the stack at 0.2; the second sits at 0.3 and leaves it at 0.4.
    stackedHeight = offset + h;
    const bool firstOfStack = stacked == 0;
    stacked += 1;
    const engine::Handle<engine::SceneObject> anchor = trPanelHP;
    const engine::Handle<Cell_Enemy> self(this);
    const engine::Handle<engine::SceneObject> held(label);
    label.Transform().SetPosition(WorldOf(anchor, Owner()) + engine::Vec3{0, offset, 0});
    // Labels end their flight fully faded, so a reused one must be made opaque again.
    SetAlpha(label, 1);
    // The anchor is read at every step: the label rides along with the unit.
    const auto place = [held, anchor, self, offset](float v) {
        engine::SceneObject* l = held.Get();
        Cell_Enemy* view = self.Get();
        if (l && view) l->Transform().SetPosition(WorldOf(anchor, view->Owner()) + engine::Vec3{0, offset + v, 0});
    };
    engine::Tweens& tweens = engine::Tweens::Get();
    // Only the label that opened the stack resets it, after 0.4 s. A label shown 0.3 s after the
    // first is placed above it; one shown at 0.5 s starts again at the bottom.
    tweens.Virtual(0, kStackedRise, 0.4f, place).SetId(*this).OnComplete([self, firstOfStack] {
        Cell_Enemy* view = self.Get();
        if (!view || !firstOfStack) return;
        view->stacked = 0;
        view->stackedHeight = 0;
    });
    tweens.Virtual(1, 0, 0.3f, [held, place](float a) {
        // The rise is over by now, so the label is held at its full height while it fades and
        // still follows the unit.
        place(kStackedRise);
        if (engine::SceneObject* l = held.Get()) SetAlpha(*l, a);
    }).SetDelay(0.4f).SetId(*this);
    // An empty tween as timer: 0.4 s of rise and 0.3 s of fade make the 0.7 s after which the
    // label goes back.
    tweens.Virtual(0, 1, 0.7f, [](float) {}).SetId(*this).OnComplete([self, id = held.Id()] {
        if (Cell_Enemy* view = self.Get()) view->GiveBack(id);
    });
}

// --- Effects and the end ---------------------------------------------------------

void Cell_Enemy::ShowFX(std::string_view name) {
    if (name.empty()) return;
    const std::shared_ptr<const engine::Template> effect =
        Utility::LoadTemplate("Units/VFX/Prefab/" + std::string(name) + ".prefab");
    // A name with no matching template shows nothing.
    if (!effect) return;
    effect->Instantiate(&Owner()).Transform().SetLocalPosition({0, HalfHeight(), 0});
}

void Cell_Enemy::Destroy(bool fadeIn) {
    // Asking for the fade again while it runs starts no second effect or timer, whereas a call
    // without the fade still removes the view at once.
    if (fadeIn && !dying_) {
        dying_ = true;
        if (engine::SceneObject* shadow = imgShadow.Get()) shadow->SetActive(false);
        for (const engine::Handle<engine::SpriteRenderer>& renderer : _spriteRenderers) {
            // The model's sprites turn fully transparent, leaving the death effect alone on
            // screen.
            if (engine::SpriteRenderer* live = renderer.Get()) live->color = engine::Color{0, 0, 0, 0};
        }
        if (engine::ParticleSystem* fx = fxDie.Get()) fx->Play();
        // A routine of the view's own: it ends with the view.
        StartRoutine(DestroyAfter(engine::Handle<engine::SceneObject>(Owner()), kDeathFade));
    } else if (!fadeIn) {
        Owner().Destroy();
    }
    // The scene is told now, not when the fade ends, so it can let go of the unit while the effect
    // still plays.
    ReportGone();
}

void Cell_Enemy::PlaySound(int type, int id) const {
    if (MatchEffects* effects = MatchEffects::Get()) effects->PlayBattleSound(static_cast<GameSoundTypes>(type), id);
}

void Cell_Enemy::ReportGone() {
    if (reported_) return;
    // Set before the scene is called, so that a call that leads back here stops at the check
    // above.
    reported_ = true;
    if (Scene_Game* scene = Scene_Game::Get()) scene->DestroyUnit(*this);
}

void Cell_Enemy::OnDestroy() {
    // Whatever ends the view (its fade, a hit, the scene's unload), what it
    // started ends with it: the label tweens run on no object of the view.
    engine::Tweens::Get().KillById(engine::TweenIdOf(*this));
    while (!labels_.empty()) GiveBack(labels_.back().label.Id());
    // Covers a view that ends without Destroy having been called; after Destroy it does nothing.
    ReportGone();
}

void Cell_Enemy::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    // Only the scene references are listed; the map, the clock and the board are set at run time
    // through Initialize.
    fields.Field("fxDie", fxDie);
    fields.Field("contents", contents);
    fields.Field("imgSprite", imgSprite);
    fields.Field("panelHP", panelHP);
    fields.Field("trPanelHP", trPanelHP);
    fields.Field("trPanelHPGauge", trPanelHPGauge);
    fields.Field("sliderHP1", sliderHP1);
    fields.Field("sliderHP2", sliderHP2);
    fields.Field("imgShadow", imgShadow);
}
