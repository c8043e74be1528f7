#include "devworld/DevEdge.h"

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
            }
        }
        return world_.AnswerEdge(request);
    }
    if (rooms_ != nullptr) {
        if (std::optional<std::vector<Packet>> answer = rooms_->Answer(request)) return std::move(*answer);
    }
    std::vector<Packet> answer = world_.AnswerEdge(request);
    for (Packet& packet : match_.Answer(request)) answer.push_back(std::move(packet));
    return answer;
}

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
