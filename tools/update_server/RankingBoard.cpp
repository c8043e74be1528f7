#include "update_server/RankingBoard.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace loopback {

namespace {

// The value of `name` in a query string, as it stands (still encoded).
std::string_view QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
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

std::string RankingBoard(const std::string& query) {
    int tab = 0;
    const std::string_view tabText = QueryValue(query, "tab");
    std::from_chars(tabText.data(), tabText.data() + tabText.size(), tab);
    if (tab < 0 || tab > 2) tab = 0;
    // The client sends a language name ("Korean"); a code ("ko") reads alike.
    const std::string_view language = QueryValue(query, "language").substr(0, 2);
    const bool korean = language == "ko" || language == "Ko" || language == "KO";

    nlohmann::json board;
    const char* who = tab == 1 ? (korean ? "클랜" : "Clan") : (korean ? "플레이어" : "Player");
    const char* score = tab == 1 ? (korean ? "승리" : "Wins") : (korean ? "처치" : "Kills");
    board["columns"] = {korean ? "순위" : "Rank", who, score, korean ? "보상" : "Reward"};
    nlohmann::json players = nlohmann::json::array();
    const std::size_t count = tab == 1 ? kClans.size() : kRivals.size();
    for (std::size_t i = 0; i < count; ++i) {
        nlohmann::json player;
        player["id"] = 9001 + static_cast<std::int64_t>(i) + 100 * tab;
        player["name"] = std::string(tab == 1 ? kClans[i] : kRivals[(i + 5 * tab) % kRivals.size()]);
        // The clans' board has no medals.
        if (tab != 1) player["level"] = 60 - static_cast<int>(i) * 4;
        player["kills"] = (tab == 2 ? 900 : 4200) - static_cast<int>(i) * 170;
        player["points"] = std::to_string(500 - static_cast<int>(i) * 30) + (korean ? " 루비" : " rubies");
        players.push_back(std::move(player));
    }
    board["players"] = std::move(players);
    return board.dump();
}

}  // namespace loopback
