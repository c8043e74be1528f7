/*
 * Builds the ranking board's JSON and reads the players who join it. RankingBoard takes the tab
 * and language from the query, fills a list with built-in rivals, adds the caller's entrants
 * except on the clans' board, sorts it by score and derives level and reward from the resulting
 * position. ReadDevPlayers turns a player file into such entrants. No state is kept between calls.
 */
#include "update_server/RankingBoard.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace loopback {

namespace {

// The value of `name` in a query string, as it stands (still encoded).
std::string_view QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        // The character after the name must be '=', so "tab" does not match "table=1"; the size
        // test comes first to keep that index in range. The first match wins, and the view
        // returned points into the caller's query.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return {};
}

constexpr std::array<std::string_view, 12> kRivals = {
    "Aria",  "Bastion", "Cobalt", "Dune",   "Ember", "Frost",
    "Gale",  "Harbor",  "Ivy",    "Jasper", "Kite",  "Lumen",
};
constexpr std::array<std::string_view, 6> kClans = {"Night Owls", "Iron Wall", "Blue Tide",
                                                    "Red Fox",    "Old Oak",   "Sky Riders"};

}  // namespace

std::string RankingBoard(const std::string& query, const std::vector<RankingEntrant>& entrants) {
    int tab = 0;
    const std::string_view tabText = QueryValue(query, "tab");
    // Without leading digits, or on overflow, from_chars leaves tab at 0, the players' board; "1x"
    // reads as 1.
    std::from_chars(tabText.data(), tabText.data() + tabText.size(), tab);
    if (tab < 0 || tab > 2) tab = 0;
    // The client sends a language name ("Korean"); a code ("ko") reads alike.
    const std::string_view language = QueryValue(query, "language").substr(0, 2);
    const bool korean = language == "ko" || language == "Ko" || language == "KO";

    nlohmann::json board;
    const char* who = tab == 1 ? (korean ? "클랜" : "Clan") : (korean ? "플레이어" : "Player");
    const char* score = tab == 1 ? (korean ? "승리" : "Wins") : (korean ? "처치" : "Kills");
    board["columns"] = {korean ? "순위" : "Rank", who, score, korean ? "보상" : "Reward"};

    std::vector<RankingEntrant> field;
    const std::size_t count = tab == 1 ? kClans.size() : kRivals.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Ids start at 9001, 9101 or 9201 by tab, so the boards' rivals do not share any. On tab 2
        // the names are shifted by ten places, which puts "Kite" first instead of "Aria".
        field.push_back({9001 + static_cast<std::int64_t>(i) + 100 * tab,
                         std::string(tab == 1 ? kClans[i] : kRivals[(i + 5 * tab) % kRivals.size()]),
                         (tab == 2 ? 900 : 4200) - static_cast<int>(i) * 170});
    }
    if (tab != 1) field.insert(field.end(), entrants.begin(), entrants.end());
    // A stable sort keeps insertion order on ties: an entrant with 4200 stands behind "Aria", who
    // has the same score.
    std::stable_sort(field.begin(), field.end(),
                     [](const RankingEntrant& a, const RankingEntrant& b) { return a.score > b.score; });

    nlohmann::json players = nlohmann::json::array();
    for (std::size_t i = 0; i < field.size(); ++i) {
        nlohmann::json player;
        player["id"] = field[i].id;
        player["name"] = field[i].name;
        // The clans' board has no medals.
        if (tab != 1) player["level"] = std::max(1, 60 - static_cast<int>(i) * 4);
        player["kills"] = field[i].score;
        // The reward falls by 30 for each place: 500 for the first, 20 for the seventeenth, and 0
        // from the eighteenth on.
        player["points"] = std::to_string(std::max(0, 500 - static_cast<int>(i) * 30)) + (korean ? " 루비" : " rubies");
        players.push_back(std::move(player));
    }
    board["players"] = std::move(players);
    return board.dump();
}

std::vector<RankingEntrant> ReadDevPlayers(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return {};
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so
    // yields an empty list below.
    const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    std::vector<RankingEntrant> entrants;
    if (!data.is_object() || !data.contains("players") || !data["players"].is_object()) return entrants;
    for (const auto& [snsID, record] : data["players"].items()) {
        if (!record.is_object()) continue;
        const auto id = record.find("id");
        const auto name = record.find("name");
        const auto rank = record.find("rankEXP");
        // A record without an integer id and a string name is skipped; one without an integer
        // "rankEXP" stays, with score 0.
        if (id == record.end() || !id->is_number_integer() || name == record.end() || !name->is_string()) continue;
        const bool ranked = rank != record.end() && rank->is_number_integer();
        // Clamping to 0..2^30 while still 64 bits wide keeps the cast to int from changing the
        // value.
        entrants.push_back({id->get<std::int64_t>(), name->get<std::string>(),
                            ranked ? static_cast<int>(std::clamp<std::int64_t>(rank->get<std::int64_t>(), 0, 1 << 30)) : 0});
    }
    return entrants;
}

}  // namespace loopback
