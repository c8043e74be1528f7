#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devmatch {

// A match written down in advance: who plays, what every spawn puts where,
// the waves with their monsters and who wins. The edge server only replays
// it, so every outcome here is the file's, never a rule of the server.
struct Scenario {
    struct Card {
        std::int32_t dataID = 0;
        std::int32_t level = 1;
        std::int32_t count = 1;
    };
    struct Side {
        std::int64_t id = 0;
        std::string name;
        std::uint32_t hp = 3;
        std::uint32_t money = 0;      // card points at the start
        std::uint32_t heroMoney = 0;  // the hero gauge's points
        std::int32_t heroUnitID = 0;  // the unit definition of the hero
        std::int32_t heroCardID = 0;  // its card, shown as the avatar
        std::vector<Card> upgradeCards;  // the five cards of the upgrade row
        std::vector<Card> rewards;
        std::int32_t spawnCount = 0, totalDamage = 0, kills = 0;
        // What the match gives besides the rewards it shows: rank points,
        // and experience of the player's current season pass.
        std::int32_t rankPoints = 0, seasonPassEXP = 0;
    };
    // What the n-th spawn request gets: the card and its board place. Its
    // price is the item data's, not the file's.
    struct Spawn {
        Card card;
        std::int32_t slot = 0;
    };
    struct Monster {
        std::int64_t id = 0;
        std::int32_t dataID = 0;
        std::int32_t hp = 100;
        double delay = 0.0;       // seconds after the wave's start
        bool onBot = false;       // walks on the bot's board
        std::int32_t moves = 4;   // UnitMove messages before it is shot
        float step = 100.0f;      // path distance covered by each move
        std::int32_t shooterSlot = 0;
        std::int32_t shotCard = 0;
    };
    struct Wave {
        std::int32_t number = 1;
        double start = 0.0;  // seconds after the join
        std::vector<Monster> monsters;
        std::uint32_t playerHPLoss = 0, botHPLoss = 0;
        std::uint32_t selectBoss = 0;  // a unit id offered as the next boss; 0 = none
        // The boss of this wave and the seconds its timer runs from the
        // wave's start, carried by the wave's room update; 0 = none.
        std::int32_t bossUnitID = 0;
        double bossTimer = 0.0;
    };

    std::int32_t mode = 1;
    std::int32_t mapID = 1;
    std::string bgmID;
    Side player, bot;
    std::vector<Spawn> spawns;
    std::vector<Wave> waves;
    double endAt = 0.0;  // seconds after the join
    bool playerWins = true;

    // Reads a scenario file; nullopt with a logged reason when the file is
    // missing or is no scenario.
    static std::optional<Scenario> FromFile(const std::filesystem::path& path);
    static std::optional<Scenario> FromText(const std::string& text);
};

}  // namespace devmatch
