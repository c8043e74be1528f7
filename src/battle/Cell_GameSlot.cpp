/*
 * Keeps one board cell's drawing in step with the card record it is given. Refresh is the hub: it
 * copies what was shown before, takes the new record, redraws the border, then the hero model or
 * the pips, then buffs, neighbours' objects and effects, and stores the new values last for the
 * next comparison. `_lastIconDataID` and `_lastLevel` decide whether models are rebuilt; a rebuild
 * fills `_renderedIcons` and `_animators`, which UseSkill reads. OnStart has to run before a
 * rebuild, since it hides the template that ClearModels would otherwise destroy. OnUpdate ages the
 * ShowFX effects.
 */
#include "battle/Cell_GameSlot.h"

#include <algorithm>
#include <cmath>

#include "app/components/GlobalData.h"
#include "app/core/UtilityResources.h"
#include "battle/BuffSync.h"
#include "battle/Cell_Enemy.h"
#include "battle/GameDrag.h"
#include "battle/GameSounds.h"
#include "battle/MatchEffects.h"
#include "battle/Panel_GameDeck.h"
#include "data/ResourceItemExtensions.h"
#include "data/ResourceManager.h"
#include "engine/Animator.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "state/RoomMode.h"
#include "ui/PopupParts.h"

namespace {

using PopupParts::SetShown;

// Inactive children are spared, which is how the hidden icon template outlives its clones.
void DestroyActiveChildren(engine::SceneObject& parent) {
    for (engine::SceneObject* child : parent.Children()) {
        if (child->ActiveSelf()) child->Destroy();
    }
}

// A handle whose object has already gone gives null, so destroying twice does nothing.
void DestroyObject(const engine::Handle<engine::SceneObject>& handle) {
    if (engine::SceneObject* object = handle.Get()) object->Destroy();
}

// A model turned to face the other way: this engine draws in the plane, so a
// half turn about the vertical axis is a mirrored x.
void FaceAround(engine::SceneObject& object, bool turned) {
    // Working from the absolute value makes repeated calls harmless: an x of -1 turned again stays
    // -1 instead of flipping back to 1.
    engine::Vec3 scale = object.Transform().LocalScale();
    scale.x = turned ? -std::fabs(scale.x) : std::fabs(scale.x);
    object.Transform().SetLocalScale(scale);
}

// Card models differ in their animator parameters, so a name the controller lacks is skipped;
// FindParameter gives a negative index for it.
void SetIntegerIfPresent(engine::Animator& animator, std::string_view name, int value) {
    const engine::AnimatorController* controller = animator.Controller();
    if (controller && controller->FindParameter(name) >= 0) animator.SetInteger(name, value);
}

// The speed ratio is set before the start, and the object is made active first so that Play acts
// on a live effect.
void PlayEffect(engine::ParticleSystem& effect) {
    if (MatchEffects* effects = MatchEffects::Get()) effects->SetSpeedRatioToParticles(effect.Owner());
    effect.Owner().SetActive(true);
    effect.Play(true);
}

// Looks through the whole subtree, as an effect may consist of several systems. With no particle
// system at all the answer is false.
bool IsPlaying(engine::SceneObject& object) {
    const auto systems = object.GetComponentsInChildren<engine::ParticleSystem>();
    return std::any_of(systems.begin(), systems.end(), [](const engine::ParticleSystem* s) { return s->IsPlaying(); });
}

}  // namespace

// ---------------------------------------------------------------- refresh

void Cell_GameSlot::Refresh(std::shared_ptr<const TPlayer> tplayer, int placeIndex, const TItem* titem,
                            bool animated) {
    // Copied before anything changes: the appearance, sound and hero effect steps below compare
    // the new card with this.
    const Shown previous = shown_;
    const std::int64_t previousPlayerID = playerID;
    playerID = tplayer ? tplayer->id : 0;
    index = placeIndex;
    // The aliasing constructor points at the card but shares ownership of the player. `tplayer` is
    // moved from here, so its id has to be read above.
    titem_ = titem ? std::shared_ptr<const TItem>(std::move(tplayer), titem) : nullptr;
    _resItem = titem ? ResourceItemExtensions::GetData(titem) : nullptr;
    SetShown(contents, titem && titem->id != 0);

    // A non-zero fakeDataID takes precedence as the key. An empty place has key 0, while
    // `_lastIconDataID` starts at -1, so the first refresh counts as a change even without a card.
    const int iconKey = titem ? (titem->fakeDataID != 0 ? titem->fakeDataID : titem->dataID) : 0;
    const bool iconChanged = iconKey != _lastIconDataID;
    _lastIconDataID = iconKey;
    // Level 7 is clamped to 5 and draws layout "5"; an empty place gives 0, which has no layout.
    const int pipLevel = std::clamp(titem ? titem->level : 0, 0, kMaxPipLevel);
    const bool layoutChanged = pipLevel != _lastLevel;
    _lastLevel = pipLevel;
    if (iconChanged) RefreshBorder();

    if (_resItem == nullptr) {
        // Models and pips are left alone here; the key of 0 stored above makes the next card with
        // another key rebuild them.
        Reset();
        if (iconChanged) ClearDrag();
    } else {
        if (IsHeroCard()) {
            DrawHero(iconChanged);
        } else {
            DrawPips(iconChanged || layoutChanged);
        }
        // Only a card change on the same player's board makes the spawn sound. Switching the view
        // to another player changes many cards at once and stays silent.
        if (playerID == previousPlayerID && _resItem->id != previous.dataID) {
            if (iconChanged) ClearDrag();
            if (MatchEffects* effects = MatchEffects::Get()) {
                effects->PlayBattleSound(GameSoundTypes::SHURIKEN_SPAWN, _resItem->id);
            }
        }
        RefreshBuffs();
        if (animated) ShowAppearance(previous);
        // Has to come before SetAnimatorParams, which sends the same-neighbour flag worked out
        // here to the models.
        RefreshNearObjects();
        if (IsHeroCard()) {
            PlayHeroEffect(previous);
        } else {
            SetAnimatorParams();
        }
    }
    // Stored only now, after the last use of `previous`. An empty place stores the defaults, level
    // 1 and exp 0, which PlayHeroEffect later compares against.
    shown_ = titem ? Shown{true, titem->id, titem->dataID, titem->level, titem->exp} : Shown{};
    if (DropObject* drop = dropObject.Get()) {
        drop->deck = deck;
        drop->Refresh(index, titem, playerID);
    }
}

bool Cell_GameSlot::IsHeroCard() const { return _resItem && _resItem->ContainsTag(Tag::AVATAR_CARD); }

// The view's flag wins even when it is 0: a card with a server param1 of 5 and a flag of 0 shows
// 0. Without a flag the server's value is used, or 0 for an empty slot.
int Cell_GameSlot::param1Shown() const {
    if (nearSameParam1_) return *nearSameParam1_;
    return titem_ ? titem_->param1 : 0;
}

// Relies on `_resItem` being set already. A missing grade sprite disables the image rather than
// leaving the former card's border in view.
void Cell_GameSlot::RefreshBorder() {
    engine::Image* border = imgBorder.Get();
    if (border == nullptr) return;
    if (_resItem == nullptr) {
        border->SetEnabled(false);
        return;
    }
    GlobalData* global = GlobalData::Get();
    border->sprite = global ? global->GetGradeSprite(_resItem->grade) : engine::Sprite{};
    border->SetEnabled(static_cast<bool>(border->sprite));
}

// Level and experience are redrawn at each refresh, but the model only when the icon changed, so a
// hero gaining experience keeps its running animation.
void Cell_GameSlot::DrawHero(bool iconChanged) {
    if (engine::Label* level = txtLevel.Get()) {
        level->Owner().SetActive(true);
        level->text = std::to_string(titem_->level);
    }
    SetShown(panelEXP, true);
    if (engine::Image* bar = imgEXP.Get()) {
        // The step is looked up by the current level, with 0 when there is none. With exp 30 of
        // 120 the bar fills to 0.25; the casts keep the division from being cut to a whole number.
        const std::int32_t needed = _resItem->heroEXP.Get(titem_->level, 0);
        if (needed > 0) {
            bar->SetFillAmount(static_cast<float>(titem_->exp) / static_cast<float>(needed));
        } else {
            // A level without an experience step has no bar to fill.
            if (iconChanged || bar->FillAmount() != 0) {
                engine::Log::Warning("Cell_GameSlot: hero card " + std::to_string(_resItem->id) +
                                     " has no experience step at level " + std::to_string(titem_->level));
            }
            bar->SetFillAmount(0);
        }
    }
    if (!iconChanged) return;
    engine::SceneObject* holder = panelModel.Get();
    const auto model = _resItem->prefab.Get();
    if (holder == nullptr) return;
    if (model == nullptr) {
        // A hero without its model shows its picture once, where the pips go.
        ClearModels();
        engine::Image* source = iconTemplate.Get();
        if (source == nullptr) return;
        // With no model PlacePip takes its template branch, and the template serves as its own
        // marker, so the picture lands at the template's place and scale.
        if (engine::SceneObject* pip = PlacePip(source->Owner())) _renderedIcons.emplace_back(pip);
        return;
    }
    ClearModels();
    // The old children have to be cleared before this, or the new instance would be destroyed
    // along with them.
    engine::SceneObject& instance = model->Instantiate(holder);
    instance.Transform().SetLocalPosition({_resItem->prefabOffset.x, _resItem->prefabOffset.y, 0});
    const MatchEffects* effects = MatchEffects::Get();
    const bool cooperative = effects && RoomMode::isCooperative(effects->RoomMode());
    const Panel_GameDeck* board = deck.Get();
    // The holder is mirrored rather than the instance, so the model's own scale is untouched.
    // UseSkill later turns the same holder towards its target.
    FaceAround(*holder, cooperative || (board && board->localID == 1));
    if (auto* animator = instance.GetComponentInChildren<engine::Animator>()) _animators.emplace_back(animator);
}

// Hides the hero's level and bar first, since the slot may have held a hero before. A level 3 card
// then looks up the child named "3" and gets one pip for each marker in it.
void Cell_GameSlot::DrawPips(bool rebuild) {
    SetShown(txtLevel, false);
    SetShown(panelEXP, false);
    engine::SceneObject* icons = panelIconPos.Get();
    engine::SceneObject* layout = icons && _lastLevel > 0 ? icons->Search(std::to_string(_lastLevel)) : nullptr;
    // Without a layout for the level the pips of before stay.
    if (!rebuild || layout == nullptr) return;
    ClearModels();
    for (std::size_t i = 0; i < layout->ChildCount(); ++i) {
        engine::SceneObject* pip = PlacePip(layout->GetChild(i));
        if (pip == nullptr) continue;
        _renderedIcons.emplace_back(pip);
        // Each pip overwrites the value, so the last marker's x scale stands for the whole set
        // when pips bounce and shoot.
        _renderedIconScale = pip->Transform().LocalScale().x;
    }
}

// Makes one pip from the card's model, or from the icon template if the model or its holder is
// absent; null when neither source exists. Animators found in a model are collected for
// SetAnimatorParams.
engine::SceneObject* Cell_GameSlot::PlacePip(const engine::SceneObject& marker) {
    engine::SceneObject* pip = nullptr;
    const auto model = _resItem->prefab.Get();
    if (engine::SceneObject* holder = panelModel.Get(); model && holder) {
        pip = &model->Instantiate(holder);
        if (auto* animator = pip->GetComponentInChildren<engine::Animator>()) _animators.emplace_back(animator);
    } else if (engine::Image* source = iconTemplate.Get()) {
        pip = &engine::SceneObject::Clone(source->Owner(), source->Owner().Parent());
        // The template was made inactive in OnStart, so the clone has to be switched on. Being
        // active is also what lets ClearModels find it later.
        pip->SetActive(true);
        // A clone is made from the template's description, which names its
        // pictures but cannot carry one drawn at run time (a card's face):
        // each pip is given the picture itself.
        if (auto* image = pip->GetComponent<engine::Image>()) {
            const auto picture = _resItem->sprite.Get();
            image->sprite = picture ? *picture : engine::Sprite{};
        }
    }
    if (pip == nullptr) return nullptr;
    // Position is used instead of the local one because a layout marker hangs under a different
    // parent than the pip.
    pip->Transform().SetPosition(marker.Transform().Position());
    pip->Transform().SetLocalScale(marker.Transform().LocalScale());
    return pip;
}

// Drops the handles together with the objects they point to. Pips may sit under the model holder
// or beside the template, so both parents are emptied.
void Cell_GameSlot::ClearModels() {
    _renderedIcons.clear();
    _animators.clear();
    if (engine::SceneObject* holder = panelModel.Get()) DestroyActiveChildren(*holder);
    if (engine::Image* source = iconTemplate.Get()) {
        if (engine::SceneObject* parent = source->Owner().Parent()) DestroyActiveChildren(*parent);
    }
}

// The two handlers do the writing to `_buffs`; a buff whose definition is unknown is not entered,
// so it still counts as new next time.
void Cell_GameSlot::RefreshBuffs() {
    SyncBuffs(
        _buffs, titem_->buffs, [this](const TBuff& buff) { HandleBuffAdded(buff); },
        [this](std::uint32_t id) { HandleBuffRemoved(id); });
}

void Cell_GameSlot::HandleBuffAdded(const TBuff& buff) {
    const ResourceBuff* definition = ResourceManager::Get().GetBuffByID(buff.dataID);
    // Tried again at a later refresh, when the data may know it.
    if (definition == nullptr) return;
    MatchEffects* effects = MatchEffects::Get();
    auto effect = definition->prefab.Get();
    // Cards that are not heroes prefer the skill prefab, but only when the buff has a main prefab
    // too; without that nothing is shown.
    if (effect && !IsHeroCard()) {
        if (auto skillEffect = definition->skillPrefab.Get()) effect = skillEffect;
    }
    engine::Handle<engine::SceneObject> go;
    if (effect) {
        engine::SceneObject& instance = TakeBuffEffect(effect, Owner());
        instance.Transform().SetLocalPosition({0, 0, 0});
        instance.SetActive(true);
        if (effects) effects->SetSpeedRatioToParticles(instance);
        go = instance;
    }
    // The entry is made even without an effect, with an empty handle, so the buff counts as
    // handled and its sound is not played at each refresh.
    _buffs[buff.id] = BuffObject{go, definition};
    if (effects && definition->sound) effects->PlayFX(*definition->sound);
}

void Cell_GameSlot::HandleBuffRemoved(std::uint32_t id) {
    const auto found = _buffs.find(id);
    if (found == _buffs.end()) return;
    // A copy, because the erase below frees the entry that `found` points to.
    const BuffObject removed = found->second;
    _buffs.erase(found);
    // Effects with this tag are not handed back here; only the slot's record of them goes.
    if (!removed.resBuff->ContainsTag(Tag::MANUAL_DESTROY_PREFAB)) ReturnBuffEffect(removed.go);
}

// Works by card id, so the same card gaining a level is no new appearance. A new card at level 1
// plays `fxSpwan`, one at level 2 or above `fxMerge`; heroes get only the scale reset.
void Cell_GameSlot::ShowAppearance(const Shown& previous) {
    if (previous.hasCard && previous.id == titem_->id) return;
    Owner().Transform().SetLocalScale({1, 1, 1});
    if (IsHeroCard()) return;
    if (engine::ParticleSystem* effect = (titem_->level < 2 ? fxSpwan : fxMerge).Get()) PlayEffect(*effect);
    const Panel_GameDeck* board = deck.Get();
    engine::Animator* hero = board ? board->animatorHero.Get() : nullptr;
    if (hero && hero->IsActiveAndEnabled()) hero->SetTrigger("Spawn");
}

void Cell_GameSlot::RefreshNearObjects() {
    Panel_GameDeck* board = deck.Get();
    if (board == nullptr) return;
    // The neighbours are read as their own last Refresh left them.
    const std::vector<Cell_GameSlot*>& near = board->GetNearSlots(index);
    for (const Cell_GameSlot* neighbour : near) {
        const ResourceItem* definition = neighbour->resItem();
        const auto object = definition ? definition->nearPrefab.Get() : nullptr;
        if (object == nullptr) continue;
        // One object per card definition: two neighbours with the same card cast a single object
        // between them.
        const bool shown = std::any_of(_nearObjects.begin(), _nearObjects.end(),
                                       [definition](const auto& entry) { return entry.first == definition->id; });
        if (shown) continue;
        engine::SceneObject& instance = object->Instantiate(&Owner());
        instance.Transform().SetLocalPosition({0, 0, 0});
        _nearObjects.emplace_back(definition->id, instance);
    }
    const auto besideNone = [&near](const auto& entry) {
        return std::none_of(near.begin(), near.end(), [&entry](const Cell_GameSlot* neighbour) {
            return neighbour->resItem() && neighbour->resItem()->id == entry.first;
        });
    };
    // Objects go once no neighbour holds their card any more. `erase` hands back the next entry,
    // so the iterator moves on only when nothing was removed.
    for (auto entry = _nearObjects.begin(); entry != _nearObjects.end();) {
        if (besideNone(*entry)) {
            DestroyObject(entry->second);
            entry = _nearObjects.erase(entry);
        } else {
            ++entry;
        }
    }
    // Cleared first, so that a card without the tag falls back to the server's param1.
    nearSameParam1_.reset();
    if (_resItem->ContainsTag(Tag::NEAR_SAME_CARD_SET_PARAM1)) {
        // Definitions are compared by pointer, so level plays no part. One equal neighbour is
        // enough for 1; none gives 0.
        const bool same = std::any_of(near.begin(), near.end(), [this](const Cell_GameSlot* neighbour) {
            return neighbour->resItem() == _resItem;
        });
        nearSameParam1_ = same ? 1 : 0;
    }
}

// A level gain is tested before experience: going from level 1 with exp 90 to level 2 with exp 5
// plays the level-up effect although exp fell. After an empty place a hero at level 1 with exp 0
// plays nothing, one at level 3 the level-up.
void Cell_GameSlot::PlayHeroEffect(const Shown& previous) {
    engine::ParticleSystem* effect = nullptr;
    if (previous.level < titem_->level) {
        effect = fxLeveUp.Get();
    } else if (previous.exp < titem_->exp) {
        effect = fxExpUp.Get();
    }
    if (effect == nullptr) return;
    const Panel_GameDeck* board = deck.Get();
    MatchEffects* effects = MatchEffects::Get();
    // The sound is kept for a board that can be controlled; the visual effect shows on the others
    // too.
    if (effects && board && board->canControl()) {
        effects->PlayBattleSound(GameSoundTypes::HERO_SHURIKEN_EXP_UP, _resItem->id);
    }
    PlayEffect(*effect);
}

// Sends the values to each model's animator; one destroyed in the meantime is skipped. Needs a
// card in `titem_`.
void Cell_GameSlot::SetAnimatorParams() {
    for (const auto& handle : _animators) {
        engine::Animator* animator = handle.Get();
        if (animator == nullptr) continue;
        SetIntegerIfPresent(*animator, "Param1", param1Shown());
        SetIntegerIfPresent(*animator, "Param2", titem_->param2);
    }
}

void Cell_GameSlot::Reset() {
    // The ids are collected first because HandleBuffRemoved erases from `_buffs`, which would
    // invalidate an iterator walking it.
    std::vector<std::uint32_t> ids;
    for (const auto& entry : _buffs) ids.push_back(entry.first);
    for (std::uint32_t id : ids) HandleBuffRemoved(id);
    _buffs.clear();
    for (const auto& entry : _nearObjects) DestroyObject(entry.second);
    _nearObjects.clear();
    nearSameParam1_.reset();
}

void Cell_GameSlot::ClearDrag() {
    const auto& drag = DragObject::draggingItem;
    // Both sender and index have to match, so a drag begun in another slot or on another board
    // goes on undisturbed.
    if (!drag || !deck || drag->sender.Id() != deck.Id() || drag->index != index) return;
    // The slot's own drag object ends the drag if there is one; otherwise the shared drag is
    // released directly.
    if (GameDragObject* source = dragObject.Get()) {
        source->Clear();
    } else {
        DragObject::Release();
    }
}

// ---------------------------------------------------------------- shots and labels

void Cell_GameSlot::UseSkill(Cell_Enemy* target, int itemDataID, float projectileTime, std::uint32_t param1,
                             float alpha) {
    if (target == nullptr) return;
    // Without a pip the shot leaves from the slot itself at scale 1; a pip found below replaces
    // both values.
    engine::Vec3 start = Owner().Transform().Position();
    float scale = 1;
    if (IsHeroCard() && !_animators.empty()) {
        if (engine::Animator* animator = _animators.front().Get()) {
            const engine::Animator::StateInfo state = animator->CurrentState();
            // The hero finishes its last attack before it turns for the next.
            if (state.normalizedTime >= state.length) {
                if (engine::SceneObject* holder = panelModel.Get()) {
                    // A target to the left or straight above turns the hero: with the slot at x
                    // 200, a target at 100 or 200 mirrors it and one at 300 does not.
                    FaceAround(*holder, target->CenterPosition().x <= start.x);
                }
                animator->SetTrigger(param1 == 1 ? "SpecialAttack" : "Attack");
            }
        }
    }
    if (!_renderedIcons.empty()) {
        // Shots take the pips in turn: with three pips, counts 0, 1, 2, 3 pick pips 0, 1, 2, 0.
        const std::size_t pick = static_cast<std::size_t>(_useSkillCount) % _renderedIcons.size();
        if (engine::SceneObject* pip = _renderedIcons[pick].Get()) {
            start = pip->Transform().Position();
            scale = _renderedIconScale;
            BouncePip(*pip);
        }
    }
    if (MatchEffects* effects = MatchEffects::Get()) {
        effects->ShootSkill(start, *target, itemDataID, projectileTime, scale, true, param1, alpha);
    }
    // Counted even if no pip or effects object was there, so the turn moves on with each shot at a
    // target.
    ++_useSkillCount;
}

void Cell_GameSlot::BouncePip(engine::SceneObject& pip) {
    const float scale = _renderedIconScale;
    // A shot may come while the pip still bounces. Ending that tween and restoring the base scale
    // first keeps the growth from adding up.
    engine::Tweens::Get().Kill(pip);
    pip.Transform().SetLocalScale({scale, scale, scale});
    const float grown = scale * kBounceScale;
    // The first loop grows the pip and the second brings it back: a scale of 0.5 goes to 0.65 and
    // returns. The callback holds a handle, since the pip may be gone by then, and sets the exact
    // base scale at the end.
    engine::Tweens::Get()
        .Scale(pip, {grown, grown, grown}, kBounceTime)
        .SetLoops(2, engine::LoopType::Yoyo)
        .OnComplete([pip = engine::Handle<engine::SceneObject>(pip), scale] {
            if (engine::SceneObject* object = pip.Get()) object->Transform().SetLocalScale({scale, scale, scale});
        });
}

// Does nothing when there is no effects object or it has no label to lend.
void Cell_GameSlot::ShowCpLabel(std::uint32_t value) {
    MatchEffects* effects = MatchEffects::Get();
    engine::SceneObject* label = effects ? effects->PopText(TextKind::Cp) : nullptr;
    if (label == nullptr) return;
    if (auto* text = label->GetComponentInChildren<engine::Label>(true)) text->text = "CP +" + std::to_string(value);
    ShowLabel(*label, false);
}

void Cell_GameSlot::ShowMpLabel(std::uint32_t value) {
    MatchEffects* effects = MatchEffects::Get();
    engine::SceneObject* label = effects ? effects->PopText(TextKind::Mp) : nullptr;
    if (label == nullptr) return;
    if (auto* text = label->GetComponentInChildren<engine::Label>(true)) text->text = "MP +" + std::to_string(value);
    ShowLabel(*label, true);
}

void Cell_GameSlot::ShowLabel(engine::SceneObject& label, bool magic) {
    const engine::SceneObject* from = trLabel.Get();
    const engine::Vec3 at = (from ? *from : Owner()).Transform().Position();
    // Used without a null check because both callers got their label from this same object. The
    // kind has to be the one the label was popped with.
    MatchEffects::Get()->FloatLabel(magic ? TextKind::Mp : TextKind::Cp, label, at);
}

// ---------------------------------------------------------------- effects

void Cell_GameSlot::ShowFX(std::string_view name) {
    if (name.empty()) return;
    const std::string path = std::string(kFXPath) + std::string(name) + ".prefab";
    // Loaded before the old effect is looked for, so a name without a template leaves what is
    // playing untouched.
    const auto effect = Utility::LoadTemplate(path);
    if (effect == nullptr) return;
    // One effect of a name at a time: a second upgrade replaces the first.
    const auto same =
        std::find_if(effects_.begin(), effects_.end(), [name](const Effect& e) { return e.name == name; });
    if (same != effects_.end()) {
        DestroyObject(same->go);
        effects_.erase(same);
    }
    // Made a child of the slot, which is why it moves with the slot and goes with it.
    engine::SceneObject& instance = effect->Instantiate(&Owner());
    instance.Transform().SetLocalPosition({0, 0, 0});
    if (MatchEffects* effects = MatchEffects::Get()) effects->SetSpeedRatioToParticles(instance);
    effects_.push_back(Effect{std::string(name), instance, 0});
}

void Cell_GameSlot::AgeEffects(float deltaTime) {
    for (auto effect = effects_.begin(); effect != effects_.end();) {
        engine::SceneObject* object = effect->go.Get();
        // On the first step age equals deltaTime, so the playing test is skipped. With steps of
        // 0.02 the second brings it to 0.04, and from then on an effect that no longer plays is
        // removed.
        effect->age += deltaTime;
        // Given a frame to start, an effect goes once it has played, or at its latest.
        const bool over = object == nullptr || effect->age >= kFXLifetime ||
                          (effect->age > deltaTime && !IsPlaying(*object));
        if (over) {
            if (object) object->Destroy();
            effect = effects_.erase(effect);
        } else {
            ++effect;
        }
    }
}

// ---------------------------------------------------------------- life cycle

void Cell_GameSlot::OnStart() {
    // PlacePip clones this object and ClearModels spares it only while it is inactive.
    if (engine::Image* source = iconTemplate.Get()) source->Owner().SetActive(false);
    auto* group = Owner().GetComponent<engine::CanvasGroup>();
    // An existing group is reused, so the slot does not end up with two.
    canvasGroup = group ? group : &Owner().AddComponent<engine::CanvasGroup>();
    for (const auto* effect : {&fxExpUp, &fxLeveUp}) {
        if (engine::ParticleSystem* system = effect->Get()) {
            // Stopped and cleared, so neither shows before PlayHeroEffect asks for it.
            system->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
        }
    }
}

void Cell_GameSlot::OnUpdate() {
    if (!effects_.empty()) AgeEffects(engine::Time::DeltaTime());
}

void Cell_GameSlot::OnDestroy() {
    // Ends bounces still running, so no tween is left working on a pip of a slot that is gone.
    for (const auto& pip : _renderedIcons) {
        if (engine::SceneObject* object = pip.Get()) engine::Tweens::Get().Kill(*object);
    }
}

// The strings repeat the members' spelling, `fxLeveUp` and `fxSpwan` included. `canvasGroup` is
// not listed because OnStart fills it.
void Cell_GameSlot::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("deck", deck);
    fields.Field("contents", contents);
    fields.Field("panelModel", panelModel);
    fields.Field("panelIconPos", panelIconPos);
    fields.Field("iconTemplate", iconTemplate);
    fields.Field("dropObject", dropObject);
    fields.Field("dragObject", dragObject);
    fields.Field("imgBorder", imgBorder);
    fields.Field("txtLevel", txtLevel);
    fields.Field("panelEXP", panelEXP);
    fields.Field("imgEXP", imgEXP);
    fields.Field("trLabel", trLabel);
    fields.Field("fxLeveUp", fxLeveUp);
    fields.Field("fxExpUp", fxExpUp);
    fields.Field("fxSpwan", fxSpwan);
    fields.Field("fxMerge", fxMerge);
}
