#pragma once

#include "net/schema/WireMessages.h"

#include <filesystem>
#include <vector>

namespace devworld {

// The play history the development world reports: the matches of a data
// file, each against the opponent it names, with `me` (the signed-in
// player's record) as the other side. The file is a JSON list of
//   {"mode": 1, "isWin": true, "wave": 0, "minutesAgo": 30,
//    "opponent": {"id": 9001, "name": "Rival", "level": 4, "rankEXP": 1200,
//                 "hero": 2001, "cards": [1000, 1001, 1002, 1003, 1004]}}
// "opponent" may be left out (a match played alone). A missing or malformed
// file is logged and gives no history; a bad entry is logged and skipped.
std::vector<TPlayerHistory> ReadPlayHistory(const std::filesystem::path& file, const TPlayer& me, std::uint32_t now);

}  // namespace devworld
