/*
 * Turns JSON text into a Scenario in two steps: Read builds it, then Fault checks the values that
 * parsing alone cannot judge. Keys read with at are required and throw when absent, while those
 * read with value fall back to a default. FromFile only loads the text and passes it to FromText,
 * where both kinds of failure are logged and end in no value, so a caller gets a whole scenario or
 * none.
 */
#include "devmatch/Scenario.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace devmatch {

namespace {

using nlohmann::json;

Scenario::Card ReadCard(const json& j) {
    return {.dataID = j.value("dataID", 0), .level = j.value("level", 1), .count = j.value("count", 1)};
}

// A missing key gives an empty list, not an error.
std::vector<Scenario::Card> ReadCards(const json& j, const char* key) {
    std::vector<Scenario::Card> cards;
    for (const json& card : j.value(key, json::array())) cards.push_back(ReadCard(card));
    return cards;
}

// Every field has a default, so an empty object is a valid side with 3 hit points and no money.
Scenario::Side ReadSide(const json& j) {
    Scenario::Side side;
    side.id = j.value("id", std::int64_t{0});
    side.name = j.value("name", std::string());
    side.hp = j.value("hp", 3u);
    side.money = j.value("money", 0u);
    side.heroMoney = j.value("heroMoney", 0u);
    side.heroUnitID = j.value("heroUnitID", 0);
    side.heroCardID = j.value("heroCardID", 0);
    side.upgradeCards = ReadCards(j, "upgradeCards");
    side.rewards = ReadCards(j, "rewards");
    side.spawnCount = j.value("spawnCount", 0);
    side.totalDamage = j.value("totalDamage", 0);
    side.kills = j.value("kills", 0);
    side.rankPoints = j.value("rankPoints", 0);
    side.seasonPassEXP = j.value("seasonPassEXP", 0);
    return side;
}

Scenario::Monster ReadMonster(const json& j) {
    Scenario::Monster monster;
    // The one required field: a default id would be shared by several monsters, which Fault
    // refuses.
    monster.id = j.at("id").get<std::int64_t>();
    monster.dataID = j.value("dataID", 0);
    monster.hp = j.value("hp", 100);
    monster.delay = j.value("delay", 0.0);
    monster.onBot = j.value("onBot", false);
    monster.moves = j.value("moves", 4);
    monster.step = j.value("step", 100.0f);
    monster.shooterSlot = j.value("shooterSlot", 0);
    monster.shotCard = j.value("shotCard", 0);
    return monster;
}

Scenario Read(const json& j) {
    Scenario scenario;
    scenario.mode = j.value("mode", 1);
    scenario.mapID = j.at("mapID").get<std::int32_t>();
    scenario.bgmID = j.value("bgmID", std::string());
    scenario.player = ReadSide(j.at("player"));
    scenario.bot = ReadSide(j.at("bot"));
    for (const json& spawn : j.value("spawns", json::array())) {
        scenario.spawns.push_back({.card = ReadCard(spawn.at("card")), .slot = spawn.at("slot").get<std::int32_t>()});
    }
    for (const json& w : j.value("waves", json::array())) {
        Scenario::Wave wave;
        wave.number = w.at("number").get<std::int32_t>();
        wave.start = w.at("start").get<double>();
        for (const json& monster : w.value("monsters", json::array())) wave.monsters.push_back(ReadMonster(monster));
        wave.playerHPLoss = w.value("playerHPLoss", 0u);
        wave.botHPLoss = w.value("botHPLoss", 0u);
        wave.selectBoss = w.value("selectBoss", 0u);
        wave.bossUnitID = w.value("bossUnitID", 0);
        wave.bossTimer = w.value("bossTimer", 0.0);
        scenario.waves.push_back(std::move(wave));
    }
    scenario.endAt = j.at("endAt").get<double>();
    // Only the exact text "player" makes the player win; any other string counts as a win for the
    // bot, and a missing key throws.
    scenario.playerWins = j.at("winner").get<std::string>() == "player";
    return scenario;
}

// Places run from 0 to 14, matching the 15-element board arrays in Match.
bool PlaceIsOnBoard(std::int32_t place) { return place >= 0 && place < 15; }

// What the replay relies on: board places that exist, one id a monster
// (a repeated id would take over a living monster's view), and an end after
// every wave.
std::optional<std::string> Fault(const Scenario& scenario) {
    for (const Scenario::Spawn& spawn : scenario.spawns) {
        if (!PlaceIsOnBoard(spawn.slot)) return "a spawn outside the board";
    }
    // Kept across all waves, so an id used in wave 1 is refused again in wave 2, even if the first
    // monster would be long gone.
    std::set<std::int64_t> unitIDs;
    for (const Scenario::Wave& wave : scenario.waves) {
        for (const Scenario::Monster& monster : wave.monsters) {
            if (!unitIDs.insert(monster.id).second) return "two monsters with one id";
        }
        // The end itself is already too late: with endAt 60, a wave at 59.5 passes and one at 60
        // does not.
        if (wave.start < 0.0 || wave.start >= scenario.endAt) return "a wave outside the match";
        if (wave.bossTimer < 0.0) return "a boss timer that runs backwards";
        for (const Scenario::Monster& monster : wave.monsters) {
            // Zero is allowed for both moves and delay; only negative values are refused.
            if (!PlaceIsOnBoard(monster.shooterSlot) || monster.moves < 0 || monster.delay < 0.0) return "a monster without a shooter or path";
        }
    }
    return std::nullopt;
}

}  // namespace

// Malformed text, a missing required key and a value of the wrong type all arrive as json
// exceptions and share one handler.
std::optional<Scenario> Scenario::FromText(const std::string& text) {
    try {
        Scenario scenario = Read(json::parse(text));
        if (std::optional<std::string> fault = Fault(scenario)) {
            engine::Log::Error("devmatch: the scenario has " + *fault);
            return std::nullopt;
        }
        return scenario;
    } catch (const json::exception& e) {
        engine::Log::Error(std::string("devmatch: the scenario is no match: ") + e.what());
        return std::nullopt;
    }
}

// An empty file opens without trouble but gives empty text, which FromText then rejects as
// unparsable.
std::optional<Scenario> Scenario::FromFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("devmatch: cannot read the scenario " + path.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromText(text.str());
}

}  // namespace devmatch
