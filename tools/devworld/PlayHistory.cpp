/*
 * Turns a JSON data file into play history records for the signed-in player. ReadPlayHistory
 * checks the file's size, then its nesting, and only then parses it; Entry and Opponent convert
 * one list entry at a time. They report bad data by throwing, which the loop catches, so a bad
 * entry costs only itself, while trouble with the whole file gives an empty list.
 */
#include "devworld/PlayHistory.h"

#include "engine/JsonLimits.h"
#include "engine/Log.h"
#include "net/schema/RecordCopy.h"
#include "net/schema/networkSerializer.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace devworld {

namespace {

// The expected layout nests four levels: list, entry, opponent, cards.
constexpr std::size_t kMaxDepth = 8;
// 1048576 bytes, checked before the file is read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;


// Only the id is required, and at() throws without it; the other fields have defaults.
TPlayer Opponent(const nlohmann::json& json) {
    TPlayer player;
    player.id = engine::CheckedNumber<std::int64_t>(json.at("id"));
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = json.value("name", std::string("Rival"));
    player.public_->level = engine::CheckedNumber<std::int32_t>(json.value("level", nlohmann::json(1)));
    player.public_->rankEXP = engine::CheckedNumber<std::int32_t>(json.value("rankEXP", nlohmann::json(0)));
    // Cards hang on the avatar, so they are read only when a hero is given.
    if (json.contains("hero")) {
        player.public_->avatar = std::make_unique<TItem>();
        player.public_->avatar->dataID = engine::CheckedNumber<std::int32_t>(json.at("hero"));
        player.public_->avatar->level = 1;
        player.public_->avatar->count = 1;
        for (const nlohmann::json& card : json.value("cards", nlohmann::json::array())) {
            TItem item;
            item.dataID = engine::CheckedNumber<std::int32_t>(card);
            item.level = 1;
            item.count = 1;
            player.public_->avatar->cards.push_back(std::move(item));
        }
    }
    return player;
}

TPlayerHistory Entry(const nlohmann::json& json, const TPlayer& me, std::uint32_t now) {
    TPlayerHistory history;
    history.mode = engine::CheckedNumber<std::int32_t>(json.at("mode"));
    history.isWin = json.value("isWin", false);
    history.wave = engine::CheckedNumber<std::int32_t>(json.value("wave", nlohmann::json(0)));
    const auto minutesAgo = engine::CheckedNumber<std::uint32_t>(json.value("minutesAgo", nlohmann::json(0)));
    // Unsigned subtraction would wrap for a match older than the clock. With now at 10000, 30
    // minutes give 8200, and 200 minutes give 0.
    history.createdAt = minutesAgo * 60 < now ? now - minutesAgo * 60 : 0;
    // The signed-in player comes first and the opponent second. Each entry gets its own copy,
    // since the same record goes into all of them.
    history.players.push_back(CopyRecord(me));
    if (json.contains("opponent")) history.players.push_back(Opponent(json.at("opponent")));
    return history;
}

}  // namespace

std::vector<TPlayerHistory> ReadPlayHistory(const std::filesystem::path& file, const TPlayer& me, std::uint32_t now) {
    // The error_code overload reports a missing file here instead of throwing.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxFileBytes) {
        engine::Log::Warning("devworld: no play history in " + file.string());
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // With exceptions off, a syntax error yields a discarded value, the same one used for text
    // nested too deeply, so the list check below catches both.
    const nlohmann::json list = engine::JsonDepthWithin(content, kMaxDepth) ? nlohmann::json::parse(content, nullptr, false)
                                                                              : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!list.is_array()) {
        engine::Log::Warning("devworld: the play history " + file.string() + " is not a JSON list");
        return {};
    }
    std::vector<TPlayerHistory> histories;
    for (const nlohmann::json& entry : list) {
        try {
            histories.push_back(Entry(entry, me, now));
        } catch (const std::exception& bad) {
            engine::Log::Warning(std::string("devworld: a play history entry is skipped: ") + bad.what());
        }
    }
    return histories;
}

}  // namespace devworld
