#pragma once

#include <string>

namespace loopback {

// The web ranking board of development runs, as "/ranking.php" answers it:
// for the query's "tab" (0 players, 1 clans, 2 the week; any other, the
// players) the column headings, in Korean for a "language" starting with
// "ko" in any case, and a fixed field of rivals, best first, as JSON.
std::string RankingBoard(const std::string& query);

}  // namespace loopback
