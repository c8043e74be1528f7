#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/Scene_Base.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"

class BattleParts;
class Cell_Card;
class Cell_Enemy;
class Panel_GameDeck;
class ResourceItem;
class ResourceMap;
class Room;
class SuperLayoutElement;

namespace engine {
class Animator;
class Button;
class Fields;
class Image;
class InputField;
class Label;
class Slider;
class SpriteRenderer;
}  // namespace engine

// The screen on which a match is played, loaded when the joined room leaves
// its lobby states. The edge server runs the match; this scene draws what it
// reports and forwards the player's actions. It owns the two boards (lower:
// local id 1, upper: local id 2), the monster views by unit id, the map
// scene it loads on top of itself when `WelcomeField` names the map, the
// opening animation, the match music, the monster counter of mode 9, the
// chat line and the back key. Every battle component reaches it through
// Get() while a match is shown.
//
// Spawning, the hero skill, projectiles, floating texts and particle speed
// live in BattleParts (their own files); the scene makes it on creation and
// forwards the calls named after them here. Main thread only.
class Scene_Game : public Scene_Base {
public:
    static constexpr std::string_view kSceneName = "Scene_Game";
    // The mode-9 counter is full at this many monsters.
    static constexpr int kMonsterCountMax = 40;

    // Monster views by unit id; a value may name a view destroyed this frame.
    using UnitTable = std::unordered_map<std::int64_t, engine::Handle<Cell_Enemy>>;

    // The live match scene, or null.
    static Scene_Game* Get();

    // Registers the component type and the scene "Scene_Game" (from the
    // template "Scenes/Scene_Game") unless a scene of that name is there.
    static void RegisterTypes();
    static void RegisterScene();
    // What the registered scene builds: the match template's objects.
    static void BuildScene();

    // --- Scene references (each may be absent) -------------------------------
    engine::Handle<Panel_GameDeck> myDeck;
    engine::Handle<Panel_GameDeck> otherDeck;
    // The upper board's row of upgrade cards, placed from the map.
    engine::Handle<engine::SceneObject> otherUpgradeDeck;
    std::vector<engine::Handle<SuperLayoutElement>> modeLayouts;
    // The monster-view template; views are cloned beside it.
    engine::Handle<engine::SceneObject> tplEnemy;
    // Projectiles and floating texts: templates cloned beside themselves.
    engine::Handle<engine::SceneObject> tplSkill;
    engine::Handle<engine::SceneObject> tplTxtDamage;
    engine::Handle<engine::SceneObject> tplTxtCritical;
    engine::Handle<engine::SceneObject> tplTxtCp;
    engine::Handle<engine::SceneObject> tplTxtMp;
    engine::Handle<engine::SceneObject> panelCardInfo;
    // The card information panel's parts: the name in its grade's colour,
    // the description with the card's numbers, and the card itself.
    engine::Handle<engine::Label> txtCardInfoName;
    engine::Handle<engine::Label> txtCardInfoDesc;
    engine::Handle<Cell_Card> cellCardInfo;
    engine::Handle<engine::SceneObject> panelMonsterInfo;
    engine::Handle<engine::InputField> inputChat;
    engine::Handle<engine::Button> btChat;
    engine::Handle<engine::Button> btSwapBoard;
    engine::Handle<engine::Button> btSettings;
    engine::Handle<engine::Image> imgTransition;
    // System panels by mode: PvP, co-operative, single, single-limited.
    engine::Handle<engine::SceneObject> panelSystemPvP;
    engine::Handle<engine::SceneObject> panelSystemCoop;
    engine::Handle<engine::SceneObject> panelSystemSingle;
    engine::Handle<engine::SceneObject> panelSystemLimited;
    // The opening animation's object, with its animator.
    engine::Handle<engine::SceneObject> initAnimation;
    // The mode-9 counter.
    engine::Handle<engine::SceneObject> panelMonsterCount;
    engine::Handle<engine::SceneObject> panelBossTimer;
    engine::Handle<engine::Slider> sliderMonsterCount;
    engine::Handle<engine::Image> imgMonsterCountFill;
    engine::Handle<engine::Label> txtMonsterCount;
    // The spawn control and the mode-9 spawnable cards.
    engine::Handle<engine::Label> txtCardPoint;
    engine::Handle<engine::Label> txtSpawnCard;
    engine::Handle<engine::Button> btSpawnCard;
    engine::Handle<engine::Button> btHeroSkill;
    engine::Handle<engine::SceneObject> panelSpawnableCard;
    // Where map scenes' canvases draw: the scene's own object when unset.
    engine::Handle<engine::SceneObject> trMap;

    // --- State -----------------------------------------------------------------
    // The map definition named by `WelcomeField`; null until then.
    const ResourceMap* resMap = nullptr;
    // The opening animation has finished or was skipped.
    bool initted = false;
    // A `WelcomeField` was taken (set when the map load begins).
    bool mapLoaded = false;

    // --- Units -------------------------------------------------------------------
    const UnitTable& units() const { return _units; }
    Cell_Enemy* GetUnit(std::int64_t id) const;
    // Makes and registers the view of a unit; null for a player unit or when
    // the template is missing. A view already registered under that id is
    // destroyed first.
    Cell_Enemy* CreateUnit(const TUnit& tunit, bool playSound);
    // Called by a monster view when it is destroyed: erases its own entry
    // only (a newer view under the same id stays) and keeps the counts.
    void DestroyUnit(Cell_Enemy& enemy);
    int monsterCount() const { return _monsterCount; }
    bool bossSpawned() const { return _bossSpawned; }

    // --- Boards ------------------------------------------------------------------
    Panel_GameDeck* GetDeckByPlayerID(std::int64_t playerID) const;
    // myDeck when `localDeckID` is myDeck's `id`, else otherDeck.
    Panel_GameDeck* GetDeckByID(std::uint32_t localDeckID) const;
    // myDeck for 1, else otherDeck.
    Panel_GameDeck* GetDeckByLocalID(int localDeckID) const;
    bool boardSwapped() const { return _boardSwapped; }
    void ShowPanelCardInfo(Panel_GameDeck* deck, const TItem* titem);
    // A card's description with {0} its level and {1} to {3} its stat
    // parameters at that level, trimmed; empty without a description.
    static std::string CardInfoText(const ResourceItem* definition, std::int32_t level);

    // --- Display ----------------------------------------------------------------
    void RefreshMonsterCount();
    void RefreshBGM(bool forced);
    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    bool OnBack() override;
    void OnSwapBoard();
    void OnSettings();
    // Shows the chat field, or sends its trimmed text and hides it.
    void OnChatKey();

    // --- Forwarded to BattleParts (spawn, skill, shots, texts, particles) ---------
    void OnRollCard();
    void UseSkill();
    void RefreshSpawnableCards();
    void UseSpawnCard(int idx);
    void ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime, float scale,
                    bool playSound, std::uint32_t param1, float alpha);
    void RecycleSkill(engine::SpriteRenderer& cell);
    engine::SceneObject* PopTxtDamage();
    engine::SceneObject* PopTxtCritical();
    engine::SceneObject* PopTxtCp();
    engine::SceneObject* PopTxtMp();
    void PushTxtDamage(engine::SceneObject& text);
    void PushTxtCritical(engine::SceneObject& text);
    void PushTxtCp(engine::SceneObject& text);
    void PushTxtMp(engine::SceneObject& text);
    void SetSpeedRatioToParticles(engine::SceneObject& object);
    // The pieces themselves; null only before creation.
    BattleParts* parts() const { return parts_.get(); }

    // The room joined, or null.
    Room* room() const;

    Scene_Game();
    ~Scene_Game() override;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Dispatch(const Packet& packet);
    void OnSay(const Packet& packet);
    void OnPlayerGotCardSPMP(const Packet& packet);
    void OnUnitLeft(const Packet& packet);
    void OnShowSelectBoss(const Packet& packet);
    void RefreshBoards();
    void WireButtons();
    void UseEnemyLayout();
    void AddTutorial();
    void ShowModePanels();
    engine::Routine LoadMap_(std::shared_ptr<const WelcomeField> l);
    engine::Routine PlayInitGameAnimation();
    void PlaceFromMap();
    void ShowBoardsAtOnce();
    void OnSceneLoaded(const std::string& name);

    // Weak: a scene that goes without its end step leaves nothing dangling.
    static inline engine::Handle<Scene_Game> _singleton;

    UnitTable _units;
    // The views counted in the monster and boss counts, to count each out once.
    std::unordered_set<engine::ObjectId> counted_;
    std::unique_ptr<BattleParts> parts_;
    bool _boardSwapped = false;
    bool _bossSpawned = false;
    int _monsterCount = 0;
    std::string _bgmID;
    std::string _lastBGMID;
    // The map scene loaded last, by name; empty before the first.
    std::string _lastMapScene;
    std::uint64_t sceneLoadedSubscription_ = 0;
    bool leaving_ = false;
};
