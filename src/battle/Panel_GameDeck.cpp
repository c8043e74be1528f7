/*
 * Draws one player's board in a match and turns presses on its upgrade cards into requests.
 * Refresh takes a player snapshot, keeps it in tplayer_ and hands it to one Refresh step after
 * another; a snapshot without a game deck goes to Clear instead. The steps compare it with
 * remembered values such as _lastHP and _lastHeroDataID, so that a change is animated or repainted
 * once. OnCreate has to build and wire the cells before that, and IndexToPlace decides which card
 * of the deck each slot shows. An upgrade press travels from OnUpgradeCard over the edge
 * connection to OnUpgradeReply, which only plays effects.
 */
#include "battle/Panel_GameDeck.h"

#include <algorithm>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityFormat.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/GameSounds.h"
#include "battle/MatchDisplay.h"
#include "battle/Scene_Game.h"
#include "battle/Tutorial_InGame.h"
#include "data/GlobalConstants.h"
#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "data/ResourceUnit.h"
#include "data/Tag.h"
#include "engine/Animator.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ParticleSystem.h"
#include "net/EdgeClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "ui/Cell_Card.h"
#include "ui/PopupParts.h"
#include "ui/ToolkitHost.h"
#include "ui/RichText.h"

namespace {

// The item type SayEmoticon accepts; an item of another type shows no bubble.
constexpr int kAvatarEmotion = 3;
// This and the next id go with MONSTER_HIT_BY_EFFECT in RefreshBoardFX, in the same order as its
// buffs array.
constexpr int kBlizzardSound = 4;
constexpr int kHeadwindSound = 23;

using PopupParts::SetShown;

void StopWithChildren(const engine::Handle<engine::ParticleSystem>& effect, bool clear) {
    if (engine::ParticleSystem* found = effect.Get()) {
        found->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
        if (clear) found->Clear(true);
    }
}

// The card at `index` of a deck, or none: short lists count as empty places.
const TItem* ItemAt(const TPlayerDeck* deck, int index) {
    // The index is tested while still signed: the cast below would turn -1 into a huge position.
    // The pointer returned points into the deck's own list, so it lasts only as long as that list
    // does.
    if (deck == nullptr || index < 0 || index >= static_cast<int>(deck->items.size())) return nullptr;
    return &deck->items[static_cast<std::size_t>(index)];
}

// The card points of the signed-in player's own room entry.
std::uint32_t MySPMoney() {
    const Room* room = Room::Get();
    // Without a room, an own entry or a running game the answer is 0, so callers need no check of
    // their own.
    if (room == nullptr || !room->myTRoomPlayer() || !room->myTRoomPlayer()->game) return 0;
    return room->myTRoomPlayer()->game->spMoney;
}

// A card without a child of that name is passed over. The child is switched on before its
// particles are started, so it may be stored inactive in the layout.
void PlayChild(engine::SceneObject& card, std::string_view name) {
    engine::SceneObject* child = card.FindChild(name);
    if (child == nullptr) return;
    child->SetActive(true);
    if (auto* effect = child->GetComponent<engine::ParticleSystem>()) effect->Play(true);
}

}  // namespace

void Panel_GameDeck::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("showSPUpgrade", showSPUpgrade);
    fields.Field("showSPUpgradePrice", showSPUpgradePrice);
    fields.Field("showTooltip", showTooltip);
    fields.Field("localID", localID);
    fields.Field("isLocalPlayer", isLocalPlayer);
    // Field() gets a list here, so the handles travel through a vector and are copied back
    // afterwards. The smaller of the two sizes bounds the copy: a longer list cannot write past
    // the end of `slots`, and a shorter one leaves the remaining places as they were. The cards
    // below go the same way.
    std::vector<engine::Handle<Cell_GameSlot>> slotList(slots.begin(), slots.end());
    fields.Field("slots", slotList);
    std::copy_n(slotList.begin(), std::min(slotList.size(), slots.size()), slots.begin());
    std::vector<engine::Handle<Cell_Card>> cardList(cards.begin(), cards.end());
    fields.Field("cards", cardList);
    std::copy_n(cardList.begin(), std::min(cardList.size(), cards.size()), cards.begin());
    fields.Field("txtName", txtName);
    fields.Field("txtName2", txtName2);
    fields.Field("panelName", panelName);
    fields.Field("txtCardPoint", txtCardPoint);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("txtEnemy", txtEnemy);
    fields.Field("imgHeroIcon", imgHeroIcon);
    fields.Field("imgHeroPortrait", imgHeroPortrait);
    fields.Field("imgHeroDesk", imgHeroDesk);
    fields.Field("goHeroModel", goHeroModel);
    fields.Field("panelHeroSkill", panelHeroSkill);
    fields.Field("imgHeroSkillIcon", imgHeroSkillIcon);
    fields.Field("imgHeroGauge", imgHeroGauge);
    fields.Field("btHeroSkill", btHeroSkill);
    fields.Field("fxSkillReady", fxSkillReady);
    fields.Field("fxSkillInUse", fxSkillInUse);
    fields.Field("hpBar", hpBar);
    fields.Field("fxHurt", fxHurt);
    fields.Field("deckFXs", deckFXs);
    fields.Field("panelEmoticon", panelEmoticon);
    fields.Field("imgEmoticon", imgEmoticon);
    fields.Field("panelSpeech", panelSpeech);
    fields.Field("txtSpeech", txtSpeech);
    fields.Field("centerLabelTemplate", centerLabelTemplate);
    fields.Field("upgradeRow", upgradeRow);
    fields.Field("animatorHero", animatorHero);
    fields.Field("trSlots", trSlots);
    fields.Field("trCards", trCards);
    fields.Field("trUnits", trUnits);
}

// --- Life cycle ------------------------------------------------------------------

void Panel_GameDeck::BuildCells() {
    const auto listed = [](const auto& handles) {
        // One handle with an id is enough to count as listed. The board then keeps the cells its
        // layout names and builds none, so a partly filled list is not completed.
        return std::any_of(handles.begin(), handles.end(), [](const auto& handle) { return !handle.Id().IsNull(); });
    };
    if (engine::SceneObject* holder = trSlots.Get(); holder && !listed(slots)) {
        const auto layout = engine::Template::Load("UI/Cell_GameSlot");
        for (int i = 0; i < kSlots; ++i) {
            // Without the layout a bare object takes its place and GetOrAdd supplies the
            // component, so each slot exists even then.
            engine::SceneObject& cell =
                layout ? layout->Instantiate(holder) : engine::SceneObject::Create("Cell_GameSlot", holder);
            cell.SetName("Slot" + std::to_string(i));
            slots[static_cast<std::size_t>(i)] = engine::Handle<Cell_GameSlot>(&Utility::GetOrAdd<Cell_GameSlot>(cell));
        }
    }
    if (engine::SceneObject* holder = trCards.Get(); holder && !listed(cards)) {
        const auto layout = engine::Template::Load("UI/Cell_Card");
        // Cards have no such fallback: without the layout the loop does not run and the handles
        // stay empty, which is one reason why the loops over `cards` test each cell.
        for (int j = 0; j < kUpgradeCards && layout; ++j) {
            engine::SceneObject& cell = layout->Instantiate(holder);
            cell.SetName("Card" + std::to_string(j));
            cards[static_cast<std::size_t>(j)] = engine::Handle<Cell_Card>(cell.GetComponent<Cell_Card>());
        }
    }
}

// BuildCells has to come first, because the loops below give each slot its board and each button
// its listener; a cell built later would have neither.
void Panel_GameDeck::OnCreate() {
    BuildCells();
    // GetNearSlots returns at most four neighbours, so this one reservation covers each later
    // call.
    _tempSlots.reserve(4);
    if (engine::SceneObject* speech = panelSpeech.Get()) Utility::GetOrAdd<engine::CanvasGroup>(*speech).SetAlpha(0);
    SetShown(centerLabelTemplate, false);
    SetShown(panelEmoticon, false);
    SetShown(fxSkillInUse, false);
    StopWithChildren(fxHurt, true);
    for (const auto& effect : deckFXs) StopWithChildren(effect, true);
    for (const auto& slot : slots) {
        if (Cell_GameSlot* view = slot.Get()) view->deck = engine::Handle<Panel_GameDeck>(this);
    }
    // The listeners hold a handle and not `this`: a press that arrives after the board is gone
    // finds null and does nothing. `j` is copied, so each button keeps its own card index.
    const engine::Handle<Panel_GameDeck> self(this);
    for (int j = 0; j < kUpgradeCards; ++j) {
        Cell_Card* card = cards[static_cast<std::size_t>(j)].Get();
        if (card == nullptr) continue;
        card->showTooltip = false;
        if (engine::Button* button = card->bt.Get()) {
            button->onClick.AddListener([self, j] {
                if (Panel_GameDeck* deck = self.Get()) deck->OnUpgradeCard(j);
            });
        }
    }
}

void Panel_GameDeck::OnUpdate() {
    engine::Label* text = txtEnemy.Get();
    if (text == nullptr) return;
    // Written only when the count changes: no text is built per frame.
    const int count = tplayer_ ? CountEnemies() : -1;
    if (count == lastEnemyCount_) return;
    lastEnemyCount_ = count;
    text->text = count < 0 ? std::string() : "X " + std::to_string(count);
}

// Needs tplayer_ to be set; OnUpdate checks it before calling.
int Panel_GameDeck::CountEnemies() const {
    const Scene_Game* scene = Scene_Game::Get();
    if (scene == nullptr) return 0;
    const std::uint32_t team = tplayer_->game ? tplayer_->game->team : 0;
    int count = 0;
    for (const auto& [id, view] : scene->units()) {
        const Cell_Enemy* live = view.Get();
        // A unit is an enemy when it shares no team bit with the player. With team 1, a teamTag of
        // 2 counts (2 & 1 is 0) and a teamTag of 3 does not (3 & 1 is 1). Without a game the team
        // is 0, so each living unit counts.
        if (live && !live->tunit().dead && (live->tunit().teamTag & team) == 0) ++count;
    }
    return count;
}

// --- The place mapping -----------------------------------------------------------

std::pair<int, int> Panel_GameDeck::IndexToCellPosition(int i) const {
    int x = i % WIDTH;
    int y = i / WIDTH;
    // The upper board has its rows turned over: index 0 gives row HEIGHT - 1 and so place WIDTH *
    // (HEIGHT - 1).
    if (localID == 2) y = (HEIGHT - 1) - y;
    const Room* room = Room::Get();
    // In PVP a reversed board has its columns mirrored too, x = 0 becoming WIDTH - 1. Either flip
    // undoes itself when applied twice, so the same function leads from a slot index to a place
    // and from a place back to the slot index.
    if (room && RoomMode::isPVP(room->mode) && _isReverse) x = (WIDTH - 1) - x;
    return {x, y};
}

int Panel_GameDeck::IndexToPlace(int i) const {
    const auto [x, y] = IndexToCellPosition(i);
    return x + WIDTH * y;
}

// Searches by the index each view holds, not by its position in `slots`, since the two differ on a
// flipped board. A negative index is ruled out before the cast, where -1 would become 4294967295
// and could equal a slotID.
Cell_GameSlot* Panel_GameDeck::SlotAtPlace(std::uint32_t slotID) const {
    for (const auto& slot : slots) {
        Cell_GameSlot* view = slot.Get();
        if (view && view->index >= 0 && static_cast<std::uint32_t>(view->index) == slotID) return view;
    }
    return nullptr;
}

// Collects the neighbours that hold a card, in the order left, right, next row, previous row.
// Given a place, the mapping yields the position in `slots` that shows it, so the steps below are
// steps on the board as drawn. The result is the shared _tempSlots: the next call overwrites it,
// so a caller that needs it longer must copy it.
const std::vector<Cell_GameSlot*>& Panel_GameDeck::GetNearSlots(int idx) {
    _tempSlots.clear();
    const auto [x, y] = IndexToCellPosition(idx);
    const auto add = [this](int position) {
        Cell_GameSlot* view = slots[static_cast<std::size_t>(position)].Get();
        if (view && view->titem() && view->titem()->dataID != 0) _tempSlots.push_back(view);
    };
    const int at = WIDTH * y + x;
    // The column tests keep the search inside its row: at x = 0, at - 1 would be the last slot of
    // the row before.
    if (x - 1 >= 0) add(at - 1);
    if (x + 1 <= WIDTH - 1) add(at + 1);
    if (y + 1 <= HEIGHT - 1) add(at + WIDTH);
    if (y - 1 >= 0) add(at - WIDTH);
    return _tempSlots;
}

// --- Refresh -----------------------------------------------------------------------

bool Panel_GameDeck::canControl() const {
    // A local board can be controlled even before it has a player; for others the player's game
    // entry decides.
    if (isLocalPlayer) return true;
    return tplayer_ && tplayer_->game && tplayer_->game->canControl;
}

void Panel_GameDeck::Init() {
    id = tplayer_ && tplayer_->game ? tplayer_->game->deckID : 0;
}

// Lays the board over an anchor object by taking its size, position and scale. Padding and spacing
// are copied only if both objects have a grid; otherwise the board keeps its own.
void Panel_GameDeck::Init(engine::SceneObject& layout) {
    auto* boardGrid = Owner().GetComponent<engine::GridLayoutGroup>();
    const auto* anchorGrid = layout.GetComponent<engine::GridLayoutGroup>();
    if (boardGrid && anchorGrid) {
        boardGrid->padding = anchorGrid->padding;
        boardGrid->spacing = anchorGrid->spacing;
    }
    engine::RectTransform& placed = Transform();
    placed.SetSize(layout.Transform().Size());
    placed.SetPosition(layout.Transform().Position());
    placed.SetLocalScale(layout.Transform().LocalScale());
}

void Panel_GameDeck::Refresh(std::shared_ptr<const TPlayer> tplayer, bool interactable) {
    // Has to be read before the move below replaces tplayer_. It tells the first snapshot of a
    // player from later ones, so that RefreshHP does not play a hit for a player who has just
    // appeared.
    const bool hadPlayer = tplayer_ != nullptr;
    tplayer_ = std::move(tplayer);
    // Set before RefreshSlots runs, because IndexToCellPosition reads it for each slot.
    _isReverse = originDeckID != 1;
    if (tplayer_ && !hadPlayer) {
        Init();
        _lastHP = tplayer_->game ? tplayer_->game->hp : 0;
        // The icon's resting position is noted once, when a player arrives, and not at each hit: a
        // hit during a running shake would otherwise take a displaced point for home.
        if (engine::Image* icon = imgHeroIcon.Get()) {
            const engine::Vec3 at = icon->Owner().Transform().LocalPosition();
            _lastHeroIconPos = {at.x, at.y};
        }
    }
    // Comes after tplayer_ is set, since canControl() reads it, and before the early return, so
    // that a cleared board's buttons are updated as well.
    SetUpgradeCardTransitions();
    if (!tplayer_ || !tplayer_->gameDeck) {
        Clear();
        return;
    }
    const TPlayer& player = *tplayer_;
    RefreshHero(player);
    RefreshSlots(player);
    RefreshUpgradeCards(player, interactable);
    if (engine::Label* points = txtCardPoint.Get()) {
        points->text = std::to_string(player.game ? player.game->spMoney : 0);
    }
    RefreshGauge(player);
    if (engine::Label* rank = txtRankEXP.Get()) {
        rank->text = Utility::ToMoneyNum(player.public_ ? player.public_->rankEXP : 0);
    }
    RefreshHP(player, hadPlayer);
    RefreshBoardFX(player);
}

// Puts the board into its empty state and resets the remembered values that would otherwise keep
// the next player from being drawn.
void Panel_GameDeck::Clear() {
    for (engine::Label* name : {txtName.Get(), txtName2.Get()}) {
        if (name) name->text.clear();
    }
    SetShown(panelName, false);
    for (int i = 0; i < kSlots; ++i) {
        if (Cell_GameSlot* view = slots[static_cast<std::size_t>(i)].Get()) view->Refresh(nullptr, i, nullptr, true);
    }
    for (const auto& card : cards) {
        if (Cell_Card* cell = card.Get()) {
            cell->Refresh(nullptr, {.showCount = true, .interactable = true, .isInGame = true});
        }
    }
    if (engine::Label* points = txtCardPoint.Get()) points->text = "0";
    for (engine::Image* image : {imgHeroPortrait.Get(), imgHeroIcon.Get()}) {
        if (image) image->SetEnabled(false);
    }
    SetShown(imgHeroDesk, false);
    if (engine::Image* gauge = imgHeroGauge.Get()) gauge->SetFillAmount(0);
    if (engine::Label* enemy = txtEnemy.Get()) enemy->text.clear();
    // The same -1 that OnUpdate uses for no player: the blank text stays as it is until there is a
    // player, and then even a count of 0 is written.
    lastEnemyCount_ = -1;
    StopWithChildren(fxHurt, false);
    for (const auto& effect : deckFXs) StopWithChildren(effect, false);
    // The hero images were switched off above. With the old id kept, RefreshHero would return
    // early for the same hero and leave them off.
    _lastHeroDataID = 0;
}

namespace {

// Follows the avatar to its item and the item to its unit. The result is null when the item or the
// unit is not found, and callers take that as having no hero.
const ResourceUnit* HeroUnitOf(const TPlayer& player) {
    const TItem* avatar = player.public_ && player.public_->avatar ? player.public_->avatar.get() : nullptr;
    const ResourceItem* item = ResourceItemExtensions::GetData(avatar);
    return item ? ResourceUnit::Get(item->unitID) : nullptr;
}

}  // namespace

// Names are written at each refresh, as they can change while the hero stays the same. The images
// below the id check are touched only when the hero changes.
void Panel_GameDeck::RefreshHero(const TPlayer& player) {
    const Room* room = Room::Get();
    const bool single = room && RoomMode::isSingle(room->mode);
    const std::string name = player.public_ ? player.public_->name : std::string();
    for (engine::Label* label : {txtName.Get(), txtName2.Get()}) {
        if (label) label->text = RichText::Escape(name);
    }
    SetShown(panelName, !single && !name.empty());
    const TItem* avatar = player.public_ && player.public_->avatar ? player.public_->avatar.get() : nullptr;
    const ResourceItem* heroItem = ResourceItemExtensions::GetData(avatar);
    const ResourceUnit* heroUnit = HeroUnitOf(player);
    const int heroID = heroUnit ? heroUnit->id : 0;
    if (heroID == _lastHeroDataID) return;
    _lastHeroDataID = heroID;
    // The model belongs to the hero shown before, so it goes as soon as the id differs, even if
    // the new id is 0.
    if (engine::SceneObject* model = goHeroModel.Get()) model->Destroy();
    const bool upperSingle = localID == 2 && single;
    if (engine::Image* icon = imgHeroIcon.Get()) {
        const auto sprite = heroItem ? heroItem->spriteThumb.Get() : nullptr;
        if (sprite) icon->sprite = *sprite;
        // An image without a sprite to show is switched off, so the previous hero's picture does
        // not remain visible. The upper board of a single-player room shows no icon in either
        // case.
        icon->SetEnabled(sprite != nullptr && !upperSingle);
    }
    if (engine::Image* portrait = imgHeroPortrait.Get()) {
        const auto sprite = heroItem ? heroItem->spriteSmall.Get() : nullptr;
        if (sprite) portrait->sprite = *sprite;
        portrait->SetEnabled(sprite != nullptr);
    }
    SetShown(panelHeroSkill, !upperSingle);
    if (engine::Image* skillIcon = imgHeroSkillIcon.Get()) {
        const ResourceBuff* buff = heroUnit ? ResourceBuff::Get(heroUnit->skillBuffID) : nullptr;
        const auto sprite = buff ? buff->sprite.Get() : nullptr;
        if (sprite) skillIcon->sprite = *sprite;
        skillIcon->SetEnabled(sprite != nullptr);
    }
}

// Each view gets the card at its mapped place, not at its own position in `slots`, and is told
// that place as its index.
void Panel_GameDeck::RefreshSlots(const TPlayer& player) {
    const TPlayerDeck* deck = player.gameDeck.get();
    for (int i = 0; i < kSlots; ++i) {
        Cell_GameSlot* view = slots[static_cast<std::size_t>(i)].Get();
        if (view == nullptr) continue;
        const int place = IndexToPlace(i);
        // The slot keeps the player alive while it shows its card: neighbours read it.
        view->Refresh(tplayer_, place, ItemAt(deck, place), true);
    }
    // Follows the loop so that the tutorial meets slots that already show the new cards; the upper
    // board gives no merge tip.
    if (Tutorial_InGame* tutorial = Tutorial_InGame::Get(); tutorial && localID != 2) tutorial->ShowMergeCardTip(*this);
    // The search below is needed only until an animator is found; PlayHeroAttack then uses the
    // stored handle.
    if (animatorHero) return;
    const ResourceUnit* heroUnit = HeroUnitOf(player);
    if (heroUnit == nullptr) return;
    for (const auto& slot : slots) {
        const Cell_GameSlot* view = slot.Get();
        // The hero stands on the board as an ordinary card, recognised by the unit's cardID.
        if (view == nullptr || view->titem() == nullptr || view->titem()->dataID != heroUnit->cardID) continue;
        if (auto* animator = view->Owner().GetComponentInChildren<engine::Animator>(true)) {
            animatorHero = engine::Handle<engine::Animator>(animator);
        }
        // The first matching card ends the search even if it has no animator; a later refresh
        // tries again.
        break;
    }
}

// Only a board the player controls shows the upgrade buttons' states (a
// card too dear is dimmed); a watched board's buttons keep their plain look.
void Panel_GameDeck::SetUpgradeCardTransitions() {
    const engine::Button::Transition transition =
        canControl() ? engine::Button::Transition::ColorTint : engine::Button::Transition::None;
    for (const auto& card : cards) {
        const Cell_Card* cell = card.Get();
        if (engine::Button* button = cell ? cell->bt.Get() : nullptr) button->SetTransition(transition);
    }
}

// `interactable` only decides canSPUpgrade. The cells' own interactable option stays true, so a
// card that cannot be upgraded right now can still be pressed, for instance for its tooltip.
// Prices are measured against the signed-in player's points, also on someone else's board.
void Panel_GameDeck::RefreshUpgradeCards(const TPlayer& player, bool interactable) {
    const TPlayerDeck* upgrades = player.game ? player.game->upgradeDeck.get() : nullptr;
    const CardCellOptions options{.showSPUpgradePrice = showSPUpgrade && showSPUpgradePrice,
                                  .canSPUpgrade = interactable,
                                  .interactable = true,
                                  .mySPMoney = static_cast<int>(MySPMoney()),
                                  .isInGame = true};
    for (int j = 0; j < kUpgradeCards; ++j) {
        if (Cell_Card* cell = cards[static_cast<std::size_t>(j)].Get()) cell->Refresh(ItemAt(upgrades, j), options);
    }
}

// The filled share of the hero gauge: 30 of 40 gives 0.75, and 50 of 40 is held at 1. A price of 0
// or less counts as full and never reaches the division.
float Panel_GameDeck::GaugeFill(std::uint32_t money, std::int32_t price) {
    if (price <= 0) return 1;
    return std::min(1.0f, static_cast<float>(money) / static_cast<float>(price));
}

float Panel_GameDeck::HPBarWidth(std::uint32_t hp, std::uint32_t maxHP) {
    // No maximum: full while any hit points are left, else empty.
    if (maxHP == 0) return hp > 0 ? kBarWidth : 0;
    const std::uint32_t product = hp * static_cast<std::uint32_t>(kBarWidth);
    return std::min(kBarWidth, static_cast<float>(product) / static_cast<float>(maxHP));
}

void Panel_GameDeck::RefreshGauge(const TPlayer& player) {
    const ResourceUnit* heroUnit = HeroUnitOf(player);
    const std::uint32_t money = player.game ? player.game->heroMoney : 0;
    // No hero unit: the gauge is off.
    const bool hasHero = heroUnit != nullptr;
    const std::int32_t price = hasHero ? heroUnit->skillHeroPrice : 0;
    // The negative price is tested first, because cast to unsigned it would be a huge number that
    // the money could not reach. A price of 0 is met by any amount.
    const bool ready = hasHero && (price < 0 || money >= static_cast<std::uint32_t>(price));
    if (engine::Image* gauge = imgHeroGauge.Get()) gauge->SetFillAmount(hasHero ? GaugeFill(money, price) : 0);
    if (engine::Button* button = btHeroSkill.Get()) button->interactable = ready;
    if (Tutorial_InGame* tutorial = Tutorial_InGame::Get()) tutorial->ShowHeroSkillTip(player);
    // The upper board updates its gauge and button above but has no use for the ready effect.
    if (localID == 2) return;
    if (engine::SceneObject* effect = fxSkillReady.Get()) {
        if (Scene_Game* scene = Scene_Game::Get()) scene->SetSpeedRatioToParticles(*effect);
        effect->SetActive(ready);
    }
}

// Shows a loss of hit points with a shrinking bar, a hurt effect, a shaking icon and a sound. A
// player's first snapshot only supplies the starting value, which Refresh has stored in _lastHP.
void Panel_GameDeck::RefreshHP(const TPlayer& player, bool hadPlayer) {
    const std::uint32_t hp = player.game ? player.game->hp : 0;
    if (!hadPlayer || hp >= _lastHP) return;
    // Worked out before _lastHP is overwritten. A drop of exactly 2, such as 5 to 3, is reported
    // to the tutorial as a boss hit; a drop of 1 is not.
    const bool isBoss = _lastHP - hp == 2;
    _lastHP = hp;
    if (engine::SceneObject* bar = hpBar.Get()) {
        const std::uint32_t maxHP = player.game ? player.game->maxHP : 0;
        engine::Tweens::Get().Resize(*bar, {HPBarWidth(hp, maxHP), kBarHeight}, 0.25f);
        const MyPlayer* me = MyPlayer::Get();
        if (Tutorial_InGame* tutorial = Tutorial_InGame::Get()) {
            tutorial->ShowHPTip(me != nullptr && me->id() == player.id, isBoss);
        }
    }
    if (engine::ParticleSystem* hurt = fxHurt.Get()) hurt->Play(true);
    if (engine::Image* icon = imgHeroIcon.Get()) {
        engine::SceneObject& object = icon->Owner();
        const engine::Vec2 home = _lastHeroIconPos;
        const engine::Handle<engine::SceneObject> handle(&object);
        engine::Tweens::Get()
            .ShakePosition(object, 0.3f, {.strength = {30, 0, 0}, .vibrato = 10, .randomness = 90, .fadeOut = true})
            .OnComplete([handle, home] {
                // The shake may end off centre, so x and y return to the noted home while z keeps
                // its current value. The handle covers an icon destroyed in the meantime.
                if (engine::SceneObject* live = handle.Get()) {
                    const float z = live->Transform().LocalPosition().z;
                    live->Transform().SetLocalPosition({home.x, home.y, z});
                }
            });
    }
    GameSounds::Play(GameSoundTypes::HP_DECREASE, 0);
}

// deckFXs is read by position: [0] belongs to buffBlizzard and [1] to buffHeadwind. A shorter list
// ends the loop early, and entries after the second are not touched here.
void Panel_GameDeck::RefreshBoardFX(const TPlayer& player) {
    const bool buffs[2] = {player.game && player.game->buffBlizzard, player.game && player.game->buffHeadwind};
    const int sounds[2] = {kBlizzardSound, kHeadwindSound};
    Scene_Game* scene = Scene_Game::Get();
    for (std::size_t k = 0; k < 2 && k < deckFXs.size(); ++k) {
        engine::ParticleSystem* effect = deckFXs[k].Get();
        if (effect == nullptr) continue;
        if (scene) scene->SetSpeedRatioToParticles(effect->Owner());
        if (buffs[k]) {
            effect->Play(true);
            GameSounds::Play(GameSoundTypes::MONSTER_HIT_BY_EFFECT, sounds[k]);
        } else {
            effect->Stop(true);
        }
    }
}

// --- Levels and dimming ------------------------------------------------------------

int Panel_GameDeck::GetOutUpgradeLevel(int dataID) const {
    // Looks through the cards the player's avatar carries, not those on the board; an unknown
    // player or a card not among them counts as level 1.
    if (!tplayer_ || !tplayer_->public_ || !tplayer_->public_->avatar) return 1;
    for (const TItem& card : tplayer_->public_->avatar->cards) {
        if (card.dataID == dataID) return card.level;
    }
    return 1;
}

int Panel_GameDeck::GetInUpgradeLevel(int dataID) const {
    if (!tplayer_ || !tplayer_->gameDeck) return 1;
    for (const TItem& card : tplayer_->gameDeck->items) {
        if (card.dataID == dataID) return card.level;
    }
    return 1;
}

// While a card is dragged, slots that can merge with it stay at full alpha and the others, empty
// ones included, go to 0.5. A call with `enabled` false sets them all back to 1 and does not use
// the card, so it must follow each call that dimmed the board.
void Panel_GameDeck::ShowMergeCard(const TItem* titem, bool enabled) {
    const ResourceItem* sourceData = ResourceItemExtensions::GetData(titem);
    for (const auto& slot : slots) {
        Cell_GameSlot* view = slot.Get();
        engine::CanvasGroup* group = view ? view->canvasGroup.Get() : nullptr;
        if (group == nullptr) continue;
        float alpha = 1;
        if (enabled) {
            const TItem* target = view->titem();
            alpha = target && GlobalConstants::CanMergeCard(titem, target, sourceData,
                                                            ResourceItemExtensions::GetData(target))
                        ? 1.0f
                        : 0.5f;
        }
        group->SetAlpha(alpha);
    }
}

// --- Upgrade cards -----------------------------------------------------------------

void Panel_GameDeck::OnUpgradeCard(int j) {
    const TPlayerDeck* upgrades = tplayer_ && tplayer_->game ? tplayer_->game->upgradeDeck.get() : nullptr;
    const TItem* src = ItemAt(upgrades, j);
    // In tooltip mode a press never sends a request, so even a board the player cannot control can
    // explain its cards. The card the cell shows is preferred; the deck's entry stands in when the
    // cell has none.
    if (showTooltip) {
        const Cell_Card* cell = cards[static_cast<std::size_t>(j)].Get();
        const TItem* shown = cell && cell->titem() ? cell->titem() : src;
        if (ToolkitHost* host = ToolkitHost::Get(); host && shown) {
            const engine::Input& input = engine::Input::Get();
            const std::optional<int> pointer = input.PrimaryPointer();
            host->ShowItemTooltip(*shown, pointer ? input.Position(*pointer) : std::nullopt);
        }
        return;
    }
    // Without its item the press asks for nothing.
    if (!canControl() || src == nullptr) return;
    GameUpgradeCard request;
    request.itemDataID = src->dataID;
    // Here tplayer_ cannot be null, even if canControl() was true for isLocalPlayer alone, because
    // src was read out of it.
    request.playerID = tplayer_->id;
    const engine::Handle<Panel_GameDeck> self(this);
    // The reply needs the id by value: a Refresh may replace the player, and with it the item src
    // points to, before the answer arrives.
    const std::int32_t dataID = src->dataID;
    const auto onReply = [self, dataID](const Client::PacketPtr& reply) {
        if (Panel_GameDeck* deck = self.Get()) deck->OnUpgradeReply(reply.get(), dataID);
    };
    EdgeClient::Get().SendPacket(Packet::Type::GameUpgradeCard, request, onReply);
}

// Plays the upgrade sound and marks the matching cards on the board. It writes no level or points
// itself; those are drawn from the next snapshot that Refresh receives.
void Panel_GameDeck::OnUpgradeReply(const Packet* reply, std::int32_t itemDataID) {
    // A time-out answers with nothing.
    if (reply == nullptr) return;
    std::optional<GameUpgradeCard::Result> result;
    // An unreadable body is logged and leaves `result` empty, so the exception does not leave the
    // reply callback.
    try {
        result = Utility::Get<GameUpgradeCard::Result>(*reply);
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("Panel_GameDeck: upgrade reply unreadable: ") + error.what());
    }
    if (!result) return;
    // A status that is not accepted ends here, so a refused upgrade plays neither sound nor
    // effect.
    if (!GameManager::Get().HandleCommonStatus(result->status, result->message, {.showCenterLabel = true})) return;
    GameSounds::Play(GameSoundTypes::SHURIKEN_UPGRADE, 0);
    const ResourceItem* upgraded = ResourceItem::Get(itemDataID);
    const bool clover = upgraded && upgraded->ContainsTag(Tag::CLOVER_CARD);
    for (const auto& slot : slots) {
        Cell_GameSlot* view = slot.Get();
        const TItem* card = view ? view->titem() : nullptr;
        if (card == nullptr) continue;
        const ResourceItem* data = ResourceItem::Get(card->dataID);
        // An upgraded clover card lights up each card with the clover tag, whatever its id; for
        // other cards the id has to be the same.
        const bool match = clover ? data && data->ContainsTag(Tag::CLOVER_CARD) : card->dataID == itemDataID;
        if (match) view->ShowFX("fx_levelup");
    }
}

// Hides the prices but keeps the buttons pressable. OnUpgradeCard still decides what a press does:
// a tooltip where showTooltip is set, and no request without control.
void Panel_GameDeck::ShowUncontrolledPrices() {
    for (const auto& card : cards) {
        Cell_Card* cell = card.Get();
        if (cell == nullptr) continue;
        if (engine::Label* price = cell->txtPrice.Get()) price->Owner().SetActive(false);
        if (engine::Button* button = cell->bt.Get()) button->interactable = true;
    }
}

// --- Opening ------------------------------------------------------------------------

void Panel_GameDeck::SetCardsAlpha(float alpha) {
    // DealCardsIn fades cards up to 1, so they have to be set to 0 here beforehand for that fade
    // to be seen.
    for (const auto& card : cards) {
        if (Cell_Card* cell = card.Get()) Utility::GetOrAdd<engine::CanvasGroup>(cell->Owner()).SetAlpha(alpha);
    }
}

// Deals the cards one after another, 0.2 s apart: card 2 starts at 0.4 s and lands at 0.6 s. Each
// fades in while it slides to its resting place, from the plus side in y on the lower board and
// from the minus side on the other.
void Panel_GameDeck::DealCardsIn(bool lower) {
    engine::Tweens& tweens = engine::Tweens::Get();
    for (int i = 0; i < kUpgradeCards; ++i) {
        Cell_Card* cell = cards[static_cast<std::size_t>(i)].Get();
        if (cell == nullptr) continue;
        engine::SceneObject& card = cell->Owner();
        const float delay = static_cast<float>(i) * 0.2f;
        tweens.Fade(Utility::GetOrAdd<engine::CanvasGroup>(card), 1, 0.1f).SetDelay(delay);
        if (lower) {
            if (engine::SceneObject* price = card.FindChild("Panel_Price")) {
                engine::CanvasGroup& group = Utility::GetOrAdd<engine::CanvasGroup>(*price);
                group.SetAlpha(0);
                // Counted from the call and not from the card's own delay, so the prices of all
                // the cards appear together after 1 s.
                tweens.Fade(group, 1, 0.2f).SetDelay(1);
            }
        }
        // Read before the card is shifted, since it is where the move ends. The cards must be at
        // rest when a deal starts, or a point on the way would become their home.
        const engine::Vec3 home = card.Transform().Position();
        card.Transform().SetPosition(home + engine::Vec3{0, lower ? kDealDistance : -kDealDistance, 0});
        const engine::Handle<engine::SceneObject> handle(&card);
        tweens.Move(card, home, 0.2f).SetDelay(delay).OnComplete([handle, lower] {
            engine::SceneObject* live = handle.Get();
            if (live == nullptr) return;
            if (!lower) GameSounds::Play(GameSoundTypes::INIT_ANIMATION_DECK_MOUNT, 0);
            PlayChild(*live, "Fx_Start1");
        });
        // The start effect plays as the move begins, after its delay.
        StartRoutine([](engine::Handle<engine::SceneObject> moved, float wait) -> engine::Routine {
            // The handle and the delay are parameters, not captures: the lambda is a temporary
            // that is gone before the wait ends, whereas a coroutine keeps copies of its
            // parameters in its own frame.
            co_await engine::WaitSeconds{wait};
            if (engine::SceneObject* live = moved.Get()) PlayChild(*live, "Fx_Start");
        }(handle, delay));
    }
}

// --- Bubbles -------------------------------------------------------------------------

void Panel_GameDeck::HandleUseSkill(const UnitShotSkill& l) {
    GameSounds::Play(GameSoundTypes::HERO_SKILL_CAST, static_cast<int>(l.unitID));
    if (engine::SceneObject* effect = fxSkillInUse.Get()) {
        if (Scene_Game* scene = Scene_Game::Get()) scene->SetSpeedRatioToParticles(*effect);
        effect->SetActive(true);
    }
}

void Panel_GameDeck::PlayHeroAttack() {
    // Until RefreshSlots has found the hero's card with an animator, an attack shows nothing here.
    if (engine::Animator* animator = animatorHero.Get()) animator->SetTrigger("Attack");
}

// Pops up an emoticon bubble, holds it for 2 s and fades it out over the third. Unknown ids and
// items of another type are ignored.
void Panel_GameDeck::SayEmoticon(int emoticonID) {
    const ResourceItem* item = ResourceItem::Get(emoticonID);
    if (item == nullptr || static_cast<int>(item->type) != kAvatarEmotion) return;
    engine::SceneObject* panel = panelEmoticon.Get();
    if (panel == nullptr) return;
    panel->SetActive(true);
    engine::Tweens& tweens = engine::Tweens::Get();
    engine::CanvasGroup& group = Utility::GetOrAdd<engine::CanvasGroup>(*panel);
    // A bubble may still be showing. Its pending fade would go on dimming the new one and then
    // switch the panel off too early, so its tweens are ended first.
    tweens.Kill(group);
    tweens.Kill(*panel);
    group.SetAlpha(0.9f);
    if (engine::Image* image = imgEmoticon.Get()) {
        image->color = engine::Color{1, 1, 1, 1};
        if (const auto sprite = item->sprite.Get()) image->sprite = *sprite;
    }
    const engine::Handle<engine::SceneObject> handle(panel);
    tweens.Fade(group, 0, 1).SetDelay(2).OnComplete([handle] {
        if (engine::SceneObject* live = handle.Get()) live->SetActive(false);
    });
    panel->Transform().SetLocalScale({0, 0, 0});
    // Boards other than localID 1 end at a y scale of -1, which turns the bubble upside down
    // relative to its parent.
    tweens.Scale(*panel, localID == 1 ? engine::Vec3{1, 1, 1} : engine::Vec3{1, -1, 1}, 0.3f);
}

// Like the emoticon bubble, but held for 3 s and gone after 4. The panel stays active at alpha 0
// afterwards, the state OnCreate starts it in. An empty text leaves a bubble already showing as it
// is.
void Panel_GameDeck::SayCharacter(const std::string& text) {
    if (text.empty()) return;
    engine::SceneObject* speech = panelSpeech.Get();
    if (speech == nullptr) return;
    speech->SetActive(true);
    engine::Tweens& tweens = engine::Tweens::Get();
    speech->Transform().SetLocalScale({0, 0, 0});
    tweens.Scale(*speech, {1, 1, 1}, 0.3f);
    engine::CanvasGroup& group = Utility::GetOrAdd<engine::CanvasGroup>(*speech);
    // Ends the fade of an earlier line, which would otherwise keep pulling the alpha down under
    // the new text.
    tweens.Kill(group);
    group.SetAlpha(0.9f);
    tweens.Fade(group, 0, 1).SetDelay(3);
    if (engine::Label* label = txtSpeech.Get()) label->text = text;
}

// Works on a copy, so the template hidden in OnCreate remains for the next call and several labels
// can float at the same time.
void Panel_GameDeck::ShowCenterLabel(const std::string& text) {
    engine::SceneObject* original = centerLabelTemplate.Get();
    if (original == nullptr) return;
    engine::SceneObject& copy = Utility::Clone(*original, true);
    if (auto* label = copy.GetComponent<Panel_GameCenterLabel>()) label->Initialize(text, engine::Color{1, 1, 1, 1});
}
