#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/WorldUnits.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"

class Cell_Card;
class Cell_GameSlot;
class Room;

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class Fields;
class Image;
class Label;
class ParticleSystem;
}  // namespace engine

// One player board of the match screen: 15 slot views in screen order (row
// by row), the 5 upgrade cards with their prices, the player's name, hero
// icon, portrait and hero-skill gauge, the hit-point bar, the buff effects
// over the whole board and the emoticon and speech bubbles. The match scene
// decides which room player it shows and calls Refresh; the board draws the
// server's state of that player and sends the upgrade request of a card.
//
// The server numbers a board's places s = x + 5y; the slot view at array
// position i draws place IndexToCellPosition(i), which mirrors the row on
// the upper board and, in the PvP modes, the column when the player sits on
// deck 2. The mapping is its own inverse. Main thread only.
class Panel_GameDeck : public engine::Component {
public:
    static constexpr int WIDTH = 5;
    static constexpr int HEIGHT = 3;
    static constexpr int kSlots = WIDTH * HEIGHT;
    static constexpr int kUpgradeCards = 5;
    // The hit-point bar's full size.
    static constexpr float kBarWidth = 506;
    static constexpr float kBarHeight = 80;

    // --- State ---------------------------------------------------------------
    bool showSPUpgrade = true;
    bool showSPUpgradePrice = true;
    // A tap on an upgrade card opens its tooltip instead of upgrading; the
    // match scene clears it at every refresh.
    bool showTooltip = true;
    // 1 the lower board, 2 the upper one (scene data).
    std::uint32_t localID = 1;
    // The board may always be controlled (scene data).
    bool isLocalPlayer = false;
    // The deck id of the signed-in player's own room entry, set by the match scene.
    std::uint32_t originDeckID = 0;
    // The deck id of the player shown, taken at the first refresh with one; 0 without.
    std::uint32_t id = 0;

    // --- Scene references (each may be absent) -------------------------------
    std::array<engine::Handle<Cell_GameSlot>, kSlots> slots;
    std::array<engine::Handle<Cell_Card>, kUpgradeCards> cards;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtName2;
    engine::Handle<engine::SceneObject> panelName;
    engine::Handle<engine::Label> txtCardPoint;
    engine::Handle<engine::Label> txtRankEXP;
    engine::Handle<engine::Label> txtEnemy;
    engine::Handle<engine::Image> imgHeroIcon;
    engine::Handle<engine::Image> imgHeroPortrait;
    engine::Handle<engine::SceneObject> imgHeroDesk;
    engine::Handle<engine::SceneObject> goHeroModel;
    engine::Handle<engine::SceneObject> panelHeroSkill;
    engine::Handle<engine::Image> imgHeroSkillIcon;
    engine::Handle<engine::Image> imgHeroGauge;
    engine::Handle<engine::Button> btHeroSkill;
    engine::Handle<engine::SceneObject> fxSkillReady;
    engine::Handle<engine::SceneObject> fxSkillInUse;
    engine::Handle<engine::SceneObject> hpBar;
    engine::Handle<engine::ParticleSystem> fxHurt;
    // [0] blizzard, [1] headwind.
    std::vector<engine::Handle<engine::ParticleSystem>> deckFXs;
    engine::Handle<engine::SceneObject> panelEmoticon;
    engine::Handle<engine::Image> imgEmoticon;
    engine::Handle<engine::SceneObject> panelSpeech;
    engine::Handle<engine::Label> txtSpeech;
    engine::Handle<engine::SceneObject> centerLabelTemplate;
    // The row of upgrade cards, placed by the map on the upper board.
    engine::Handle<engine::SceneObject> upgradeRow;
    engine::Handle<engine::Animator> animatorHero;
    // Holders the board fills itself when the scene lists no slot views or
    // upgrade cards: 15 copies of "UI/Cell_GameSlot" and 5 of "UI/Cell_Card".
    engine::Handle<engine::SceneObject> trSlots;
    engine::Handle<engine::SceneObject> trCards;
    // Where the monster views of this board's path go: the path's frame.
    engine::Handle<engine::SceneObject> trUnits;

    // --- Drawing ---------------------------------------------------------------
    // Draws `tplayer` (clears the board for null); `interactable` lets the
    // upgrade cards be bought.
    void Refresh(std::shared_ptr<const TPlayer> tplayer, bool interactable);
    // Fills the slot and card holders when the scene gave no cells; once.
    void BuildCells();
    // Takes the shown player's deck id and the joined room.
    void Init();
    // Lays the board over a map anchor: size, world position and scale, and
    // the grid's margins and spacing when both carry a grid.
    void Init(engine::SceneObject& layout);

    const TPlayer* tplayer() const { return tplayer_.get(); }
    // The board may be controlled: `isLocalPlayer`, else the shown player's `canControl`.
    bool canControl() const;
    bool isReverse() const { return _isReverse; }

    // The place (x, y) the slot view at array position `i` draws; the same
    // function turns a place index into its view's array position.
    std::pair<int, int> IndexToCellPosition(int i) const;
    // The same mapping as an index: x + 5y of IndexToCellPosition(i).
    int IndexToPlace(int i) const;
    // The column-mirrored index.
    static int IndexXReverse(int index) { return index - 2 * (index % WIDTH) + (WIDTH - 1); }
    // The slot views beside place `idx` that hold a card: left, right, next
    // row, previous row of the screen. The same buffer on every call.
    const std::vector<Cell_GameSlot*>& GetNearSlots(int idx);
    // The slot view showing place `slotID`, or null.
    Cell_GameSlot* SlotAtPlace(std::uint32_t slotID) const;

    // The level of the hero's card of that data id, else 1.
    int GetOutUpgradeLevel(int dataID) const;
    // The level of the first card of that data id on the board, else 1.
    int GetInUpgradeLevel(int dataID) const;

    // Dims the slot views that cannot take `titem` while it is dragged; with
    // `enabled` false every view is shown fully.
    void ShowMergeCard(const TItem* titem, bool enabled);

    // --- Bubbles and effects -------------------------------------------------
    void HandleUseSkill(const UnitShotSkill& l);
    void PlayHeroAttack();
    void SayEmoticon(int id);
    void SayCharacter(const std::string& text);
    void ShowCenterLabel(const std::string& text);
    // The upgrade card `j` was pressed.
    void OnUpgradeCard(int j);

    // --- The match scene's opening -------------------------------------------
    // Every upgrade card's alpha.
    void SetCardsAlpha(float alpha);
    // Deals the upgrade cards in, one after the other, each from the middle
    // of the screen towards its own edge: the lower board's come down from
    // above their places with their prices fading in, the upper board's
    // come up from below with the landing sound.
    void DealCardsIn(bool lower);
    // On a board the player cannot control: prices hidden, cards pressable
    // (their taps open tooltips).
    void ShowUncontrolledPrices();
    // How far an upgrade card travels when dealt in: 3 world units.
    static constexpr float kDealDistance = WorldUnits(3);

    // The hit-point bar's width for `hp` of `maxHP`: full without maximum.
    static float HPBarWidth(std::uint32_t hp, std::uint32_t maxHP);
    // The hero gauge's fill for `money` of `price`: full for a price of 0 or less.
    static float GaugeFill(std::uint32_t money, std::int32_t price);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Clear();
    void RefreshHero(const TPlayer& player);
    void RefreshSlots(const TPlayer& player);
    void SetUpgradeCardTransitions();
    void RefreshUpgradeCards(const TPlayer& player, bool interactable);
    void RefreshGauge(const TPlayer& player);
    void RefreshHP(const TPlayer& player, bool hadPlayer);
    void RefreshBoardFX(const TPlayer& player);
    void OnUpgradeReply(const Packet* reply, std::int32_t itemDataID);
    int CountEnemies() const;

    std::shared_ptr<const TPlayer> tplayer_;
    bool _isReverse = false;
    int _lastHeroDataID = 0;
    std::uint32_t _lastHP = 0;
    engine::Vec2 _lastHeroIconPos{};
    std::vector<Cell_GameSlot*> _tempSlots;
    int lastEnemyCount_ = -1;
};
