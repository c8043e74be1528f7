/*
 * Decides at each refresh which tutorial tip applies, from the player's rank points, the room's
 * record and the tips already on screen, and then animates that tip. The Show steps share a
 * pattern: check availability and level, place the tip transparent at its starting x, activate it,
 * and slide it in, for the spawn, skill and merge tips after a delayed second check that the
 * reason still holds. An active tip object is the shared record of what is showing, and the steps
 * test it to keep out of each other's way. Pausing goes through PauseGame, which also restarts the
 * spawn wait, while the merge pointer is moved by a routine of its own.
 */
#include "battle/Tutorial_InGame.h"

#include <algorithm>
#include <cmath>

#include "app/core/UtilityRoutines.h"
#include "app/core/UtilityTime.h"
#include "battle/BattleParts.h"
#include "battle/Cell_GameSlot.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceUnit.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/SmallWidgets.h"
#include "ui/UICursor.h"

namespace {

// Anchored x positions: an Out value is where a tip waits transparent and where it returns to, an
// In value is where it rests. Tips without an In value rest at 0.
constexpr float kSpawnTipOut = -400;
constexpr float kHeroTipIn = -389.2f;
constexpr float kMergeTipOut = 389.2f;
constexpr float kMyHPTipOut = 800;
constexpr float kOpHPTipOut = -400;
constexpr float kOpHPTipIn = 389.2f;
constexpr float kCursorFade = 0.15f;

// A tip that doesn't resolve counts as not shown, so an absent tip can't block the others.
bool Shown(const engine::Handle<engine::SceneObject>& tip) {
    const engine::SceneObject* object = tip.Get();
    return object && object->ActiveSelf();
}

engine::CanvasGroup* GroupOf(engine::SceneObject* object) {
    return object ? object->GetComponent<engine::CanvasGroup>() : nullptr;
}

void SetGroupAlpha(engine::SceneObject* object, float alpha) {
    if (engine::CanvasGroup* group = GroupOf(object)) group->SetAlpha(alpha);
}

// Uses the same duration as the slide, so a tip reaches its final alpha as it arrives.
void FadeGroup(engine::SceneObject* object, float alpha) {
    if (engine::CanvasGroup* group = GroupOf(object)) engine::Tweens::Get().Fade(*group, alpha, Tutorial_InGame::kSlide);
}

void SetAnchoredX(engine::SceneObject& tip, float x) {
    tip.Transform().SetAnchoredPosition({x, tip.Transform().AnchoredPosition().y});
}

// Fades the tip to `alpha` and slides it to `x`; a tip sliding out is hidden
// when it arrives.
void Slide(engine::SceneObject& tip, float alpha, float x, bool hideAtEnd) {
    FadeGroup(&tip, alpha);
    engine::Tween slide = engine::Tweens::Get().AnchoredX(tip, x, Tutorial_InGame::kSlide);
    if (hideAtEnd) {
        // The tween may finish after the tip is gone, so the callback holds a handle and resolves
        // it again instead of keeping the reference.
        slide.OnComplete([held = engine::Handle<engine::SceneObject>(tip)] {
            if (engine::SceneObject* object = held.Get()) object->SetActive(false);
        });
    }
}

void HideCursorAt(const engine::Handle<engine::SceneObject>& point) {
    if (engine::SceneObject* at = point.Get()) UICursor::Hide(*at);
}

// Gives -1 while the player or the public record is missing. IsAvailable rejects that value, and
// it maps to no tutorial level.
int RankEXP() {
    const MyPlayer* player = MyPlayer::Get();
    if (!player || !player->tplayer().public_) return -1;
    return player->tplayer().public_->rankEXP;
}

double Now() { return engine::Time::WallClock(); }

// The merge tip enters from the half of the screen where the pointer starts.
// World positions here begin at the screen's lower-left corner, so the line
// between the halves is the screen's centre, not world x 0 (which no slot
// ever lies left of).
bool LeftOfScreenCentre(engine::Vec3 world) {
    return world.x < engine::ScreenToWorldPoint(nullptr, engine::Screen::Size() * 0.5f).x;
}

}  // namespace

Tutorial_InGame* Tutorial_InGame::Get() {
    Tutorial_InGame* registered = _singleton.Get();
    return registered && !registered->IsDestroyed() ? registered : nullptr;
}

void Tutorial_InGame::OnCreate() {
    // The boards ask for the tutorial at every refresh, in every match: it
    // registers itself rather than being searched for in the scene.
    _singleton = engine::Handle<Tutorial_InGame>(this);
    for (const engine::Handle<engine::SceneObject>* tip :
         {&spawnCardTip, &heroSkillTip, &mergeCardTip, &myHPTip, &opHPTip, &bossTimerTip}) {
        if (engine::SceneObject* object = tip->Get()) object->SetActive(false);
    }
    // Starting from alpha 0 lets the first SetBossTimer(true) fade the tip in; without it the tip
    // would appear at once.
    SetGroupAlpha(bossTimerTip.Get(), 0);
}

void Tutorial_InGame::OnStart() {
    Scene_Game* scene = Scene_Game::Get();
    if (!scene) return;
    // The spawn button lets the match run on through the tips, which keep
    // their own state of the pause.
    if (scene->parts()) {
        // The callback is stored in the scene's parts, so it holds a handle and does nothing once
        // this tutorial has been destroyed.
        scene->parts()->resumeMatch = [self = engine::Handle<Tutorial_InGame>(this)] {
            if (Tutorial_InGame* tutorial = self.Get()) tutorial->PauseGame(false);
        };
    }
    // Tips laid over the match scene by a layout of their own point at the
    // scene's own buttons.
    if (!spawnCardCursorPoint) {
        if (engine::Button* spawn = scene->btSpawnCard.Get()) spawnCardCursorPoint = &spawn->Owner();
    }
    if (!heroSkillCursorPoint) {
        // The skill button on the player's own deck is preferred, and the scene's button is the
        // fallback when the deck or its button is missing.
        const Panel_GameDeck* mine = scene->myDeck.Get();
        engine::Button* skill = mine ? mine->btHeroSkill.Get() : nullptr;
        if (!skill) skill = scene->btHeroSkill.Get();
        if (skill) heroSkillCursorPoint = &skill->Owner();
    }
}

void Tutorial_InGame::OnDestroy() {
    // Clears the registration only if it is still this object's, so destroying an older tutorial
    // leaves a newer one registered.
    if (_singleton.Get() == this) _singleton = {};
}

// --- Conditions ------------------------------------------------------------------

int Tutorial_InGame::TutorialLevelOf(int rankEXP) {
    // Matches exact values only: 50 gives level 3, but 51 gives -1 even though IsAvailable still
    // accepts it.
    switch (rankEXP) {
        case 0: return 1;
        case 50: return 3;
        case 99: return 4;
        default: return -1;
    }
}

int Tutorial_InGame::GetTutorialLevel() { return TutorialLevelOf(RankEXP()); }

bool Tutorial_InGame::IsAvailable() const {
    bool ready = false;
    // A supplied sceneReady replaces the scene's own flag entirely. With neither a callback nor a
    // scene, the tutorial counts as not ready.
    if (sceneReady) {
        ready = sceneReady();
    } else if (const Scene_Game* scene = Scene_Game::Get()) {
        ready = scene->initted;
    }
    const int rankEXP = RankEXP();
    // Accepts 0 to 99; the lower bound shuts out the -1 of a player not yet loaded.
    return ready && rankEXP >= 0 && rankEXP < kTutorialRankPoints;
}

const TPlayer* Tutorial_InGame::MyRoomPlayer() const {
    const Room* room = Room::Get();
    return room ? room->myTRoomPlayer().get() : nullptr;
}

bool Tutorial_InGame::IsSpwanCardAvailable() const {
    const TPlayer* me = MyRoomPlayer();
    const ResourceItem* spawn = ResourceManager::Get().resSpawn;
    if (!me || !me->game || !spawn) return false;
    // Indexed by the spawns made so far, so the price can change after each one. This follows the
    // same rule as SpawnControl::Refresh; change both together, or the tip will point at a button
    // that can't be pressed.
    const std::int32_t price = spawn->inUpgradeSPPrice.Get(static_cast<std::int32_t>(me->game->spawnCards), 0);
    return price < 0 || static_cast<std::int64_t>(me->game->spMoney) >= price;
}

// Compares heroMoney, not card points, with the price of the avatar's unit. Any gap in the chain
// from player to avatar, item and unit means not available, and a negative price is met by any
// amount.
bool Tutorial_InGame::IsHeroSkillAvailable(const TPlayer& tplayer) {
    if (!tplayer.game || !tplayer.public_ || !tplayer.public_->avatar) return false;
    const ResourceItem* hero = ResourceItem::Get(tplayer.public_->avatar->dataID);
    const ResourceUnit* unit = hero ? hero->unit() : nullptr;
    if (!unit) return false;
    const std::int32_t price = unit->skillHeroPrice;
    return price < 0 || static_cast<std::int64_t>(tplayer.game->heroMoney) >= price;
}

bool Tutorial_InGame::IsMergableCard(const TItem* titem) {
    if (!titem || titem->dataID < 1000) return false;
    const ResourceItem* card = ResourceItem::Get(titem->dataID);
    // A card without a definition still counts as mergeable; only a known card tagged as an avatar
    // card is refused here.
    return !card || !card->ContainsTag(Tag::AVATAR_CARD);
}

Tutorial_InGame::MergePair Tutorial_InGame::IsMergeCardAvailable(std::span<const TItem* const> cards, int level) {
    const auto mergeable = std::ranges::count_if(cards, [](const TItem* card) { return IsMergableCard(card); });
    // The board must hold enough mergeable cards before a pair is looked for: five at level 1,
    // four at any other level. Four cards with one equal pair therefore give a tip at level 3 but
    // none at level 1.
    if (mergeable < (level == 1 ? 5 : 4)) return {};
    for (std::size_t a = 0; a < cards.size(); ++a) {
        if (!IsMergableCard(cards[a])) continue;
        for (std::size_t b = 0; b < cards.size(); ++b) {
            const TItem* other = cards[b];
            if (b == a || !other) continue;
            // Equal means same dataID and same level. The other card needs no mergeable test of
            // its own, since it shares the dataID of one that passed. With equal cards at
            // positions 0 and 3 and no earlier match, the result is {true, 0, 3}.
            if (other->dataID == cards[a]->dataID && other->level == cards[a]->level) {
                return {true, static_cast<int>(a), static_cast<int>(b)};
            }
        }
    }
    return {};
}

Tutorial_InGame::MergePair Tutorial_InGame::IsMergeCardAvailable(const std::vector<MergeSlot>& slots, int level) {
    std::vector<const TItem*> cards;
    cards.reserve(slots.size());
    // Empty slots are kept as null, so positions in this list stay positions in `slots`.
    for (const MergeSlot& slot : slots) cards.push_back(slot.titem);
    return IsMergeCardAvailable(cards, level);
}

// --- Spawn tip and pausing ---------------------------------------------------------

void Tutorial_InGame::ShowSpawnCardTip() {
    if (!IsAvailable() || GetTutorialLevel() > 1) return;
    engine::SceneObject* tip = spawnCardTip.Get();
    if (!tip) return;
    // Once the card can't be paid for, for instance after it was bought, a visible tip is taken
    // back; a hidden one needs nothing.
    if (!IsSpwanCardAvailable()) {
        if (tip->ActiveSelf()) HideSpawnTip();
        return;
    }
    if (Shown(heroSkillTip) || Shown(mergeCardTip)) return;
    // Zero means the wait isn't running. It starts at the first refresh that finds a card
    // affordable and no skill or merge tip showing: started at 100, the first refresh at 104 or
    // later holds the match. PauseGame sets the timer again, so after a resume another full 4 s
    // must pass.
    if (spawnTimer_ == 0) spawnTimer_ = Now();
    if (Now() - spawnTimer_ >= kSpawnWaitSeconds && !paused_) {
        engine::SceneObject* mask = tip->FindChild("Mask");
        SetGroupAlpha(mask, 0);
        FadeGroup(mask, 1);
        PauseGame(true);
    }
    // For a tip already showing, a refresh does no more than the wait above; going on would
    // restart its entry.
    if (tip->ActiveSelf()) return;
    if (engine::SceneObject* point = spawnCardCursorPoint.Get(); point && cursor) cursor->Show(*point, nullptr, false);
    // Made transparent and moved out before activation, so it isn't seen at its old place while
    // the delayed slide is pending.
    SetGroupAlpha(tip, 0);
    SetAnchoredX(*tip, kSpawnTipOut);
    tip->SetActive(true);
    Utility::Run(*this, [this] {
        engine::SceneObject* shown = spawnCardTip.Get();
        // A second has passed, so affordability is checked again. If it fails, the tip stays
        // transparent until a refresh hides it.
        if (shown && IsSpwanCardAvailable()) Slide(*shown, 1, 0, false);
    }, 1.0f);
}

// Needs a resolved spawn tip, because the handle isn't tested here; ShowSpawnCardTip calls it only
// after checking.
void Tutorial_InGame::HideSpawnTip() {
    engine::SceneObject* tip = spawnCardTip.Get();
    HideCursorAt(spawnCardCursorPoint);
    // Back to not running, so the next affordable card gets a full wait and not the remainder of
    // this one.
    spawnTimer_ = 0;
    FadeGroup(tip->FindChild("Mask"), 0);
    Slide(*tip, 0, kSpawnTipOut, true);
}

// Flag and timer change at once, without waiting for an answer. Until this is called with false,
// paused_ stops ShowSpawnCardTip from asking for another hold.
void Tutorial_InGame::PauseGame(bool pause) {
    paused_ = pause;
    spawnTimer_ = Now();
    ::PauseGame request;
    request.pause = pause;
    if (sendPause) {
        sendPause(request);
    } else {
        EdgeClient::Get().SendPacket(Packet::Type::PauseGame, request);
    }
}

// --- Hero-skill tip ------------------------------------------------------------------

void Tutorial_InGame::ShowHeroSkillTip(const TPlayer& tplayer) {
    if (!IsAvailable() || GetTutorialLevel() != 3) return;
    engine::SceneObject* tip = heroSkillTip.Get();
    if (!tip) return;
    if (IsHeroSkillAvailable(tplayer)) {
        // Includes its own tip, so repeated refreshes neither restart the entry nor stack up
        // delayed slides.
        if (Shown(heroSkillTip) || Shown(mergeCardTip) || Shown(spawnCardTip)) return;
        if (engine::SceneObject* point = heroSkillCursorPoint.Get(); point && cursor) cursor->Show(*point, nullptr, true);
        SetGroupAlpha(tip, 0);
        SetAnchoredX(*tip, 0);
        tip->SetActive(true);
        // The board's player is read again when the tip slides in: the
        // record given now is replaced by the next update.
        Utility::Run(*this, [this, playerID = tplayer.id] {
            const Room* room = Room::Get();
            Room::PlayerPtr player;
            if (room) {
                const Room::PlayerPtr& mine = room->myTRoomPlayer();
                // The id may belong to someone other than the local player, so the room is
                // searched when it isn't theirs. A player who has left gives null and the slide is
                // skipped.
                player = mine && mine->id == playerID ? mine : room->GetTPlayerByID(playerID);
            }
            engine::SceneObject* shown = heroSkillTip.Get();
            if (shown && player && IsHeroSkillAvailable(*player)) Slide(*shown, 1, kHeroTipIn, false);
        }, 3.0f);
        return;
    }
    if (!tip->ActiveSelf()) return;
    HideCursorAt(heroSkillCursorPoint);
    // Goes back to x 0, where this tip also starts; it rests at kHeroTipIn.
    Slide(*tip, 0, 0, true);
}

// --- Merge tip and the pointer slide -----------------------------------------------------

void Tutorial_InGame::ShowMergeCardTip(const Panel_GameDeck& board) {
    // The reader is called again later, so it holds the board by handle. A destroyed board yields
    // no slots, which means no pair.
    ShowMergeCardTip([deck = engine::Handle<const Panel_GameDeck>(&board)] {
        std::vector<MergeSlot> slots;
        const Panel_GameDeck* live = deck.Get();
        if (!live) return slots;
        for (const engine::Handle<Cell_GameSlot>& slot : live->slots) {
            const Cell_GameSlot* view = slot.Get();
            // A missing view still adds an entry, because skipping it would shift the positions of
            // the slots behind it.
            slots.push_back({view ? view->titem() : nullptr,
                             view ? engine::Handle<engine::SceneObject>(view->Owner()) : engine::Handle<engine::SceneObject>()});
        }
        return slots;
    });
}

void Tutorial_InGame::ShowMergeCardTip(const SlotReader& read) {
    if (!IsAvailable()) return;
    engine::SceneObject* tip = mergeCardTip.Get();
    if (!tip) return;
    const int level = GetTutorialLevel();
    const std::vector<MergeSlot> slots = read();
    const MergePair pair = IsMergeCardAvailable(slots, level);
    if (!pair.found) {
        if (!tip->ActiveSelf()) return;
        HideCursorAt(mergeCardCursorPoint);
        const engine::SceneObject* left = tip->FindChild("Left");
        // Leaves by the side it entered from, which the active "Left" child records: -389.2 if it
        // is active, otherwise 389.2.
        Slide(*tip, 0, left && left->ActiveSelf() ? -kMergeTipOut : kMergeTipOut, true);
        return;
    }
    if (Shown(spawnCardTip) || Shown(heroSkillTip)) return;
    // An unchanged pair leaves the tip and pointer running. A different pair falls through,
    // replacing the pointer slide and bringing the tip in again.
    if (tip->ActiveSelf() && _mergeCards == std::array<int, 2>{pair.first, pair.second}) return;
    const engine::SceneObject* viewA = slots[static_cast<std::size_t>(pair.first)].view.Get();
    const engine::SceneObject* viewB = slots[static_cast<std::size_t>(pair.second)].view.Get();
    if (!viewA || !viewB) return;
    _mergeCards = {pair.first, pair.second};
    engine::Vec3 from = viewA->Transform().Position();
    engine::Vec3 to = viewB->Transform().Position();
    // The pointer always moves upwards.
    if (from.y > to.y) std::swap(from, to);
    // The old slide must stop first, or two routines would move pointers at the same cursor point.
    StopRoutine(slides_);
    slides_ = StartRoutine(ShowMergeCursorSlides(from, to));
    // Taken after the swap, so the side is that of the lower slot, where the pointer starts.
    const bool fromLeft = LeftOfScreenCentre(from);
    if (engine::SceneObject* left = tip->FindChild("Left")) left->SetActive(fromLeft);
    if (engine::SceneObject* right = tip->FindChild("Right")) right->SetActive(!fromLeft);
    SetGroupAlpha(tip, 0);
    SetAnchoredX(*tip, fromLeft ? -kMergeTipOut : kMergeTipOut);
    tip->SetActive(true);
    Utility::Run(*this, [this, read, pair, level] {
        engine::SceneObject* shown = mergeCardTip.Get();
        // Reads the board afresh and demands the very same pair, so a slide meant for a pair that
        // has since changed or merged doesn't bring the tip in.
        if (shown && IsMergeCardAvailable(read(), level) == pair) Slide(*shown, 1, 0, false);
    }, 0.0f);
}

// Both positions are taken by value because the routine outlives its caller. They are fixed for
// its whole run; slots that move need a new routine.
engine::Routine Tutorial_InGame::ShowMergeCursorSlides(engine::Vec3 from, engine::Vec3 to) {
    HideCursorAt(mergeCardCursorPoint);
    co_await engine::WaitSeconds{kCursorFade};
    // The pointer hidden above retires at the end of its fade.
    co_await engine::WaitUntil{[this] {
        engine::SceneObject* point = mergeCardCursorPoint.Get();
        const UICursor* old = point ? UICursor::Find(*point) : nullptr;
        return !old || old->IsDestroyed() || !old->IsActiveAndEnabled();
    }};
    engine::SceneObject* point = mergeCardCursorPoint.Get();
    UICursor* tpl = cursor.Get();
    if (!point || !tpl) co_return;
    const engine::Handle<UICursor> shown(&tpl->Show(*point, nullptr, false));
    // Animator and ripple are switched off so that the position and alpha set below are what
    // drives this pointer.
    if (engine::Animator* animator = shown->animator.Get()) animator->SetEnabled(false);
    if (engine::ParticleSystem* ripple = shown->rippleEffect.Get()) ripple->Owner().SetActive(false);
    // The pointer can be hidden or destroyed during any wait, so this is asked again after each
    // one before the pointer is touched.
    const auto alive = [&shown] { return shown && !shown->IsDestroyed() && shown->IsActiveAndEnabled(); };
    while (alive()) {
        shown->Transform().SetPosition(from);
        if (engine::Image* image = shown->image.Get()) engine::Tweens::Get().Fade(*image, 1.0f, kCursorFade);
        co_await engine::WaitSeconds{kCursorFade};
        if (!alive()) co_return;
        // The move takes 1 s. The fade-out starts 0.85 s into it and lasts 0.15 s, so the pointer
        // vanishes just as it arrives. The second 0.85 s wait covers that fade plus 0.7 s unseen,
        // making a lap of 0.15 + 0.85 + 0.85 = 1.85 s.
        engine::Tweens::Get().Move(shown->Owner(), to, 1.0f);
        co_await engine::WaitSeconds{0.85f};
        if (!alive()) co_return;
        if (engine::Image* image = shown->image.Get()) engine::Tweens::Get().Fade(*image, 0.0f, kCursorFade);
        co_await engine::WaitSeconds{0.85f};
    }
}

// --- Hit-point tips and the boss timer ---------------------------------------------------

void Tutorial_InGame::ShowHPTip(bool isMine, bool isBoss) {
    // One hit-point tip at a time: a call made while either is up is dropped, not queued.
    if (!IsAvailable() || Shown(myHPTip) || Shown(opHPTip)) return;
    engine::SceneObject* tip = (isMine ? myHPTip : opHPTip).Get();
    if (!tip) return;
    const int level = GetTutorialLevel();
    // Level 1 shows the tip for any loss of hit points, level 3 only for the boss and with a text
    // key of its own, and other levels show none.
    if (level == 3) {
        if (!isBoss) return;
        if (engine::SceneObject* text = tip->FindChild("Chat/Text")) {
            if (auto* translator = text->GetComponent<UITranslator>()) translator->key = "In_Tutorial_Boss_End";
        }
    } else if (level != 1) {
        return;
    }
    const float out = isMine ? kMyHPTipOut : kOpHPTipOut;
    const engine::SceneObject* mine = myHPTip.Get();
    // Both tips take the height of the player's own tip, so they appear on one line; the tip's own
    // height serves if that one is absent.
    const float y = mine ? mine->Transform().AnchoredPosition().y : tip->Transform().AnchoredPosition().y;
    SetGroupAlpha(tip, 0);
    tip->Transform().SetAnchoredPosition({out, y});
    Slide(*tip, 1, isMine ? 0.0f : kOpHPTipIn, false);
    tip->SetActive(true);
    // The 2 s count from the start of the slide in, so the tip rests for about 1.7 s. It turns
    // inactive after about 2.3 s, and only then can another hit-point tip show.
    Utility::Run(*this, [held = engine::Handle<engine::SceneObject>(tip), out] {
        if (engine::SceneObject* shown = held.Get()) Slide(*shown, 0, out, true);
    }, 2.0f);
}

void Tutorial_InGame::OnUpdate() { UpdateBossTimer(); }

void Tutorial_InGame::UpdateBossTimer() {
    engine::Label* text = txtbossTimer.Get();
    if (GetTutorialLevel() != 3 || !text || !bossTimerTip) return;
    const Room* room = Room::Get();
    if (!room) return;
    // A replacement clock must run on the same time base as timerUntilAt, since the two are
    // subtracted.
    const double now = worldClock ? worldClock() : WorldClient::Get().serverTime();
    const int seconds = Utility::WholeSecondsLeft(room->troom.timerUntilAt - now);
    text->text = LocalizerUtility::L("In_Tutorial_Boss_Timer", seconds);
    // Above 15 seconds only the text changes: 16 leaves the tip as it is, 15 brings it in, and 0
    // or less fades it out.
    if (seconds <= 0) {
        SetBossTimer(false);
    } else if (seconds <= 15) {
        SetBossTimer(true);
    }
}

void Tutorial_InGame::SetBossTimer(bool active) {
    engine::SceneObject* tip = bossTimerTip.Get();
    if (!tip) return;
    if (active) {
        // UpdateBossTimer asks for this in each frame of the last 15 seconds; the active test
        // keeps the fade-in from restarting every time.
        if (tip->ActiveSelf()) return;
        tip->SetActive(true);
        FadeGroup(tip, 1.0f);
        return;
    }
    // Hidden, the tip stays active at alpha 0 (so it never shows again); it
    // fades out once, not anew in every frame that finds the timer run out.
    if (!tip->ActiveSelf() || bossTimerFaded_) return;
    bossTimerFaded_ = true;
    FadeGroup(tip, 0.0f);
}

// Describes the scene references by name, after the base class's own fields. The three function
// hooks aren't among them and have to be set from code.
void Tutorial_InGame::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("spawnCardTip", spawnCardTip);
    fields.Field("spawnCardCursorPoint", spawnCardCursorPoint);
    fields.Field("heroSkillTip", heroSkillTip);
    fields.Field("heroSkillCursorPoint", heroSkillCursorPoint);
    fields.Field("mergeCardTip", mergeCardTip);
    fields.Field("mergeCardCursorPoint", mergeCardCursorPoint);
    fields.Field("myHPTip", myHPTip);
    fields.Field("opHPTip", opHPTip);
    fields.Field("bossTimerTip", bossTimerTip);
    fields.Field("txtbossTimer", txtbossTimer);
    fields.Field("cursor", cursor);
}
