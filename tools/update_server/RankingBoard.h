#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace loopback {

// Someone on the players' boards beside the fixed rivals.
struct RankingEntrant {
    std::int64_t id = 0;
    std::string name;
    int score = 0;
};

// The web ranking board of development runs, as "/ranking.php" answers it:
// for the query's "tab" (0 players, 1 clans, 2 the week; any other, the
// players) the column headings, in Korean for a "language" starting with
// "ko" in any case, and a fixed field of rivals with `entrants` among them
// on the players' boards, best first, as JSON.
std::string RankingBoard(const std::string& query, const std::vector<RankingEntrant>& entrants = {});

// The players of a development world's player file (its "players" records'
// "id", "name" and "rankEXP"); none when the file is missing or unreadable.
std::vector<RankingEntrant> ReadDevPlayers(const std::filesystem::path& file);

}  // namespace loopback
