/*
 * Sends a request to the rooms first, then to the world and the match, and turns a finished match
 * into a pushed player record. A LoginEdge for a stored player with public data seats that player
 * and keeps the snsID under seatedMutex_. MatchEnded credits the record of that snsID, so a match
 * that ends before such a login earns nothing.
 */
#include "devworld/DevEdge.h"

#include "devworld/Economy.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "net/schema/UtilityPacket.h"

namespace devworld {

std::vector<Packet> DevEdge::Answer(const Packet& request) {
    if (request.type == Packet::Type::LoginEdge) {
        if (const std::optional<LoginEdge> login = Utility::Get<LoginEdge>(request)) {
            if (const std::optional<TPlayer> player = store_.Player(login->snsID); player && player->public_) {
                match_.SetPlayer(player->id, player->public_->name);
                if (rooms_ != nullptr) rooms_->SetPlayer(*player);
                std::lock_guard lock(seatedMutex_);
                seatedSnsID_ = login->snsID;
            }
        }
        return world_.AnswerEdge(request);
    }
    if (rooms_ != nullptr) {
        // An engaged answer, even an empty one, ends the request here; the world and the match
        // never see it.
        if (std::optional<std::vector<Packet>> answer = rooms_->Answer(request)) return std::move(*answer);
    }
    std::vector<Packet> answer = world_.AnswerEdge(request);
    for (Packet& packet : match_.Answer(request)) answer.push_back(std::move(packet));
    return answer;
}

std::vector<Packet> DevEdge::MatchEnded(const devmatch::Scenario& played) {
    std::string snsID;
    {
        // Copied out so the lock is not held during the store update.
        std::lock_guard lock(seatedMutex_);
        snsID = seatedSnsID_;
    }
    if (snsID.empty()) return {};
    const ResourceItem* pass = world_.items().SeasonPass(std::chrono::system_clock::now());
    std::optional<TPlayer> player = store_.Update(snsID, [&](nlohmann::json& record) {
        for (const devmatch::Scenario::Card& reward : played.player.rewards) {
            PlayerStore::AddTo(record, reward.dataID, reward.count);
        }
        // The rank points move the level the lobby's header shows.
        PlayerStore::AddTo(record, PlayerStore::kRankEXPDataID, played.player.rankPoints);
        // Leaves only the lambda: the rewards and rank points added above stay in the record.
        if (pass == nullptr || played.player.seasonPassEXP <= 0) return;
        nlohmann::json* held = PlayerStore::BagItem(record, pass->id);
        if (held == nullptr) {
            PlayerStore::AddTo(record, pass->id, 1);
            held = PlayerStore::BagItem(record, pass->id);
        }
        // The gain is made on a converted copy, so it is lost unless written back.
        TItem passItem = ToItem(*held);
        GainPassEXP(passItem, *pass, played.player.seasonPassEXP);
        *held = FromItem(passItem);
    });
    if (!player) return {};
    PlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>(std::move(*player));
    Packet push;
    push.type = Packet::Type::PlayerUpdated;
    Utility::AppendValue(push, updated);
    std::vector<Packet> pushes;
    pushes.push_back(std::move(push));
    return pushes;
}

// The returned function holds `match` by reference, so the match must outlive it. Its JoinRoom
// goes straight to the match, bypassing the rooms.
devmatch::DevRooms::StartMatch DevEdge::StartIn(devmatch::Match& match) {
    return [&match](std::int32_t mode) {
        JoinRoom join;
        join.mode = mode;
        Packet request;
        request.type = Packet::Type::JoinRoom;
        Utility::AppendValue(request, join);
        return match.Answer(request);
    };
}

}  // namespace devworld
