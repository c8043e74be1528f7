/*
 * Runs the match screen, turning room state and server packets into boards, monster views,
 * counters and music. HandleEvent is the entrance: room updates redraw the boards from the Room,
 * while packets go through Dispatch to a board, a monster view or BattleParts. The welcome packet
 * starts LoadMap_, which loads the map scene additively, lays the boards over its anchors and then
 * creates the listed units. CreateUnit and DestroyUnit keep the unit table, the set of counted
 * views and the monster and boss state in step. The opening runs as a routine of its own and waits
 * for mapLoaded and a full room.
 */
#include "battle/Scene_Game.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"
#include "battle/BattleParts.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/GameSounds.h"
#include "battle/MatchDisplay.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Tutorial_InGame.h"
#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"
#include "engine/Animator.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Selection.h"
#include "engine/widgets/Slider.h"
#include "net/EdgeClient.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_SelectBoss.h"
#include "social/Popup_Menu.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"
#include "ui/Cell_Card.h"
#include "ui/PopupParts.h"
#include "ui/SuperLayoutElement.h"

namespace {

constexpr std::string_view kLoginScene = "Scene_Login";
constexpr std::string_view kMapFixture = "Scenes/Map_Fixture";
// Unit types (TUnit.type) the scene tells apart.
constexpr int kPlayerUnit = 0;
constexpr int kEnemyUnit = 2;
constexpr int kBombUnit = 4;

using PopupParts::SetShown;

// A data id without a definition counts as no boss.
bool IsBoss(int dataID) {
    const ResourceUnit* unit = ResourceUnit::Get(dataID);
    return unit != nullptr && unit->ContainsTag(Tag::BOSS);
}

// A map scene's name comes from downloaded data and becomes a resource
// path: only plain names are taken.
bool IsPlainSceneName(std::string_view name) {
    // With neither dots nor slashes accepted, a name cannot lead out of the "Scenes/" folder. The
    // length is counted in bytes.
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // isalnum is undefined for negative values, and a plain char may be negative for bytes
        // above 127, hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    });
}

// Map scenes are templates of their own name under "Scenes/"; a map without
// one of its own is played on the fixture board.
void RegisterMapScene(const std::string& name) {
    engine::Scenes& scenes = engine::Scenes::Get();
    // A map played before keeps its first registration.
    if (scenes.IsRegistered(name)) return;
    // The name is captured by value, so the builder does not depend on the caller's string still
    // existing when it runs.
    scenes.Register(name, [name] {
        std::shared_ptr<const engine::Template> layout = engine::Template::Load("Scenes/" + name);
        if (!layout) layout = engine::Template::Load(kMapFixture);
        if (!layout) {
            engine::Log::Error("Scene_Game: no layout for the map scene \"" + name + "\"");
            return;
        }
        // The fixture board, too, takes the requested map's name.
        layout->Instantiate().SetName(name);
    });
}

}  // namespace

Scene_Game::Scene_Game() = default;
Scene_Game::~Scene_Game() = default;

// Null when no match scene is alive, so callers have to test the result.
Scene_Game* Scene_Game::Get() { return _singleton.Get(); }

void Scene_Game::RegisterTypes() {
    engine::ComponentTypes::Get().Register<Scene_Game>(std::string(kSceneName));
}

void Scene_Game::RegisterScene() {
    engine::Scenes& scenes = engine::Scenes::Get();
    if (scenes.IsRegistered(kSceneName)) return;
    scenes.Register(std::string(kSceneName), &Scene_Game::BuildScene);
}

void Scene_Game::BuildScene() {
    if (const auto layout = engine::Template::Load("Scenes/Scene_Game")) {
        // A template whose root lacks a Scene_Game component is as unusable as a missing one and
        // also leads to the bare object below. That object has no scene references, which is one
        // reason the methods test each handle before use.
        if (layout->Instantiate().GetComponent<Scene_Game>() != nullptr) return;
    }
    // Without its layout the match still follows the room to its end.
    engine::Log::Error("Scene_Game: no usable template \"Scenes/Scene_Game\"");
    engine::SceneObject::Create(std::string(kSceneName)).AddComponent<Scene_Game>();
}

// Asked for afresh at each use instead of being kept, since the room may go away during the match;
// a null result has to be expected.
Room* Scene_Game::room() const { return Room::Get(); }

void Scene_Game::DescribeFields(engine::Fields& fields) {
    Scene_Base::DescribeFields(fields);
    fields.Field("myDeck", myDeck);
    fields.Field("otherDeck", otherDeck);
    fields.Field("otherUpgradeDeck", otherUpgradeDeck);
    fields.Field("modeLayouts", modeLayouts);
    fields.Field("tplEnemy", tplEnemy);
    fields.Field("tplSkill", tplSkill);
    fields.Field("tplTxtDamage", tplTxtDamage);
    fields.Field("tplTxtCritical", tplTxtCritical);
    fields.Field("tplTxtCp", tplTxtCp);
    fields.Field("tplTxtMp", tplTxtMp);
    fields.Field("panelCardInfo", panelCardInfo);
    fields.Field("txtCardInfoName", txtCardInfoName);
    fields.Field("txtCardInfoDesc", txtCardInfoDesc);
    fields.Field("cellCardInfo", cellCardInfo);
    fields.Field("panelMonsterInfo", panelMonsterInfo);
    fields.Field("inputChat", inputChat);
    fields.Field("btChat", btChat);
    fields.Field("btSwapBoard", btSwapBoard);
    fields.Field("btSettings", btSettings);
    fields.Field("imgTransition", imgTransition);
    fields.Field("panelSystemPvP", panelSystemPvP);
    fields.Field("panelSystemCoop", panelSystemCoop);
    fields.Field("panelSystemSingle", panelSystemSingle);
    fields.Field("panelSystemLimited", panelSystemLimited);
    fields.Field("initAnimation", initAnimation);
    fields.Field("panelMonsterCount", panelMonsterCount);
    fields.Field("panelBossTimer", panelBossTimer);
    fields.Field("sliderMonsterCount", sliderMonsterCount);
    fields.Field("imgMonsterCountFill", imgMonsterCountFill);
    fields.Field("txtMonsterCount", txtMonsterCount);
    fields.Field("txtCardPoint", txtCardPoint);
    fields.Field("txtSpawnCard", txtSpawnCard);
    fields.Field("btSpawnCard", btSpawnCard);
    fields.Field("btHeroSkill", btHeroSkill);
    fields.Field("panelSpawnableCard", panelSpawnableCard);
    fields.Field("trMap", trMap);
}

// --- Life cycle ------------------------------------------------------------------

void Scene_Game::OnCreate() {
    // Set first, so that anything created by the steps below can already find the scene through
    // Get().
    _singleton = engine::Handle<Scene_Game>(this);
    GameManager::Get().PlayMusic("");
    Scene_Base::OnCreate();
    // Has to come before the hiding loop, because it may exchange the object tplEnemy refers to.
    UseEnemyLayout();
    AddTutorial();
    parts_ = std::make_unique<BattleParts>(*this);
    for (const engine::Handle<engine::SceneObject>* hidden :
         {&tplEnemy, &tplSkill, &tplTxtDamage, &panelCardInfo, &panelMonsterInfo}) {
        SetShown(*hidden, false);
    }
    SetShown(inputChat, false);
    if (!WorldClient::Get().connected()) {
        // The flag outlasts this return: OnStart and HandleEvent test it and stay passive until
        // the login scene takes over. Buttons, the scene subscription and the opening are not set
        // up on this path.
        leaving_ = true;
        engine::Scenes::Get().Load(kLoginScene);
        return;
    }
    WireButtons();
    sceneLoadedSubscription_ =
        engine::Scenes::Get().Loaded.Connect([this](const std::string& name) { OnSceneLoaded(name); }, this);
    const Room* joined = room();
    // 0 when the signed-in player has no room entry or no game state yet.
    const std::uint32_t origin =
        joined && joined->myTRoomPlayer() && joined->myTRoomPlayer()->game ? joined->myTRoomPlayer()->game->deckID : 0;
    for (Panel_GameDeck* deck : {myDeck.Get(), otherDeck.Get()}) {
        if (deck == nullptr) continue;
        // The cells must exist before SetCardsAlpha below, which would otherwise find no cards to
        // hide on a board that fills itself.
        deck->BuildCells();
        deck->originDeckID = origin;
        // The bar starts with width 0 and the cards start invisible; PlayInitGameAnimation or
        // ShowBoardsAtOnce brings both to their full state.
        if (engine::SceneObject* bar = deck->hpBar.Get()) bar->Transform().SetSize({0, Panel_GameDeck::kBarHeight});
        deck->SetCardsAlpha(0);
    }
    // One frame later, so that the boards have made their own first steps.
    const engine::Handle<Scene_Game> self(this);
    // The scene is passed as a parameter, not captured: a coroutine copies its parameters into its
    // own frame, whereas captures live in the lambda object, which is gone once this statement
    // ends.
    StartRoutine([](engine::Handle<Scene_Game> scene) -> engine::Routine {
        co_await engine::WaitFrames{1};
        // The scene may have been destroyed or switched off during the waited frame, so the handle
        // is resolved again.
        if (Scene_Game* live = scene.Get(); live && live->IsActiveAndEnabled()) {
            live->StartRoutine(live->PlayInitGameAnimation());
        }
    }(self));
}

// Swaps the placeholder for the "UI/Cell_Enemy" layout. A placeholder that already carries a
// Cell_Enemy stays, and so does one for which no layout exists; CreateUnit then adds the component
// to each clone.
void Scene_Game::UseEnemyLayout() {
    engine::SceneObject* placeholder = tplEnemy.Get();
    if (placeholder == nullptr || placeholder->GetComponent<Cell_Enemy>() != nullptr) return;
    // The monster view's own layout, when there is one, takes the placeholder's place.
    const auto layout = engine::Template::Load("UI/Cell_Enemy");
    if (!layout) return;
    engine::SceneObject& view = layout->Instantiate(placeholder->Parent());
    // The new object serves as a template to clone, so it must not appear as a monster itself.
    view.SetActive(false);
    tplEnemy = engine::Handle<engine::SceneObject>(&view);
    // Destroyed last, since its parent was needed to place the new view.
    placeholder->Destroy();
}

void Scene_Game::AddTutorial() {
    const auto layout = engine::Template::Load("UI/Tutorial_InGame");
    if (!layout) return;
    // Over the boards, under the popups.
    engine::SceneObject& tips = layout->Instantiate(&Owner());
    if (const engine::SceneObject* popups = trPopup.Get(); popups && popups->Parent() == &Owner()) {
        // Taking over the popup layer's index puts the tips directly before it among the siblings.
        // When the popups hang under another parent, the tips stay where Instantiate put them.
        tips.SetSiblingIndex(popups->SiblingIndex());
    }
}

// The click handlers hold a handle to the scene instead of a raw pointer, so a click that arrives
// after the scene has gone does nothing. Buttons the layout lacks are skipped.
void Scene_Game::WireButtons() {
    const engine::Handle<Scene_Game> self(this);
    const auto wire = [&self](const engine::Handle<engine::Button>& button, void (Scene_Game::*action)()) {
        if (engine::Button* found = button.Get()) {
            Utility::SetOnClick(*found, [self, action] {
                if (Scene_Game* scene = self.Get()) (scene->*action)();
            });
        }
    };
    wire(btSpawnCard, &Scene_Game::OnRollCard);
    wire(btHeroSkill, &Scene_Game::UseSkill);
    wire(btSettings, &Scene_Game::OnSettings);
    wire(btSwapBoard, &Scene_Game::OnSwapBoard);
    wire(btChat, &Scene_Game::OnChatKey);
}

void Scene_Game::OnStart() {
    Scene_Base::OnStart();
    Room* joined = room();
    // Without a room there is no mode to lay the screen out for.
    if (leaving_ || joined == nullptr) return;
    const int mode = joined->mode;
    if (engine::Image* transition = imgTransition.Get()) {
        transition->Owner().SetActive(true);
        engine::Tween fade = engine::Tweens::Get().Fade(*transition, 0, 1);
        // In the single modes the transition picture stays for one second before it fades; in the
        // others the fade starts at once.
        if (RoomMode::isSingle(mode)) fade.SetDelay(1);
    }
    ShowModePanels();
    // Single is tested first, then cooperative; anything else, PvP included, gets layout 0.
    const int variant = RoomMode::isSingle(mode) ? 1 : RoomMode::isCooperative(mode) ? 2 : 0;
    for (const engine::Handle<SuperLayoutElement>& layout : modeLayouts) {
        if (SuperLayoutElement* element = layout.Get()) {
            element->index = variant;
            element->Refresh();
        }
    }
    SetShown(btChat, mode != RoomMode::SINGLE);
    SetShown(btSwapBoard, mode == RoomMode::CLAN_BATTLE);
    // Forced, because _bgmID may still equal _lastBGMID here, and an ordinary call would then
    // start nothing.
    RefreshBGM(true);
    PlatformManager& platform = PlatformManager::Get();
    platform.LogScreen(kSceneName);
    platform.LogEvent("Game_Begin", {{"Mode", std::to_string(mode)}});
}

// A clan battle hides all four panels. Without a room the mode is taken as 0.
void Scene_Game::ShowModePanels() {
    const int mode = room() ? room()->mode : 0;
    const bool clanBattle = mode == RoomMode::CLAN_BATTLE;
    SetShown(panelSystemPvP, !clanBattle && RoomMode::isPVP(mode));
    SetShown(panelSystemCoop, !clanBattle && RoomMode::isCooperative(mode));
    SetShown(panelSystemSingle, !clanBattle && mode == RoomMode::SINGLE);
    SetShown(panelSystemLimited, !clanBattle && mode == RoomMode::SINGLE_LIMITED);
}

void Scene_Game::OnUpdate() {
    if (parts_) parts_->Step(engine::Time::DeltaTime());
    // While a popup is open, Return belongs to it and must not open or send the chat as well.
    if (engine::Input::Get().KeyDown(engine::Key::Return) && !GameManager::Get().isPopupOpening()) OnChatKey();
}

void Scene_Game::OnDestroy() {
    engine::Scenes::Get().Loaded.Disconnect(sceneLoadedSubscription_);
    // The views go with the scene; their late calls must find no table.
    _units.clear();
    // A newer match scene may have entered itself in its OnCreate before this one is destroyed;
    // its entry must survive.
    if (_singleton.Id() == Id()) _singleton = {};
    Scene_Base::OnDestroy();
}

// One key does both halves: the first press opens and focuses the field, the next sends the text,
// empties the field and hides it.
void Scene_Game::OnChatKey() {
    engine::InputField* field = inputChat.Get();
    if (field == nullptr) return;
    if (field->IsActiveAndEnabled()) {
        Say say;
        // The trimmed text is copied into the packet before the field is cleared on the next line.
        say.text = std::string(Utility::Trim(field->Text()));
        field->SetText("");
        EdgeClient::Get().SendPacket(Packet::Type::Say, say);
        field->Owner().SetActive(false);
    } else {
        field->Owner().SetActive(true);
        engine::Selection::Select(&field->Owner());
    }
}

// --- Refresh and packets -----------------------------------------------------------

void Scene_Game::Refresh() {
    Scene_Base::Refresh();
    // RefreshBoards uses the room without testing it, so this check has to stay ahead of that
    // call.
    if (room() == nullptr) return;
    if (parts_) parts_->Refresh();
    if (Tutorial_InGame* tutorial = Tutorial_InGame::Get()) tutorial->ShowSpawnCardTip();
    RefreshBoards();
    RefreshBGM(false);
}

// Draws both boards from the current room, which must not be null. _boardSwapped chooses which
// players they show, so a board's player may change from one call to the next.
void Scene_Game::RefreshBoards() {
    Room* joined = room();
    const int k = _boardSwapped ? 1 : 0;
    const Room::PlayerPtr lower = joined->GetMyOtherTRoomPlayer(k);
    // Upgrades on the lower board stay locked until its player has spawned a first card.
    const bool lowerSpawned = lower && lower->game && lower->game->spawnCards != 0;
    if (Panel_GameDeck* deck = myDeck.Get()) {
        deck->showTooltip = false;
        deck->Refresh(lower, lowerSpawned);
    }
    Panel_GameDeck* upperDeck = otherDeck.Get();
    if (upperDeck == nullptr) return;
    const Room::PlayerPtr upper = joined->GetOtherTRoomPlayer(k);
    // Prices are switched back on before the draw when the player shown above can be controlled.
    if (upper && upper->game && upper->game->canControl) {
        upperDeck->showSPUpgradePrice = true;
        upperDeck->showSPUpgrade = true;
    }
    upperDeck->showTooltip = false;
    const int mode = joined->mode;
    // In the two single modes the upper cards wait for the lower player's first spawn; in other
    // modes they are interactable from the start. For example, SINGLE with spawnCards 0 passes
    // false.
    upperDeck->Refresh(upper, (mode != RoomMode::SINGLE && mode != RoomMode::SINGLE_LIMITED) || lowerSpawned);
    // Must follow Refresh, whose result for prices and card buttons it overrides.
    if (!upperDeck->canControl()) upperDeck->ShowUncontrolledPrices();
}

// Takes in the events the scene lives on. The base class sees each event first, even while the
// scene is leaving.
void Scene_Game::HandleEvent(GameEvent& e) {
    Scene_Base::HandleEvent(e);
    if (leaving_) return;
    switch (e.type) {
        case GameEventType::SOCKET_GOT_PACKET:
            // Packets that arrive while this flag is set are not dispatched from here.
            if (gatheringPackets) break;
            // Both the argument and the packet pointer inside it may be null; either way nothing
            // is dispatched.
            if (const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0); packet && *packet) Dispatch(**packet);
            break;
        case GameEventType::ROOM_PLAYER_UPDATED:
            Refresh();
            break;
        case GameEventType::MY_ROOM_UPDATED:
            // In the other modes this event changes nothing here.
            if (room() && room()->mode == RoomMode::SINGLE_LIMITED) RefreshSpawnableCards();
            break;
        default:
            break;
    }
}

// Routes one packet by its type. A body that cannot be decoded yields an empty result and its
// packet is dropped, and so is one that names a unit without a live view. Types not listed are
// ignored.
void Scene_Game::Dispatch(const Packet& packet) {
    switch (packet.type) {
        case Packet::Type::Say:
            OnSay(packet);
            break;
        case Packet::Type::UnitShotSkill:
            // A shot with player id 0 belongs to no board and is skipped.
            if (const auto shot = Body<UnitShotSkill>(packet, "Scene_Game"); shot && shot->playerID != 0) {
                if (Panel_GameDeck* deck = GetDeckByPlayerID(shot->playerID)) deck->HandleUseSkill(*shot);
            }
            break;
        case Packet::Type::PlayerGotUnitSPMP:
            if (const auto got = Body<PlayerGotUnitSPMP>(packet, "Scene_Game")) {
                // The table is keyed by signed 64-bit ids, hence the cast.
                if (Cell_Enemy* view = GetUnit(static_cast<std::int64_t>(got->unitID))) {
                    if (got->sp != 0) view->ShowCpLabel(got->sp);
                    if (got->mp != 0) view->ShowMpLabel(got->mp);
                }
            }
            break;
        case Packet::Type::PlayerGotCardSPMP:
            OnPlayerGotCardSPMP(packet);
            break;
        case Packet::Type::WelcomeField:
            if (auto welcome = Body<WelcomeField>(packet, "Scene_Game")) {
                // The body moves into shared ownership, because LoadMap_ waits across frames and
                // still reads the unit list after this packet has gone.
                StartRoutine(LoadMap_(std::make_shared<const WelcomeField>(std::move(*welcome))));
            }
            break;
        case Packet::Type::FieldUpdated:
            if (const auto updated = Body<FieldUpdated>(packet, "Scene_Game"); updated && updated->field) {
                // Set before Refresh, which ends by comparing _bgmID with the music last started.
                _bgmID = updated->field->bgmID;
                Refresh();
            }
            break;
        case Packet::Type::UnitJoined:
            if (const auto joined = Body<UnitJoined>(packet, "Scene_Game"); joined && joined->unit) {
                // A unit that joins during play is announced with its sound, unlike the units
                // listed in the welcome.
                CreateUnit(*joined->unit, true);
            }
            break;
        case Packet::Type::UnitLeft:
            OnUnitLeft(packet);
            break;
        case Packet::Type::UnitMove:
            if (const auto move = Body<UnitMove>(packet, "Scene_Game")) {
                if (Cell_Enemy* view = GetUnit(move->unitID)) view->HandleUnitMove(*move, move->fixPosition);
            }
            break;
        case Packet::Type::UnitUpdated:
            if (const auto updated = Body<UnitUpdated>(packet, "Scene_Game"); updated && updated->unit) {
                if (Cell_Enemy* view = GetUnit(updated->unit->id)) {
                    view->HandleTUnit(*updated->unit, updated->fixPosition, false);
                }
            }
            break;
        case Packet::Type::UnitAttacked:
            if (const auto attacked = Body<UnitAttacked>(packet, "Scene_Game")) {
                if (Cell_Enemy* view = GetUnit(static_cast<std::int64_t>(attacked->targetID))) {
                    view->HandleAttacked(*attacked);
                }
            }
            break;
        case Packet::Type::CardShotSkill:
            if (const auto shot = Body<CardShotSkill>(packet, "Scene_Game"); shot && parts_) {
                parts_->HandleCardShotSkill(*shot);
            }
            break;
        case Packet::Type::ShowSelectBoss:
            OnShowSelectBoss(packet);
            break;
        default:
            break;
    }
}

// Shows the emoticon bubble for chat text that starts with "/e". Other text, and speakers whose
// board is not on screen, are ignored here.
void Scene_Game::OnSay(const Packet& packet) {
    const auto say = Body<Say>(packet, "Scene_Game");
    if (!say) return;
    Panel_GameDeck* deck = GetDeckByPlayerID(say->playerID);
    if (deck == nullptr || !say->text.starts_with("/e")) return;
    // "/e 3": the second piece names the emoticon.
    std::string_view rest(say->text);
    // For "/e 12 hi" the space is at 2, the rest becomes "12 hi" and is then cut at its own space
    // to "12". "/e12" has no space and is dropped.
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return;
    rest.remove_prefix(space + 1);
    rest = rest.substr(0, rest.find(' '));
    // A piece that is not a valid 32-bit number shows nothing.
    if (const std::optional<std::int32_t> id = Utility::ParseInt32(rest)) deck->SayEmoticon(*id);
}

void Scene_Game::OnPlayerGotCardSPMP(const Packet& packet) {
    const auto got = Body<PlayerGotCardSPMP>(packet, "Scene_Game");
    if (!got) return;
    // An id that is not the lower board's is taken as the upper board's, without comparing it to
    // that board's id.
    Panel_GameDeck* deck = myDeck.Get() && got->deckID == myDeck->id ? myDeck.Get() : otherDeck.Get();
    if (deck == nullptr) return;
    // Each label on its own: a card that earned only magic points shows only those.
    if (Cell_GameSlot* slot = deck->SlotAtPlace(got->slotID)) {
        if (got->sp != 0) slot->ShowCpLabel(got->sp);
        if (got->mp != 0) slot->ShowMpLabel(got->mp);
    }
}

void Scene_Game::OnUnitLeft(const Packet& packet) {
    const auto left = Body<UnitLeft>(packet, "Scene_Game");
    if (!left) return;
    const auto entry = _units.find(left->unitID);
    if (entry == _units.end()) return;
    // The handle is copied out because erasing destroys the entry. Erasing comes first, so the
    // DestroyUnit call that follows from Destroy finds no entry and only does the counting.
    const engine::Handle<Cell_Enemy> view = entry->second;
    _units.erase(entry);
    if (Cell_Enemy* live = view.Get()) live->Destroy(left->dead);
}

void Scene_Game::OnShowSelectBoss(const Packet& packet) {
    const auto boss = Body<ShowSelectBoss>(packet, "Scene_Game");
    if (!boss) return;
    GameManager& hub = GameManager::Get();
    // Both popups are closed first, so that an earlier boss or wave popup does not remain beside
    // the new one.
    hub.HideAllPopups("Popup_SelectBoss");
    hub.HideAllPopups("Popup_SelectWave");
    if (auto* banner = hub.ShowPopup<Popup_SelectBoss>()) banner->Initialize(static_cast<int>(boss->unitID));
    hub.DispatchEvent(GameEventType::BOSS_POPUP_SHOWED);
    // Set from the announcement itself, without waiting for the boss unit, so that the limited
    // mode changes to the boss timer at once.
    _bossSpawned = true;
    RefreshMonsterCount();
}

// --- Units -------------------------------------------------------------------------

Cell_Enemy* Scene_Game::GetUnit(std::int64_t id) const {
    // Null both for an unknown id and for an entry whose view has already gone.
    const auto entry = _units.find(id);
    return entry == _units.end() ? nullptr : entry->second.Get();
}

// Builds and registers the view of one unit. Returns null for player units, without a template or
// board, and when the view finds no definition. Table and counters are touched only after
// HandleTUnit has succeeded, so a rejected clone needs no counting out.
Cell_Enemy* Scene_Game::CreateUnit(const TUnit& tunit, bool playSound) {
    if (tunit.type == kPlayerUnit) return nullptr;
    engine::SceneObject* templateObject = tplEnemy.Get();
    if (templateObject == nullptr) return nullptr;
    // A known id: the old view goes first. Its own destroy later finds the
    // entry holding the new view and leaves it.
    if (const auto old = _units.find(tunit.id); old != _units.end()) {
        const engine::Handle<Cell_Enemy> previous = old->second;
        _units.erase(old);
        if (Cell_Enemy* live = previous.Get()) live->Destroy(false);
    }
    engine::SceneObject& clone = Utility::Clone(*templateObject, true);
    Cell_Enemy& view = Utility::GetOrAdd<Cell_Enemy>(clone);
    // As in OnPlayerGotCardSPMP, an unmatched deck id falls to the upper board.
    Panel_GameDeck* deck = myDeck.Get() && tunit.deckID == myDeck->id ? myDeck.Get() : otherDeck.Get();
    if (deck == nullptr) {
        clone.Destroy();
        return nullptr;
    }
    // Each board's units walk in the frame of that board's path.
    if (engine::SceneObject* frame = deck->trUnits.Get()) clone.SetParent(frame, false);
    view.Initialize(*deck);
    if (!view.HandleTUnit(tunit, true, playSound)) {
        // No definition: the view said why; it never counted.
        clone.Destroy();
        return nullptr;
    }
    _units[tunit.id] = engine::Handle<Cell_Enemy>(view);
    // Counted by view id, not unit id, so a replaced view can still be counted out. With one enemy
    // replaced, the count goes 1, 2, 1 or 1, 0, 1, depending on when the old view reports, and
    // ends at 1 either way.
    counted_.insert(view.Id());
    if (tunit.type == kBombUnit) clone.SetAsFirstSibling();
    if (IsBoss(tunit.dataID)) _bossSpawned = true;
    // Units of other types are in counted_ as well, for the boss state, but do not raise the
    // monster count.
    if (tunit.type == kEnemyUnit) {
        _monsterCount += 1;
        RefreshMonsterCount();
    }
    return &view;
}

// Takes a view out of the books when it is destroyed. May be called again for the same view: the
// erase from counted_ succeeds once, and later calls return before touching the counters.
void Scene_Game::DestroyUnit(Cell_Enemy& enemy) {
    const TUnit& tunit = enemy.tunit();
    // The ids are compared because the entry may already hold a newer view of the same unit, which
    // has to stay.
    if (const auto entry = _units.find(tunit.id); entry != _units.end() && entry->second.Id() == enemy.Id()) {
        _units.erase(entry);
    }
    // Only views that were counted in are counted out.
    if (counted_.erase(enemy.Id()) == 0) return;
    if (IsBoss(tunit.dataID)) _bossSpawned = false;
    if (tunit.type == kEnemyUnit) {
        _monsterCount = std::max(0, _monsterCount - 1);
        RefreshMonsterCount();
    }
}

// Redraws the monster counter of the limited single mode and does nothing in other modes. The boss
// timer and the counter take turns: one is shown exactly when the other is hidden.
void Scene_Game::RefreshMonsterCount() {
    Room* joined = room();
    if (joined == nullptr || joined->mode != RoomMode::SINGLE_LIMITED) return;
    SetShown(panelBossTimer, _bossSpawned);
    SetShown(panelMonsterCount, !_bossSpawned);
    // Slider, colour and text all use the capped number, while _monsterCount itself goes on
    // counting above the maximum, so later removals are still subtracted correctly.
    const int n = std::min(_monsterCount, kMonsterCountMax);
    // Without the cast this would be an integer division, giving 0 for any count below the
    // maximum.
    const float share = static_cast<float>(n) / kMonsterCountMax;
    if (engine::Slider* slider = sliderMonsterCount.Get()) engine::TweenValue(*slider, share, 0.3f);
    if (engine::Image* fill = imgMonsterCountFill.Get()) {
        // Runs from green to red: at half the maximum the share is 0.5 and the colour (0.5, 0.5,
        // 0).
        const engine::Color mixed = engine::Lerp(engine::Color{0, 1, 0, 1}, engine::Color{1, 0, 0, 1}, share);
        engine::Tweens::Get().Tint(*fill, mixed, 0.3f);
    }
    if (engine::Label* text = txtMonsterCount.Get()) text->text = std::to_string(n);
}

// Starts the current music only when its id has changed, so the frequent calls from Refresh do not
// restart a running piece. `forced` skips that comparison.
void Scene_Game::RefreshBGM(bool forced) {
    if (_bgmID == _lastBGMID && !forced) return;
    GameManager::Get().PlayMusic(_bgmID);
    _lastBGMID = _bgmID;
}

// --- Map -------------------------------------------------------------------------

engine::Routine Scene_Game::LoadMap_(std::shared_ptr<const WelcomeField> l) {
    // The map is loaded once per scene; a later welcome is ignored altogether, its unit list
    // included.
    if (mapLoaded) co_return;
    // Set before the first wait, so that a second welcome is turned away even while the map scene
    // is still loading. It means that loading has begun, not that it is finished.
    mapLoaded = true;
    // A welcome without a field is treated as map id 0.
    const std::int32_t mapID = l->field ? l->field->dataID : 0;
    _bgmID = l->field ? l->field->bgmID : std::string();
    resMap = ResourceMap::Get(mapID);
    // Boards and music are brought up to date now, before the waits for the map scene.
    Refresh();
    // From a snapshot: each destroy reports back to DestroyUnit, which edits the table.
    std::vector<engine::Handle<Cell_Enemy>> views;
    views.reserve(_units.size());
    for (const auto& [id, view] : _units) views.push_back(view);
    for (const engine::Handle<Cell_Enemy>& view : views) {
        if (Cell_Enemy* live = view.Get()) live->Destroy(false);
    }
    // Removes what the loop could not, such as entries whose view had already gone.
    _units.clear();
    // None of the failures below ends the routine: the units are created in any case, on boards
    // left where the layout put them.
    if (resMap == nullptr) {
        engine::Log::Warning("Scene_Game: unknown map id " + std::to_string(mapID) +
                             "; the match goes on without its map");
    } else if (!resMap->fileName || !IsPlainSceneName(*resMap->fileName)) {
        engine::Log::Warning("Scene_Game: map " + std::to_string(mapID) + " names no usable scene");
    } else {
        // Copied into the routine's frame, where it lasts across the waits below.
        const std::string name = *resMap->fileName;
        RegisterMapScene(name);
        // When no load could be started there is nothing to wait for, and the routine goes
        // straight on.
        if (const auto loading = engine::Scenes::Get().LoadAsync(name, engine::Scenes::Mode::Additive)) {
            co_await engine::WaitFor{loading};
        }
        co_await engine::WaitFrames{1};
        PlaceFromMap();
    }
    // Comes after PlaceFromMap, so the views enter boards already in their final position. A unit
    // that joined during the waits and is listed here too is replaced by CreateUnit, not doubled.
    for (const TUnit& unit : l->units) CreateUnit(unit, false);
}

// Moves the boards to the anchors of the loaded map. By position, decks[0] is the lower board,
// decks[1] the upper one and decks[2] the row of upgrade cards, while heros[1] is the upper hero.
// An anchor the map lacks leaves its object in place.
void Scene_Game::PlaceFromMap() {
    MapRoot* map = MapRoot::Current();
    if (map == nullptr) return;
    const auto anchor = [map](std::size_t i) -> engine::SceneObject* {
        // A map may list fewer than three anchors, so the index is tested before use.
        return i < map->decks.size() ? map->decks[i].Get() : nullptr;
    };
    if (engine::SceneObject* lower = anchor(0); lower && myDeck) myDeck->Init(*lower);
    if (engine::SceneObject* upper = anchor(1); upper && otherDeck) otherDeck->Init(*upper);
    if (engine::SceneObject* row = anchor(2)) {
        // Limited modes hide the upper upgrade row instead of placing it.
        if (room() && RoomMode::isLimited(room()->mode)) {
            SetShown(otherUpgradeDeck, false);
        } else if (engine::SceneObject* upgradeRow = otherUpgradeDeck.Get()) {
            upgradeRow->Transform().SetPosition(row->Transform().Position());
            upgradeRow->Transform().SetLocalScale(row->Transform().LocalScale());
        }
    }
    engine::SceneObject* hero = map->heros.size() > 1 ? map->heros[1].Get() : nullptr;
    Panel_GameDeck* upper = otherDeck.Get();
    if (hero == nullptr || upper == nullptr) return;
    const engine::Vec3 scale = hero->Transform().LocalScale();
    if (engine::SceneObject* panel = upper->panelHeroSkill.Get()) {
        panel->Transform().SetPosition(hero->Transform().Position());
        panel->Transform().SetLocalScale(scale);
    }
    if (engine::Image* icon = upper->imgHeroSkillIcon.Get()) {
        const bool coop = resMap && RoomMode::isCooperative(resMap->mode);
        // The icon is mirrored left to right except on cooperative maps: a hero scale of (2, 2, 1)
        // becomes (-2, 2, 1). The mode is the map's own, not the room's.
        icon->Owner().Transform().SetLocalScale(coop ? scale : engine::Vec3{-scale.x, scale.y, scale.z});
    }
}

void Scene_Game::OnSceneLoaded(const std::string& name) {
    engine::Scenes& scenes = engine::Scenes::Get();
    // Scenes loaded on their own replace this one; only map scenes come additively.
    if (name == scenes.ActiveName()) return;
    // The previous map scene is unloaded only once its successor has loaded. The name comparison
    // keeps a map that is loaded again under the same name from being unloaded here.
    if (!_lastMapScene.empty() && _lastMapScene != name && scenes.IsLoaded(_lastMapScene)) {
        scenes.UnloadAsync(_lastMapScene);
    }
    _lastMapScene = name;
}

// --- Opening animation -------------------------------------------------------------

void Scene_Game::ShowBoardsAtOnce() {
    SetShown(initAnimation, false);
    for (Panel_GameDeck* deck : {myDeck.Get(), otherDeck.Get()}) {
        if (deck == nullptr) continue;
        // Undoes the hidden start state from OnCreate and sets what the animated opening would end
        // with: opaque cards and bars at full size.
        deck->SetCardsAlpha(1);
        if (engine::SceneObject* bar = deck->hpBar.Get()) {
            bar->Transform().SetSize({Panel_GameDeck::kBarWidth, Panel_GameDeck::kBarHeight});
        }
    }
    initted = true;
}

engine::Routine Scene_Game::PlayInitGameAnimation() {
    const Room* joined = room();
    const int state = joined ? joined->state : RoomState::IDLE;
    // The opening is skipped in single modes, without a room, and for a player who enters while
    // the match is already running or over.
    if (joined == nullptr || RoomMode::isSingle(joined->mode) || state == RoomState::PLAYING ||
        state == RoomState::WILL_ENDED || state == RoomState::ENDED) {
        ShowBoardsAtOnce();
        co_return;
    }
    SetShown(initAnimation, true);
    while (!mapLoaded) co_await engine::WaitSeconds{0.1f};
    while (true) {
        // Fetched again on every turn, because the room may have gone or changed during the wait.
        // The loop polls ten times a second until the room holds as many players as
        // troom.maxPlayers.
        const Room* now = room();
        if (now == nullptr) co_return;
        if (static_cast<int>(now->players.size()) >= now->troom.maxPlayers) break;
        co_await engine::WaitSeconds{0.1f};
    }
    // There is no wait between the loop's last check and this line, so the room found there still
    // exists.
    const bool pvp = RoomMode::isPVP(room()->mode);
    if (engine::SceneObject* opening = initAnimation.Get()) {
        if (auto* animator = opening->GetComponent<engine::Animator>()) {
            animator->SetTrigger(pvp ? "Play" : "Play_Coop");
        }
    }
    GameSounds::Play(GameSoundTypes::INIT_ANIMATION_START, 0);
    // The fixed waits add up to 4.5 + 1.2 + 0.3 = 6 seconds from the trigger to initted. They are
    // not tied to the animator, so a change in the clip's length calls for a change here.
    co_await engine::WaitSeconds{4.5f};
    // The boards are looked up again after each wait instead of being held across it.
    if (Panel_GameDeck* upper = otherDeck.Get()) upper->DealCardsIn(false);
    if (Panel_GameDeck* lower = myDeck.Get()) lower->DealCardsIn(true);
    co_await engine::WaitSeconds{1.2f};
    for (Panel_GameDeck* deck : {myDeck.Get(), otherDeck.Get()}) {
        if (engine::SceneObject* bar = deck ? deck->hpBar.Get() : nullptr) {
            engine::Tweens::Get().Resize(*bar, {Panel_GameDeck::kBarWidth, Panel_GameDeck::kBarHeight}, 0.3f);
        }
    }
    // As long as the resize above, so that initted is set when the bars have reached their full
    // width. The two values belong together.
    co_await engine::WaitSeconds{0.3f};
    // Our opening has no clip that ends by itself.
    SetShown(initAnimation, false);
    initted = true;
}

// --- Boards ------------------------------------------------------------------------

Panel_GameDeck* Scene_Game::GetDeckByPlayerID(std::int64_t playerID) const {
    // Only the two players on screen are found. In a clan battle, a player on the boards currently
    // swapped away gives null, and the caller drops the event.
    for (Panel_GameDeck* deck : {myDeck.Get(), otherDeck.Get()}) {
        if (deck && deck->tplayer() && deck->tplayer()->id == playerID) return deck;
    }
    return nullptr;
}

Panel_GameDeck* Scene_Game::GetDeckByID(std::uint32_t localDeckID) const {
    // Unlike the search by player, this does not report an unknown id: whatever is not the lower
    // board's becomes the upper board, which may itself be absent.
    Panel_GameDeck* lower = myDeck.Get();
    return lower && localDeckID == lower->id ? lower : otherDeck.Get();
}

Panel_GameDeck* Scene_Game::GetDeckByLocalID(int localDeckID) const {
    // 1 means the lower board; any other value gives the upper one.
    return localDeckID == 1 ? myDeck.Get() : otherDeck.Get();
}

// Shows the info panel for a card, or hides it when `titem` is null.
void Scene_Game::ShowPanelCardInfo(Panel_GameDeck* deck, const TItem* titem) {
    engine::SceneObject* panel = panelCardInfo.Get();
    if (panel == nullptr) return;
    panel->SetActive(titem != nullptr);
    if (titem == nullptr) return;
    // The panel tells what the card does at the level its upgrade card has
    // reached, not at the merge level the dragged card shows.
    TItem shown;
    shown.id = titem->id;
    shown.dataID = titem->dataID;
    // A dragged card of merge level 3 whose upgrade card has reached level 5 is described at level
    // 5. Without a board the level is 1.
    shown.level = deck ? deck->GetOutUpgradeLevel(titem->dataID) : 1;
    const ResourceItem* definition = ResourceItem::Get(shown.dataID);
    if (engine::Label* name = txtCardInfoName.Get()) {
        // An unknown card, or one without a name, empties the label, so the previous card's name
        // does not linger.
        name->text = definition ? definition->name.value_or("") : "";
        // Without global data or a definition the label keeps its earlier colour.
        if (const GlobalData* global = GlobalData::Get(); global && definition) {
            name->color = global->GetGradeColor(definition->grade);
        }
    }
    if (engine::Label* desc = txtCardInfoDesc.Get()) desc->text = CardInfoText(definition, shown.level);
    if (Cell_Card* cell = cellCardInfo.Get()) {
        cell->Refresh(&shown, {.showCount = true, .interactable = true, .mySPMoney = 0, .isInGame = true});
    }
}

std::string Scene_Game::CardInfoText(const ResourceItem* definition, std::int32_t level) {
    // An unknown card has an empty description.
    return definition ? ResourceItemExtensions::GetDescAtLevel(*definition, level) : "";
}

// --- Controls ----------------------------------------------------------------------

bool Scene_Game::OnBack() {
    // The base class has the first say; the settings open only when it did not handle the key. The
    // result is true in both cases, so the key counts as handled.
    if (!Scene_Base::OnBack()) OnSettings();
    return true;
}

void Scene_Game::OnSettings() {
    PlayClick();
    if (auto* menu = GameManager::Get().ShowPopup<Popup_Menu>()) menu->InitializeInRoom();
}

void Scene_Game::OnSwapBoard() {
    // Swapping changes the local view only. Nothing is sent to the server; Refresh picks the other
    // players through _boardSwapped.
    _boardSwapped = !_boardSwapped;
    Refresh();
}

// --- Forwarded ------------------------------------------------------------------

void Scene_Game::OnRollCard() {
    // parts_ is empty until OnCreate has built it, so this and the forwards below do nothing
    // before then.
    if (parts_) parts_->OnRollCard();
}
void Scene_Game::UseSkill() {
    if (parts_) parts_->UseSkill();
}
void Scene_Game::RefreshSpawnableCards() {
    if (parts_) parts_->RefreshSpawnableCards();
}
void Scene_Game::UseSpawnCard(int idx) {
    if (parts_) parts_->UseSpawnCard(idx);
}
void Scene_Game::ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime, float scale,
                            bool playSound, std::uint32_t param1, float alpha) {
    if (parts_) parts_->ShootSkill(initPos, target, itemDataID, projectileTime, scale, playSound, param1, alpha);
}
void Scene_Game::RecycleSkill(engine::SpriteRenderer& cell) {
    if (parts_) parts_->RecycleSkill(cell);
}
// These four return null while there are no parts, so a caller must test the result before writing
// to the text.
engine::SceneObject* Scene_Game::PopTxtDamage() { return parts_ ? parts_->PopTxtDamage() : nullptr; }
engine::SceneObject* Scene_Game::PopTxtCritical() { return parts_ ? parts_->PopTxtCritical() : nullptr; }
engine::SceneObject* Scene_Game::PopTxtCp() { return parts_ ? parts_->PopTxtCp() : nullptr; }
engine::SceneObject* Scene_Game::PopTxtMp() { return parts_ ? parts_->PopTxtMp() : nullptr; }
// Each text has to go back through the Push method that matches its Pop, since the four kinds are
// handled by separate calls.
void Scene_Game::PushTxtDamage(engine::SceneObject& text) {
    if (parts_) parts_->PushTxtDamage(text);
}
void Scene_Game::PushTxtCritical(engine::SceneObject& text) {
    if (parts_) parts_->PushTxtCritical(text);
}
void Scene_Game::PushTxtCp(engine::SceneObject& text) {
    if (parts_) parts_->PushTxtCp(text);
}
void Scene_Game::PushTxtMp(engine::SceneObject& text) {
    if (parts_) parts_->PushTxtMp(text);
}
void Scene_Game::SetSpeedRatioToParticles(engine::SceneObject& object) {
    if (parts_) parts_->SetSpeedRatioToParticles(object);
}
