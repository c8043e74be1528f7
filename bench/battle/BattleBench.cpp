/*
 * Measures three costs of a battle without a server: a whole frame, a redraw of both boards, and a
 * batch of unit moves sent through an event publisher. Each benchmark builds its own Match, which
 * stores small data records first and makes the monsters after the boards, because they need a
 * board and the map. Frame advances the clock that the monster views read, steps the engine and
 * the pools, then refills the pools to fixed counts. The pump runs no frames: SceneListener
 * decodes each packet and finds its view by unit id.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AllocationCount.h"
#include "app/core/EventListener.h"
#include "app/core/EventPublisher.h"
#include "app/core/GameEvent.h"
#include "battle/BattleParts.h"
#include "battle/BoardTypes.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/FloatingTexts.h"
#include "battle/MatchEffects.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Projectiles.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/WidgetTypes.h"
#include "net/Client.h"
#include "net/schema/UtilityPacket.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kMonsters = 80;
constexpr int kProjectiles = 30;
constexpr int kLabels = 150;
constexpr int kUnitMovesPerSecond = 1000;
constexpr int kMapID = 9901, kUnitID = 9902, kCardID = 9903;
constexpr float kPathLength = 2200;

// Builds a one-record document in memory and parses it into the store. For id 9902, element Unit
// and a Height child the text is <Root><Unit ID="9902"><Height>80</Height></Unit></Root>. The
// element name and children are pasted in unescaped, so they must already be valid XML.
template <class Record>
void Store(RecordStore<Record>& store, int id, const std::string& element, const std::string& children) {
    const std::string text =
        "<Root><" + element + " ID=\"" + std::to_string(id) + "\">" + children + "</" + element + "></Root>";
    XmlStreamReader reader(text);
    // The first Read lands on Root; the loop then moves on to the next element, the record itself,
    // which is where SmartXmlNode has to start.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    store.Store(id, std::make_unique<Record>(SmartXmlNode(reader)));
}

// The match's services with the real pools; sounds, requests and panels go nowhere.
class BenchEffects : public MatchEffects {
public:
    // The installed pointer is this object, so it is taken back in the destructor, and two of
    // these must not be alive at once: the first to go would uninstall the other.
    BenchEffects() { MatchEffects::Install(this); }
    ~BenchEffects() { MatchEffects::Install(nullptr); }

    // Goes to the real projectile pool, so a shot costs what it does in a match; the two unnamed
    // arguments have no effect here.
    void ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float projectileTime, float scale, bool,
                    std::uint32_t, float alpha) override {
        projectiles.ShootSkill(ShotAt(initPos, target, itemDataID, projectileTime, scale, alpha));
    }
    engine::SceneObject* PopText(TextKind kind) override { return texts.Pop(kind); }
    void PushText(TextKind kind, engine::SceneObject& text) override { texts.Push(kind, text); }
    void FloatLabel(TextKind kind, engine::SceneObject& label, engine::Vec3 from) override {
        texts.Float(kind, label, from);
    }
    void SetSpeedRatioToParticles(engine::SceneObject&) override {}
    void PlayBattleSound(GameSoundTypes, int) override {}
    void PlayFX(const std::string&) override {}
    void ShowPanelCardInfo(Panel_GameDeck*, const TItem*) override {}
    int RoomMode() const override { return 1; }
    void Send(Packet::Type, const WireObject&, Client::PacketCallback) override {}

    Projectiles projectiles;
    FloatingTexts texts;
};

// A match as the scene holds it: two boards of 15 slot views, 80 monsters
// walking the lower board's path on the server's clock, and the pools.
class Match {
public:
    Match() {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::RegisterWidgetTypes();
        RegisterBoardTypes();
        // Kept so that the destructor can put the resource root back for whatever runs after this
        // match.
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(std::filesystem::path(CLIENT_SOURCE_DIR) / "resources");
        Store(ResourceManager::Get().maps, kMapID, "Map",
              R"(<MovePath ID="1"><Point X="0" Y="0"/><Point X="0" Y="-600"/><Point X="-800" Y="-600"/>)"
              R"(<Point X="-800" Y="-1200"/></MovePath>)");
        Store(ResourceManager::Get().units, kUnitID, "Unit", "<Height>80</Height>");
        Store(ResourceManager::Get().items, kCardID, "Item", "<Type>CARD</Type>");
        // Looked up only after the map record is stored above; MakeMonster hands this pointer to
        // every view.
        map_ = ResourceManager::Get().GetMapByID(kMapID);
        // Local ids start at 1 and the arrays at 0, hence the minus one here and in MakeBoard. The
        // boards come before the monsters, which are initialized with boards_[0].
        for (int localID : {1, 2}) boards_[localID - 1] = &MakeBoard(localID);
        for (int i = 0; i < kMonsters; ++i) monsters_.push_back(&MakeMonster(i));
        engine::SceneObject& labels = engine::SceneObject::Create("TxtCp");
        labels.AddComponent<engine::Label>().text = "CP +5";
        // The template itself stays hidden; only the labels popped from the pool are meant to be
        // seen.
        labels.SetActive(false);
        effects_.texts.SetTemplate(TextKind::Cp, &labels);
        // Ten more than Frame keeps in the air, 160 labels here and 40 shots below, so that
        // refilling draws on objects made before the timing starts.
        effects_.texts.Prewarm(TextKind::Cp, kLabels + 10);
        effects_.projectiles.Prewarm(kProjectiles + 10);
    }
    ~Match() {
        engine::Resources::SetRoot(previousRoot_);
        engine::Log::SetSink({});
    }

    // One frame of the match: the engine's frame (the monsters walk), then
    // the scene's step of shots and labels, with new shots and labels
    // launched as the old ones end, so that the counts stay where they are.
    void Frame() {
        // The clock moves before the engine steps, so the monster views read this frame's time,
        // not the last one's.
        now_ += kFrame;
        engine_.Step(kFrame);
        effects_.projectiles.Step(kFrame);
        effects_.texts.Step(kFrame);
        // Runs after the pools have stepped, so shots that ended in this frame are replaced in it
        // and the count is back at 30 when Frame returns. The loop relies on ShootSkill raising
        // FlyingCount; a launch that did not would never let it end.
        while (effects_.projectiles.FlyingCount() < kProjectiles) {
            // next_ is shared with the labels below and never reset; the remainder walks the
            // targets through all 80 monsters in turn.
            Cell_Enemy& target = *monsters_[next_++ % monsters_.size()];
            effects_.ShootSkill({0, -100, 0}, target, kCardID, 0.5f, 1, true, 0, 1);
        }
        while (effects_.texts.FloatingCount() < kLabels) {
            engine::SceneObject* label = effects_.texts.Pop(TextKind::Cp);
            // The start position varies from 0 to 399 with the shared counter. In the first frame
            // the shots use 0 to 29, so the labels begin at 30.
            effects_.texts.Float(TextKind::Cp, *label, {static_cast<float>(next_++ % 400), 0, 0});
        }
    }

    // The two boards drawn again, as a ROOM_PLAYER_UPDATED makes the scene do.
    void RefreshBoards() {
        // Draws the same unchanged player data each time, with entry i of players_ belonging to
        // entry i of boards_.
        for (int i = 0; i < 2; ++i) boards_[i]->Refresh(players_[i], true);
    }

    // The monster views by unit id, as the scene routes UnitMove.
    Cell_Enemy* Unit(std::int64_t id) const {
        // An id with no view gives null, not an error, and SceneListener depends on that to pass
        // over moves for unknown units.
        const auto found = byID_.find(id);
        return found == byID_.end() ? nullptr : found->second;
    }
    double now() const { return now_; }

    // Whether the fixture does what it claims: monsters moving, shots and
    // labels in the air, the boards' pips drawn.
    bool Alive(std::string& why, bool stepped = true) const {
        // Slot 4 holds a card of level 1 + 4 % 5 = 5. A slot without an item is not held against
        // the fixture, because BM_MatchFrame never refreshes the boards.
        const Cell_GameSlot* slot = boards_[0]->slots[4].Get();
        if (slot && slot->titem() && slot->renderedIcons().empty()) why = "no pips drawn";
        if (!stepped) return why.empty();
        int walked = 0;
        // Each comparison adds 0 or 1, so walked is the number of monsters with a positive
        // distance; one of the 80 may still be at zero.
        for (const Cell_Enemy* monster : monsters_) walked += monster->localDistance() > 0;
        if (walked < kMonsters - 1) why = "monsters do not walk: " + std::to_string(walked);
        if (effects_.projectiles.FlyingCount() != kProjectiles) why = "shots missing";
        if (effects_.texts.FloatingCount() != kLabels) why = "labels missing";
        return why.empty();
    }

private:
    Panel_GameDeck& MakeBoard(int localID) {
        engine::SceneObject& holder = engine::SceneObject::Create("Deck" + std::to_string(localID));
        Panel_GameDeck& board = holder.AddComponent<Panel_GameDeck>();
        board.localID = static_cast<std::uint32_t>(localID);
        board.isLocalPlayer = localID == 1;
        // Loaded once per board and instantiated for every slot, each copy placed under the
        // board's holder object.
        const auto layout = engine::Template::Load("UI/Cell_GameSlot");
        for (int i = 0; i < Panel_GameDeck::kSlots; ++i) {
            Cell_GameSlot* slot = layout->Instantiate(&holder).GetComponent<Cell_GameSlot>();
            slot->deck = board;
            board.slots[static_cast<std::size_t>(i)] = slot;
        }
        auto player = std::make_shared<TPlayer>();
        player->id = localID;
        player->public_ = std::make_unique<TPlayerPublic>();
        player->public_->name = "Player " + std::to_string(localID);
        player->game = std::make_unique<TPlayerGame>();
        player->game->deckID = static_cast<std::uint32_t>(localID);
        player->game->hp = player->game->maxHP = 10;
        player->gameDeck = std::make_unique<TPlayerDeck>();
        for (int s = 0; s < Panel_GameDeck::kSlots; ++s) {
            TItem card;
            // Keeps card ids distinct across the boards: board 1 counts up from 100 and board 2
            // from 200. All cards share one data record, and their levels repeat 1 to 5.
            card.id = 100 * localID + s;
            card.dataID = kCardID;
            card.level = 1 + s % 5;
            player->gameDeck->items.push_back(std::move(card));
        }
        players_[localID - 1] = player;
        return board;
    }

    Cell_Enemy& MakeMonster(int i) {
        engine::SceneObject& root = engine::SceneObject::Create("Enemy");
        // The object stays inactive until its parts, clock, board and map are in place, so the
        // view does not go live half wired.
        root.SetActive(false);
        Cell_Enemy& view = root.AddComponent<Cell_Enemy>();
        view.contents = &engine::SceneObject::Create("Contents", &root);
        view.imgSprite = &engine::SceneObject::Create("Sprite", &root).AddComponent<engine::Image>();
        engine::SceneObject& panel = engine::SceneObject::Create("PanelHP", &root);
        view.panelHP = &panel;
        view.sliderHP1 = &engine::SceneObject::Create("HP1", &panel).AddComponent<engine::Slider>();
        view.sliderHP2 = &engine::SceneObject::Create("HP2", &panel).AddComponent<engine::Slider>();
        // Captures the match by pointer, so the match must stay at its address for as long as the
        // views can ask for the time.
        view.serverClock = [this] { return now_; };
        view.Initialize(*boards_[0]);
        view.resMap = map_;
        root.SetActive(true);
        TUnit unit;
        // Ids run from 1000 to 1079. byID_ is keyed by them and BM_UnitMovePump computes the same
        // range, so the two must change together.
        unit.id = 1000 + i;
        unit.type = 2;
        unit.dataID = kUnitID;
        unit.deckID = 1;
        // Spreads the monsters evenly, 2200 / 80 = 27.5 apart: number 0 starts at 0 and number 10
        // at 275.
        unit.posX = static_cast<float>(i) * kPathLength / kMonsters;
        unit.hp = unit.maxHP = 100;
        view.HandleTUnit(unit, true, false);
        // The first move is stamped with the current clock and given a velocity, so the monsters
        // walk in later frames without further packets.
        UnitMove move;
        move.unitID = unit.id;
        move.posX = unit.posX;
        move.timestamp = now_;
        move.velX = 40;
        view.HandleUnitMove(move, false);
        byID_[unit.id] = &view;
        return view;
    }

    // Declared before effects_, so the engine exists before the pools are built and is destroyed
    // after them.
    engine::Engine engine_;
    BenchEffects effects_;
    std::filesystem::path previousRoot_;
    const ResourceMap* map_ = nullptr;
    std::array<Panel_GameDeck*, 2> boards_{};
    std::array<std::shared_ptr<const TPlayer>, 2> players_;
    std::vector<Cell_Enemy*> monsters_;
    std::unordered_map<std::int64_t, Cell_Enemy*> byID_;
    double now_ = 1000.0;
    std::size_t next_ = 0;
};

void BM_MatchFrame(benchmark::State& state) {
    Match match;
    // Two seconds of frames, four times the 0.5 s a shot is given, so the timed frames see pools
    // that have already been emptied and refilled.
    for (int i = 0; i < 120; ++i) match.Frame();
    if (std::string why; !match.Alive(why)) state.SkipWithError(why.c_str());
    // Taken after construction and warm-up, so that the average covers only the timed frames.
    const long before = AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        match.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardPairRefresh(benchmark::State& state) {
    Match match;
    // The first drawing happens outside the timing and gives Alive its pips to look for; no frame
    // has run, hence the false below.
    match.RefreshBoards();
    if (std::string why; !match.Alive(why, false)) state.SkipWithError(why.c_str());
    for (auto _ : state) match.RefreshBoards();
}
BENCHMARK(BM_BoardPairRefresh)->Unit(benchmark::kMicrosecond);

// The scene's share of the edge connection's pump: each packet event goes to
// every listener; the scene decodes UnitMove and hands it to the view.
class SceneListener : public EventListener {
public:
    explicit SceneListener(const Match& match) : match_(match) {}
    void HandleEvent(GameEvent& e) override {
        // Arg yields a pointer that may be null, so the argument is tested together with the event
        // type before it is dereferenced.
        const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
        if (e.type != GameEventType::SOCKET_GOT_PACKET || packet == nullptr) return;
        if ((*packet)->type != Packet::Type::UnitMove) return;
        const std::optional<UnitMove> move = Utility::Get<UnitMove>(**packet);
        if (!move) return;
        // A move for an unknown unit is dropped here but still counted below, so handled is the
        // number of decoded moves, not of updated views.
        if (Cell_Enemy* view = match_.Unit(move->unitID)) view->HandleUnitMove(*move, move->fixPosition);
        ++handled;
    }
    std::int64_t handled = 0;

private:
    const Match& match_;
};

// The room, the board panels and popups hear every packet too and pass it by.
class PassingListener : public EventListener {
public:
    void HandleEvent(GameEvent& e) override { seen += e.type == GameEventType::SOCKET_GOT_PACKET; }
    std::int64_t seen = 0;
};

void BM_UnitMovePump(benchmark::State& state) {
    Match match;
    std::vector<Client::PacketPtr> packets;
    // The packets are encoded before the timing, so the loop pays for dispatch, decoding and the
    // view update alone. One iteration sends all 1000, so its time is the cost of one second of
    // traffic.
    for (int i = 0; i < kUnitMovesPerSecond; ++i) {
        UnitMove move;
        // Deals the moves round the 80 monsters: packet 999 goes to 1000 + 999 % 80 = 1039, and
        // each monster gets 12 or 13 of them.
        move.unitID = 1000 + i % kMonsters;
        move.posX = static_cast<float>(i % 2200);
        move.timestamp = match.now();
        move.velX = 40;
        auto packet = std::make_shared<Packet>();
        packet->type = Packet::Type::UnitMove;
        Utility::AppendValue(*packet, move);
        packets.push_back(std::move(packet));
    }
    EventPublisher edge;
    SceneListener scene(match);
    std::array<PassingListener, 4> others;
    edge.AddListener(scene);
    // With the scene that makes five listeners, so one iteration delivers 5000 events, of which
    // 1000 are decoded.
    for (PassingListener& other : others) edge.AddListener(other);
    for (auto _ : state) {
        for (const Client::PacketPtr& packet : packets) edge.DispatchEvent(GameEventType::SOCKET_GOT_PACKET, packet);
    }
    state.counters["moves_per_second_of_traffic"] = kUnitMovesPerSecond;
    benchmark::DoNotOptimize(scene.handled);
}
BENCHMARK(BM_UnitMovePump)->Unit(benchmark::kMicrosecond);

}  // namespace
