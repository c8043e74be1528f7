/*
 * Plays a scripted two-sided match against one client. Join resets the state, picks a scenario and
 * plans its waves and end as timed packet makers; Due runs the makers whose time has come, and
 * some of them change hit points or end the match as they run. Between those polls Answer judges
 * the player's requests against the board, money and card ids held here. Answer, Due and the
 * setters take the mutex, and the methods they call rely on it being held. Room and player packets
 * are full snapshots of scenario and current state.
 */
#include "devmatch/Match.h"

#include "data/GlobalConstants.h"
#include "data/ItemIDs.h"
#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <algorithm>

namespace devmatch {

namespace {

constexpr std::int64_t kRoomID = 1;
constexpr std::int32_t kUnitPlayer = 0, kUnitEnemy = 2;
// Serves both as the flight time told to the client and as the delay before the hit is sent, so
// the two agree.
constexpr float kProjectileTime = 0.3f;

// A reply passes the id of its request; packets the server sends unasked keep 0.
Packet Make(Packet::Type type, const WireObject& body, std::uint64_t id = 0) {
    Packet packet;
    packet.id = id;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

// `id` 0 is a display item; the cards on a board are the match's own,
// each with an id of its own.
TItem Item(const Scenario::Card& card, std::int64_t id = 0) {
    TItem item;
    // A dataID of 0 marks an empty place, and its id, level and count are forced to 0 too,
    // whatever the card holds.
    item.id = card.dataID == 0 ? 0 : id;
    item.dataID = card.dataID;
    item.level = card.dataID == 0 ? 0 : card.level;
    item.count = card.dataID == 0 ? 0 : card.count;
    return item;
}

std::unique_ptr<TPlayerDeck> Deck(const auto& cards) {
    auto deck = std::make_unique<TPlayerDeck>();
    for (const Scenario::Card& card : cards) deck->items.push_back(Item(card));
    return deck;
}

// Empty places are sent as well, since a card's position in the list is its place on the board.
std::unique_ptr<TPlayerDeck> Board(const std::array<Scenario::Card, 15>& cards, const std::array<std::int64_t, 15>& ids) {
    auto deck = std::make_unique<TPlayerDeck>();
    for (std::size_t place = 0; place < cards.size(); ++place) deck->items.push_back(Item(cards[place], ids[place]));
    return deck;
}

// Must pass before a client's index is cast to size_t and used on the 15-place arrays.
bool IsPlace(std::int32_t place) { return place >= 0 && place < 15; }

// The co-operative modes (2, 8 and the tutorial's 501): the bot plays on the player's team.
bool IsCooperative(std::int32_t mode) { return mode == 2 || mode == 8 || mode == 501; }

}  // namespace

void Match::AddScenario(Scenario scenario) {
    std::lock_guard lock(mutex_);
    const auto known = std::ranges::find(scenarios_, scenario.mode, &Scenario::mode);
    // A scenario of a known mode is replaced where it stands, so the index in played_ still points
    // at the same mode. The identity given through SetPlayer is carried over; a scenario of a new
    // mode keeps its own until SetPlayer is called again.
    if (known != scenarios_.end()) {
        scenario.player.id = known->player.id;
        scenario.player.name = known->player.name;
        *known = std::move(scenario);
    } else {
        scenarios_.push_back(std::move(scenario));
    }
}

void Match::SetPlayer(std::int64_t id, std::string name) {
    std::lock_guard lock(mutex_);
    for (Scenario& scenario : scenarios_) {
        scenario.player.id = id;
        scenario.player.name = name;
    }
}

void Match::SetOnEnded(std::function<void(const Scenario&)> onEnded) {
    std::lock_guard lock(mutex_);
    onEnded_ = std::move(onEnded);
}

std::vector<Packet> Match::Answer(const Packet& request) {
    std::lock_guard lock(mutex_);
    switch (request.type) {
        case Packet::Type::JoinRoom: return Join(request);
        case Packet::Type::GameRollNewCard: return playing_ ? Spawn() : std::vector<Packet>{};
        case Packet::Type::RoomPlayerDeckUpdated: return playing_ ? Merge(request) : std::vector<Packet>{};
        // Not gated on playing_ like its neighbours: Upgrade answers a request outside a match
        // with a refusal carrying the request's id.
        case Packet::Type::GameUpgradeCard: return Upgrade(request);
        case Packet::Type::PauseGame: return playing_ ? Pause(request) : std::vector<Packet>{};
        case Packet::Type::LeaveRoom: return playing_ ? Leave() : std::vector<Packet>{};
        default: return {};
    }
}

std::vector<Packet> Match::Due() {
    std::unique_lock lock(mutex_);
    std::vector<Packet> due;
    const double now = clock_();
    // The timeline is sorted, so the first entry still ahead ends the loop. While the match is
    // paused nothing comes due.
    while (!pausedAt_ && nextDue_ < timeline_.size() && timeline_[nextDue_].at <= now) {
        const Timed& timed = timeline_[nextDue_];
        // The maker gets its planned time rather than `now`, so a late poll does not shift the
        // timestamps in the packet. Makers may change match state, so each entry runs once and in
        // order.
        due.push_back(timed.make(timed.at));
        ++nextDue_;
    }
    // Set by the last maker of PlanEnd and cleared here, so an ending is reported once.
    if (ended_) {
        ended_ = false;
        // Scenario and callback are copied under the lock, because another thread may replace
        // either once it is released.
        const Scenario played = Played();
        const std::function<void(const Scenario&)> onEnded = onEnded_;
        // The callback runs without the lock so that it can call back into this match. It finishes
        // before the caller receives the closing packets.
        lock.unlock();
        if (onEnded) onEnded(played);
    }
    return due;
}

std::vector<Packet> Match::Join(const Packet& request) {
    const std::optional<JoinRoom> join = Utility::Get<JoinRoom>(request);
    // A request that does not decode leaves the running match untouched; the reset comes only
    // after this.
    if (!join) return {};
    // A join and its cancel both end the match that was being played.
    playing_ = false;
    ended_ = false;
    left_ = false;
    pausedAt_.reset();
    timeline_.clear();
    nextDue_ = 0;
    // Id and mode both 0 is the cancel: the old match is gone and no new one starts.
    if (join->id == 0 && join->mode == 0) return {};

    const auto ofMode = std::ranges::find(scenarios_, join->mode, &Scenario::mode);
    played_ = ofMode == scenarios_.end() ? 0 : static_cast<std::size_t>(ofMode - scenarios_.begin());
    const Scenario& scenario = Played();
    // A mode without a scenario of its own plays the first one, as a match
    // of the mode joined (a friendship room started from its lobby stays one).
    mode_ = join->mode != 0 ? join->mode : scenario.mode;
    playing_ = true;
    nextSpawn_ = 0;
    spawnCards_ = 0;
    // Seeding with the mode makes the random spawns repeat from match to match of that mode.
    draws_.seed(static_cast<std::uint32_t>(mode_));
    // Ids are counted up before use, so the first card gets 1 and 0 stays free to mean an empty
    // place.
    lastCardID_ = 0;
    for (auto [side, from] : {std::pair{&player_, &scenario.player}, std::pair{&bot_, &scenario.bot}}) {
        *side = SideState{.hp = from->hp, .money = from->money, .upgradeCards = from->upgradeCards};
    }
    const double joinedAt = clock_();
    // Set before MakeRoom is first called below, which copies it into the room.
    createdAt_ = joinedAt;
    for (const Scenario::Wave& wave : scenario.waves) PlanWave(joinedAt, wave);
    PlanEnd(joinedAt);
    // Waves may overlap, so their entries have to be merged by time. The sort must be stable:
    // entries planned for the same moment keep their planning order, such as the hit before the
    // unit leaving, and a wave's last entries before the end of the match.
    std::ranges::stable_sort(timeline_, {}, &Timed::at);
    engine::Log::Info("devmatch: player " + std::to_string(scenario.player.id) + " joined the scripted match of mode " +
                      std::to_string(mode_));

    std::vector<Packet> answer;
    JoinRoom::Result result;
    result.status = StatusCode::SUCCESS;
    result.room = std::make_unique<TRoom>(MakeRoom(kJoinedState, 0, false));
    result.me = std::make_unique<TPlayer>(MakePlayer(false, false));
    result.roomID = kRoomID;
    answer.push_back(Make(Packet::Type::JoinRoomResult, result, request.id));

    WelcomeField welcome;
    welcome.field = std::make_unique<TField>();
    welcome.field->id = kRoomID;
    welcome.field->dataID = scenario.mapID;
    welcome.field->bgmID = scenario.bgmID;
    // The order matters to neither side's data, but both heroes use their side's id as unit id and
    // player id alike.
    for (const bool bot : {false, true}) {
        const Scenario::Side& side = bot ? scenario.bot : scenario.player;
        TUnit hero;
        hero.id = side.id;
        hero.type = kUnitPlayer;
        hero.dataID = side.heroUnitID;
        hero.deckID = bot ? kBotDeck : kPlayerDeck;
        hero.playerID = side.id;
        // In a co-operative mode the bot keeps its own deck but takes the player's team.
        hero.teamTag = bot && !IsCooperative(mode_) ? kBotTeam : kPlayerTeam;
        hero.hp = hero.maxHP = static_cast<std::int32_t>(side.hp);
        welcome.units.push_back(std::move(hero));
    }
    answer.push_back(Make(Packet::Type::WelcomeField, welcome));
    answer.push_back(RoomUpdate(kPlaying, 0, false));
    return answer;
}

// The price depends on how many spawns were already paid for in this match: the first looks up 0,
// the second 1. Without the spawn item in the catalogue a spawn is free.
std::int32_t Match::SpawnPrice(std::uint32_t spawned) const {
    const ResourceItem* spawn = items_->Find(ItemIDs::SPAWN_CARD);
    return spawn ? spawn->inUpgradeSPPrice.Get(static_cast<std::int32_t>(spawned), 0) : 0;
}

std::optional<std::pair<std::size_t, Scenario::Card>> Match::NextSpawn() {
    const Scenario& scenario = Played();
    if (nextSpawn_ < scenario.spawns.size()) {
        const Scenario::Spawn& spawn = scenario.spawns[nextSpawn_];
        const auto place = static_cast<std::size_t>(spawn.slot);
        // A scripted spawn whose place is taken is not used up. This call falls through to a
        // random draw, and the script's entry is tried again next time.
        if (player_.placeIDs[place] == 0) {
            ++nextSpawn_;
            return std::pair{place, spawn.card};
        }
    }
    std::vector<std::size_t> free;
    for (std::size_t place = 0; place < player_.placeIDs.size(); ++place) {
        if (player_.placeIDs[place] == 0) free.push_back(place);
    }
    if (free.empty() || player_.upgradeCards.empty()) return std::nullopt;
    // The generator is called for the place first and the card second; swapping the two would
    // change the spawns a seed gives.
    const std::size_t place = free[draws_() % free.size()];
    const Scenario::Card& drawn = player_.upgradeCards[draws_() % player_.upgradeCards.size()];
    // Only the kind is taken from the upgrade card, not its level in this match; the other values
    // are the Card defaults.
    return std::pair{place, Scenario::Card{.dataID = drawn.dataID}};
}

std::vector<Packet> Match::Spawn() {
    const Scenario& scenario = Played();
    const std::int32_t price = SpawnPrice(spawnCards_);
    std::vector<Packet> answer;
    // A refusal has no reply of its own: the player's entry as it stands
    // puts right a client that thought the spawn affordable.
    if (price > 0 && player_.money < static_cast<std::uint32_t>(price)) {
        engine::Log::Info("devmatch: a spawn for " + std::to_string(price) + " card points refused with " +
                          std::to_string(player_.money));
        answer.push_back(PlayerUpdate(false, false));
        return answer;
    }
    // Asked for only after the money check, since NextSpawn moves the script and the generator on
    // and a refused spawn must not.
    const std::optional<std::pair<std::size_t, Scenario::Card>> next = NextSpawn();
    if (!next) {
        engine::Log::Info("devmatch: a spawn refused: the board is full");
        answer.push_back(PlayerUpdate(false, false));
        return answer;
    }
    const auto [place, card] = *next;
    // A price below 0 counts as free, so the unsigned money cannot be changed by a negative cast.
    player_.money -= static_cast<std::uint32_t>(std::max(price, 0));
    ++spawnCards_;
    player_.places[place] = card;
    player_.placeIDs[place] = ++lastCardID_;

    RoomPlayerCardPointUpdated points;
    points.spMoney = player_.money;
    points.playerID = scenario.player.id;
    answer.push_back(Make(Packet::Type::RoomPlayerCardPointUpdated, points));
    RoomPlayerDeckUpdated placed;
    // -1 tells a new card from a moved one: it comes from no place on the board.
    placed.sourceIndex = -1;
    placed.targetIndex = static_cast<std::int32_t>(place);
    placed.card = std::make_unique<TItem>(Item(card, player_.placeIDs[place]));
    placed.playerID = scenario.player.id;
    answer.push_back(Make(Packet::Type::RoomPlayerDeckUpdated, placed));
    answer.push_back(PlayerUpdate(false, false));
    return answer;
}

std::vector<Packet> Match::Merge(const Packet& request) {
    std::optional<RoomPlayerDeckUpdated> merge = Utility::Get<RoomPlayerDeckUpdated>(request);
    if (!merge || !merge->card || !IsPlace(merge->sourceIndex) || !IsPlace(merge->targetIndex)) return {};
    // The client sends the card it dragged and leaves the outcome to the
    // server, which judges the board as it holds it: a drop onto an empty
    // place moves the card; onto a card, the client's merge rule decides,
    // and a merge leaves one card of the dragged kind one level up. A drop
    // the rule refuses changes nothing, and the board as it stands is sent
    // back, so that no card is lost on the client either.
    const auto source = static_cast<std::size_t>(merge->sourceIndex);
    const auto target = static_cast<std::size_t>(merge->targetIndex);
    std::vector<Packet> answer;
    const Scenario::Card dragged = player_.places[source];
    // Besides a drop onto its own place, this turns away a drag from a place that is empty here or
    // holds another kind than the client claims.
    if (source == target || player_.placeIDs[source] == 0 || dragged.dataID != merge->card->dataID) {
        answer.push_back(PlayerUpdate(false, false));
        return answer;
    }
    Scenario::Card placed = dragged;
    // A plain move keeps the card's id. A merge gives the result a fresh one further down, so
    // neither old card's id lives on.
    std::int64_t placedID = player_.placeIDs[source];
    if (player_.placeIDs[target] != 0) {
        const TItem sourceItem = Item(dragged, player_.placeIDs[source]);
        const TItem targetItem = Item(player_.places[target], player_.placeIDs[target]);
        if (!GlobalConstants::CanMergeCard(&sourceItem, &targetItem, items_->Find(sourceItem.dataID),
                                           items_->Find(targetItem.dataID))) {
            engine::Log::Info("devmatch: card " + std::to_string(sourceItem.dataID) + " does not merge with " +
                              std::to_string(targetItem.dataID));
            answer.push_back(PlayerUpdate(false, false));
            return answer;
        }
        // Reached only when the rule agreed: a dragged level 2 card leaves one of level 3 on the
        // target.
        ++placed.level;
        placedID = ++lastCardID_;
    }
    // Source and target differ by now, so emptying one cannot wipe the other.
    player_.places[source] = {};
    player_.placeIDs[source] = 0;
    player_.places[target] = {placed.dataID, placed.level, 1};
    player_.placeIDs[target] = placedID;
    // The request itself becomes the answer: its two places stay, while the card and the player id
    // are overwritten with the server's own.
    merge->card = std::make_unique<TItem>(Item(player_.places[target], placedID));
    merge->playerID = Played().player.id;
    answer.push_back(Make(Packet::Type::RoomPlayerDeckUpdated, *merge));
    answer.push_back(PlayerUpdate(false, false));
    return answer;
}

std::vector<Packet> Match::Upgrade(const Packet& request) {
    const std::optional<GameUpgradeCard> upgrade = Utility::Get<GameUpgradeCard>(request);
    if (!upgrade) return {};
    // A refusal is a single result packet under the request's id; money and level stay as they
    // are.
    const auto refused = [&request](std::int32_t status, std::string message) {
        GameUpgradeCard::Result result;
        result.status = status;
        result.message = std::move(message);
        std::vector<Packet> answer;
        answer.push_back(Make(Packet::Type::GameUpgradeCardResult, result, request.id));
        return answer;
    };
    // The iterator points into the live list, so raising the level through it also changes the
    // upgrade deck in the next player update.
    const auto card = std::ranges::find(player_.upgradeCards, upgrade->itemDataID, &Scenario::Card::dataID);
    if (!playing_ || card == player_.upgradeCards.end()) return refused(StatusCode::FAILED, "No such upgrade card in this match.");
    // The price the upgrade row shows: the card's table at its level; past
    // the table's end the row shows "MAX" and there is no next level.
    const ResourceItem* data = items_->Find(card->dataID);
    const std::int32_t price = data ? data->inUpgradeSPPrice.Get(card->level, 0) : 0;
    // With a count of 5, a card at level 5 still goes up to 6 and one at 6 is refused. A card
    // missing from the catalogue costs nothing and has no top level.
    if (data && card->level > data->inUpgradeSPPrice.count()) return refused(StatusCode::FAILED, "The card is at its top level.");
    if (price > 0 && player_.money < static_cast<std::uint32_t>(price)) return refused(StatusCode::NOT_ENOUGH_CARD_MONEY, "");
    player_.money -= static_cast<std::uint32_t>(std::max(price, 0));
    ++card->level;
    GameUpgradeCard::Result result;
    result.status = StatusCode::SUCCESS;
    std::vector<Packet> answer;
    answer.push_back(Make(Packet::Type::GameUpgradeCardResult, result, request.id));
    RoomPlayerCardPointUpdated points;
    points.spMoney = player_.money;
    points.playerID = Played().player.id;
    answer.push_back(Make(Packet::Type::RoomPlayerCardPointUpdated, points));
    answer.push_back(PlayerUpdate(false, false));
    return answer;
}

std::vector<Packet> Match::Pause(const Packet& request) {
    const std::optional<PauseGame> pause = Utility::Get<PauseGame>(request);
    if (!pause) return {};
    const double now = clock_();
    // A second pause while already held is ignored, so the time held counts from the first.
    if (pause->pause && !pausedAt_) {
        pausedAt_ = now;
        engine::Log::Info("devmatch: the match is held");
    } else if (!pause->pause && pausedAt_) {
        // Guards against a clock that ran backwards, which would pull entries forward.
        const double held = std::max(0.0, now - *pausedAt_);
        // Shifts what is still to come by the time held: paused at 100 and resumed at 130, an
        // entry due at 105 moves to 135. The equal shift keeps the order, so no new sort is
        // needed.
        for (std::size_t k = nextDue_; k < timeline_.size(); ++k) timeline_[k].at += held;
        pausedAt_.reset();
        engine::Log::Info("devmatch: the match runs on");
    }
    return {};  // the client awaits no answer
}

void Match::At(double at, std::function<Packet(double at)> make) { timeline_.push_back({at, std::move(make)}); }

// For packets that carry no time of their own: wraps the maker in one that ignores the planned
// time.
void Match::At(double at, std::function<Packet()> make) {
    At(at, std::function<Packet(double)>([make = std::move(make)](double) { return make(); }));
}

// The player gives up: the match ends at once, lost, and pays nothing, so
// the end is not reported to the caller of Due.
std::vector<Packet> Match::Leave() {
    playing_ = false;
    // Must be set before the packets are built, because MakePlayer reads it to leave out rewards
    // and MakeRoom to name the loser.
    left_ = true;
    pausedAt_.reset();
    // Skips the rest of the plan, including the planned end that would set ended_.
    nextDue_ = timeline_.size();
    std::vector<Packet> end;
    end.push_back(PlayerUpdate(false, true));
    end.push_back(PlayerUpdate(true, true));
    end.push_back(RoomUpdate(kWillEnd, 0, true));
    end.push_back(RoomUpdate(kEnded, 0, true));
    return end;
}

// Queues one wave in entries relative to the join. Makers run later, from Due, when the scenario
// may have been replaced, so they capture monsters and numbers by value instead of referring to
// the wave.
void Match::PlanWave(double joinedAt, const Scenario::Wave& wave) {
    const double waveStart = joinedAt + wave.start;
    At(waveStart, std::function<Packet(double)>([this, number = wave.number, bossID = wave.bossUnitID,
                                                 timer = wave.bossTimer](double at) {
        const bool timed = timer > 0.0;
        // The deadline is worked out from the entry's own time, so a pause before the wave moves
        // it along. Without a timer the values are -1 and 0.
        const RoomBoss boss{.unitID = bossID,
                            .timer = timed ? static_cast<float>(timer) : -1.0f,
                            .timerUntilAt = timed ? at + timer : 0.0};
        return RoomUpdate(kPlaying, number, false, boss);
    }));
    double waveEnd = waveStart;
    for (const Scenario::Monster& monster : wave.monsters) {
        const double start = waveStart + monster.delay;
        const std::uint32_t deckID = monster.onBot ? kBotDeck : kPlayerDeck;
        At(start, [monster, deckID] {
            UnitJoined joined;
            joined.unit = std::make_unique<TUnit>();
            joined.unit->id = monster.id;
            joined.unit->type = kUnitEnemy;
            joined.unit->dataID = monster.dataID;
            joined.unit->deckID = deckID;
            joined.unit->hp = joined.unit->maxHP = monster.hp;
            joined.unit->dirX = 1.0f;
            return Make(Packet::Type::UnitJoined, joined);
        });
        for (std::int32_t k = 1; k <= monster.moves; ++k) {
            At(start + k * kMoveInterval, [monster, k](double at) {
                UnitMove move;
                move.unitID = monster.id;
                // The position is absolute, not a further step: with a step of 0.5 the third move
                // says 1.5. The speed below covers one step per interval.
                move.posX = monster.step * static_cast<float>(k);
                move.timestamp = at;
                move.velX = monster.step / static_cast<float>(kMoveInterval);
                return Make(Packet::Type::UnitMove, move);
            });
        }
        // The shot comes one interval after the last move: with 3 moves at intervals 1, 2 and 3 it
        // falls on interval 4, and the hit follows 0.3 later.
        const double shotAt = start + (monster.moves + 1) * kMoveInterval;
        const std::int64_t shooter = monster.onBot ? Played().bot.id : Played().player.id;
        At(shotAt, [monster, deckID, shooter] {
            CardShotSkill shot;
            shot.deckID = deckID;
            shot.slotID = static_cast<std::uint32_t>(monster.shooterSlot);
            shot.targetUnitID = static_cast<std::uint64_t>(monster.id);
            shot.dataItemID = static_cast<std::uint32_t>(monster.shotCard);
            shot.projectileTime = kProjectileTime;
            shot.playerID = shooter;
            return Make(Packet::Type::CardShotSkill, shot);
        });
        At(shotAt + kProjectileTime, [monster] {
            UnitAttacked attacked;
            attacked.targetID = static_cast<std::uint64_t>(monster.id);
            // The one shot takes all hit points, which is why 0 remain and the unit leaves at the
            // same moment.
            attacked.damage = static_cast<std::uint32_t>(monster.hp);
            attacked.hp = 0;
            attacked.cardDataID = static_cast<std::uint32_t>(monster.shotCard);
            return Make(Packet::Type::UnitAttacked, attacked);
        });
        At(shotAt + kProjectileTime, [monster] {
            UnitLeft left;
            left.unitID = monster.id;
            left.dead = true;
            return Make(Packet::Type::UnitLeft, left);
        });
        // The wave is over when its last monster falls; one without monsters ends as it starts.
        waveEnd = std::max(waveEnd, shotAt + kProjectileTime);
    }
    for (const bool bot : {false, true}) {
        const std::uint32_t loss = bot ? wave.botHPLoss : wave.playerHPLoss;
        if (loss == 0) continue;
        // Hit points drop when the entry runs, not when it is planned, so updates sent earlier
        // still show the old value.
        At(waveEnd, [this, bot, loss] {
            SideState& side = bot ? bot_ : player_;
            // Capped because the count is unsigned: a loss of 150 from 100 leaves 0 instead of
            // wrapping round.
            side.hp -= std::min(side.hp, loss);
            return PlayerUpdate(bot, false);
        });
    }
    if (wave.selectBoss != 0) {
        At(waveEnd, [boss = wave.selectBoss] {
            ShowSelectBoss select;
            select.unitID = boss;
            return Make(Packet::Type::ShowSelectBoss, select);
        });
    }
}

// Queued after the waves and all for one moment, so the stable sort keeps this order: both
// players' results, the room about to end, the room ended.
void Match::PlanEnd(double joinedAt) {
    const Scenario& scenario = Played();
    const double end = joinedAt + scenario.endAt;
    const std::int32_t lastWave = scenario.waves.empty() ? 0 : scenario.waves.back().number;
    At(end, [this] { return PlayerUpdate(false, true); });
    At(end, [this] { return PlayerUpdate(true, true); });
    At(end, [this, lastWave] { return RoomUpdate(kWillEnd, lastWave, true); });
    At(end, [this, lastWave] {
        // From here on Answer ignores spawns, merges, pauses and leaving, and Due reports the end
        // once its loop is done.
        playing_ = false;
        ended_ = true;
        return RoomUpdate(kEnded, lastWave, true);
    });
}

// Identity, hero and result figures come from the scenario; money, hit points, upgrade levels and
// board come from the side's live state. maxHP therefore stays at the starting value while hp
// falls.
TPlayer Match::MakePlayer(bool bot, bool withResults) const {
    const Scenario::Side& side = bot ? Played().bot : Played().player;
    const SideState& state = bot ? bot_ : player_;
    TPlayer player;
    player.id = side.id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = side.name;
    player.public_->level = 1;
    player.public_->isBot = bot;
    player.public_->online = true;
    player.public_->avatar = std::make_unique<TItem>(Item({side.heroCardID, 1, 1}));
    player.game = std::make_unique<TPlayerGame>();
    TPlayerGame& game = *player.game;
    game.team = bot && !IsCooperative(mode_) ? kBotTeam : kPlayerTeam;
    game.deckID = bot ? kBotDeck : kPlayerDeck;
    game.spMoney = state.money;
    game.heroMoney = side.heroMoney;
    game.hp = state.hp;
    game.maxHP = side.hp;
    game.canControl = !bot;
    game.spawnCards = bot ? 0 : spawnCards_;
    game.upgradeDeck = Deck(state.upgradeCards);
    player.gameDeck = Board(state.places, state.placeIDs);
    if (withResults) {
        // A match given up pays nothing, so its result shows no reward.
        if (!left_) {
            for (const Scenario::Card& reward : side.rewards) game.rewards.push_back(Item(reward));
        }
        TPlayerGameStat stat;
        stat.card = std::make_unique<TItem>(Item({side.heroCardID, 1, 1}));
        stat.spawnCnt = side.spawnCount;
        stat.totalDamage = side.totalDamage;
        stat.killNotBoss = side.kills;
        game.stats.push_back(std::move(stat));
    }
    return player;
}

TRoom Match::MakeRoom(std::int32_t state, std::int32_t wave, bool withResults, RoomBoss boss) const {
    const Scenario& scenario = Played();
    TRoom room;
    room.id = kRoomID;
    room.name = "Scripted match";
    room.state = state;
    room.maxPlayers = 2;
    room.mode = mode_;
    room.wave = wave;
    room.bossUnitID = boss.unitID;
    room.timer = boss.timer;
    room.timerUntilAt = boss.timerUntilAt;
    room.masterPlayerID = scenario.player.id;
    // The result's play time counts from here.
    room.createdAt = static_cast<std::uint32_t>(createdAt_);
    room.players.push_back(MakePlayer(false, withResults));
    room.players.push_back(MakePlayer(true, withResults));
    // The winner is named only in the ended state. Giving up counts as lost even in a scenario the
    // player would win.
    if (state == kEnded) room.winnerTeamTag = scenario.playerWins && !left_ ? kPlayerTeam : kBotTeam;
    return room;
}

Packet Match::RoomUpdate(std::int32_t state, std::int32_t wave, bool withResults, RoomBoss boss) const {
    RoomUpdated updated;
    updated.room = std::make_unique<TRoom>(MakeRoom(state, wave, withResults, boss));
    return Make(Packet::Type::RoomUpdated, updated);
}

// Sends the whole player, not a difference, which is what lets a refusal correct the client's view
// of board and money.
Packet Match::PlayerUpdate(bool bot, bool withResults) const {
    RoomPlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>(MakePlayer(bot, withResults));
    return Make(Packet::Type::RoomPlayerUpdated, updated);
}

}  // namespace devmatch
