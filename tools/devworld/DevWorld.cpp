#include "devworld/DevWorld.h"

#include "devworld/PlayHistory.h"

#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace devworld {

namespace {

Packet Reply(const Packet& request, Packet::Type type, const WireObject& body) {
    Packet reply;
    reply.id = request.id;
    reply.type = type;
    Utility::AppendValue(reply, body);
    return reply;
}

Packet Push(Packet::Type type, const WireObject& body) {
    Packet push;
    push.type = type;
    Utility::AppendValue(push, body);
    return push;
}

// Packets are move-only, so no braced list.
std::vector<Packet> One(Packet packet) {
    std::vector<Packet> packets;
    packets.push_back(std::move(packet));
    return packets;
}

template <class Result>
Result Failed(std::string message) {
    Result result;
    result.status = StatusCode::FAILED;
    result.message = std::move(message);
    return result;
}

// Tickets sold for a watched video: the product id is the client's server
// time, and there is no store receipt.
bool IsVideoTicket(int itemID) { return itemID == 8001 || itemID == 8005; }
constexpr int kFirstCoopAchievementID = 4033;
constexpr int kAchievementDone = 100;
constexpr int kAchievementRewarded = 101;
// Rank points of the lobby tutorial's levels: 0, 50 and 99 select lessons,
// 100 ends the guided lobby.
constexpr int kRankAfterSkip = 99;
constexpr int kRankAfterCoop = 100;

PlayerUpdated Updated(TPlayer player) {
    PlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>(std::move(player));
    return updated;
}

AchievementUpdated AchievementIn(int id, int state) {
    AchievementUpdated updated;
    updated.achievement = std::make_unique<TAchievement>();
    updated.achievement->id = id;
    updated.achievement->state = state;
    return updated;
}

int AchievementState(const nlohmann::json& record, int id) {
    return record.value("achievements", nlohmann::json::object()).value(std::to_string(id), 0);
}

void SetAchievementState(nlohmann::json& record, int id, int state) {
    record["achievements"][std::to_string(id)] = state;
}

}  // namespace

std::string DevWorld::SignedIn() const {
    std::lock_guard lock(mutex_);
    return snsID_;
}

std::vector<Packet> DevWorld::AnswerWorld(const Packet& request) {
    switch (request.type) {
        case Packet::Type::Login: {
            const std::optional<Login> login = Utility::Get<Login>(request);
            if (!login) return {};
            std::string snsID = login->snsID;
            LoginResult result;
            result.status = StatusCode::SUCCESS;
            result.player = std::make_unique<TPlayer>(store_.SignIn(snsID));
            result.snsID = snsID;
            result.didSignup = true;
            result.achievements = store_.Achievements(snsID);
            TEdgeServer edge;
            edge.id = 0;
            edge.name = settings_.edgeName;
            edge.host = "127.0.0.1:" + std::to_string(settings_.edgePort);
            result.edgeServers.push_back(std::move(edge));
            {
                std::lock_guard lock(mutex_);
                snsID_ = snsID;
            }
            engine::Log::Info("devworld: player " + std::to_string(result.player->id) + " signed in");
            return One(Reply(request, Packet::Type::LoginResult, result));
        }
        case Packet::Type::BuyCashItem: {
            const std::optional<BuyCashItem> buy = Utility::Get<BuyCashItem>(request);
            if (!buy) return {};
            if (!buy->productID.empty() && buy->receipt.empty() && !IsVideoTicket(buy->itemID)) {
                return One(Reply(request, Packet::Type::BuyCashItemResult,
                              Failed<BuyCashItem::Result>("A store purchase needs its receipt.")));
            }
            std::optional<TItem> added = store_.AddItem(SignedIn(), buy->itemID, 1);
            if (!added) return One(Reply(request, Packet::Type::BuyCashItemResult, Failed<BuyCashItem::Result>("Not signed in.")));
            BuyCashItem::Result result;
            result.status = StatusCode::SUCCESS;
            result.itemDataID = buy->itemID;
            result.addItems.push_back(std::move(*added));
            // The result only shows what was bought; the client's record
            // changes with the pushed player, as after every other change.
            std::vector<Packet> answer = One(Reply(request, Packet::Type::BuyCashItemResult, result));
            if (std::optional<TPlayer> player = store_.Player(SignedIn())) {
                PlayerUpdated updated;
                updated.player = std::make_unique<TPlayer>(std::move(*player));
                answer.push_back(Push(Packet::Type::PlayerUpdated, updated));
            }
            return answer;
        }
        case Packet::Type::SetDeckCard: {
            const std::optional<SetDeckCard> set = Utility::Get<SetDeckCard>(request);
            const std::string snsID = SignedIn();
            if (!set || !store_.SetDeckCard(snsID, set->slotID, set->cardDataID)) return {};
            std::optional<TPlayer> player = store_.Player(snsID);
            if (!player) return {};
            PlayerUpdated updated;
            updated.player = std::make_unique<TPlayer>(std::move(*player));
            return One(Push(Packet::Type::PlayerUpdated, updated));
        }
        case Packet::Type::SetSingleDeck: {
            const std::optional<SetSingleDeck> set = Utility::Get<SetSingleDeck>(request);
            if (!set) return {};
            std::vector<std::int32_t> cards;
            for (const TItem& item : set->items) cards.push_back(item.dataID);
            const std::string snsID = SignedIn();
            if (!store_.SetSingleDeck(snsID, cards)) {
                return One(Reply(request, Packet::Type::SetSingleDeckResult,
                                 Failed<SetSingleDeck::Result>("The single deck takes 10 different cards of your own.")));
            }
            SetSingleDeck::Result result;
            result.status = StatusCode::SUCCESS;
            std::vector<Packet> answer = One(Reply(request, Packet::Type::SetSingleDeckResult, result));
            if (std::optional<TPlayer> player = store_.Player(snsID)) {
                PlayerUpdated updated;
                updated.player = std::make_unique<TPlayer>(std::move(*player));
                answer.push_back(Push(Packet::Type::PlayerUpdated, updated));
            }
            return answer;
        }
        case Packet::Type::OpenCardBox: {
            const std::optional<OpenCardBox> open = Utility::Get<OpenCardBox>(request);
            if (!open) return {};
            const std::optional<TPlayer> player = store_.Player(SignedIn());
            const bool hasCards = player && player->privateBag && !player->privateBag->items.empty();
            if (!hasCards) return One(Reply(request, Packet::Type::OpenCardBoxResult, Failed<OpenCardBox::Result>("No cards.")));
            // The box holds one more of the player's first card: no draw rule here.
            std::optional<TItem> added = store_.AddItem(SignedIn(), player->privateBag->items.front().dataID, 1);
            OpenCardBox::Result result;
            result.status = StatusCode::SUCCESS;
            if (added) result.addItems.push_back(std::move(*added));
            return One(Reply(request, Packet::Type::OpenCardBoxResult, result));
        }
        case Packet::Type::GetRankings: {
            std::vector<TPlayer> players = store_.AllPlayers();
            std::ranges::sort(players, [](const TPlayer& a, const TPlayer& b) {
                return a.public_->rankEXP > b.public_->rankEXP;
            });
            GetRankings::Result result;
            result.status = StatusCode::SUCCESS;
            for (TPlayer& player : players) {
                TRanking ranking;
                ranking.name = player.public_->name;
                ranking.rankEXP = player.public_->rankEXP;
                ranking.player = std::make_unique<TPlayer>(std::move(player));
                result.rankings.push_back(std::move(ranking));
            }
            return One(Reply(request, Packet::Type::GetRankingsResult, result));
        }
        case Packet::Type::GetFriends: {
            GetFriends::Result result;
            result.status = StatusCode::SUCCESS;
            std::vector<Packet> answer = One(Reply(request, Packet::Type::GetFriendsResult, result));
            // The lobby's first request after a tutorial match brings what the match changed.
            std::vector<Packet> progress = TakeTutorialProgress();
            for (Packet& packet : progress) answer.push_back(std::move(packet));
            return answer;
        }
        case Packet::Type::TutorialSkip: {
            std::optional<TPlayer> player = store_.Update(SignedIn(), [](nlohmann::json& record) {
                if (record.value("rankEXP", 0) < kRankAfterSkip) record["rankEXP"] = kRankAfterSkip;
            });
            if (!player) return One(Reply(request, Packet::Type::TutorialSkipResult, Failed<TutorialSkip::Result>("Not signed in.")));
            TutorialSkip::Result result;
            result.status = StatusCode::SUCCESS;
            std::vector<Packet> answer = One(Reply(request, Packet::Type::TutorialSkipResult, result));
            answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
            return answer;
        }
        case Packet::Type::SetName: {
            const std::optional<SetName> set = Utility::Get<SetName>(request);
            if (!set) return {};
            std::optional<TPlayer> player;
            if (!set->name.empty()) {
                player = store_.Update(SignedIn(), [&set](nlohmann::json& record) { record["name"] = set->name; });
            }
            if (!player) return One(Reply(request, Packet::Type::SetNameResult, Failed<SetName::Result>("The name is not taken.")));
            SetName::Result result;
            result.status = StatusCode::SUCCESS;
            result.player = std::make_unique<TPlayer>(std::move(*player));
            std::vector<Packet> answer = One(Reply(request, Packet::Type::SetNameResult, result));
            if (std::optional<TPlayer> renamed = store_.Player(SignedIn())) {
                answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*renamed))));
            }
            return answer;
        }
        case Packet::Type::GetAchievementReward: {
            const std::optional<GetAchievementReward> get = Utility::Get<GetAchievementReward>(request);
            if (!get) return {};
            bool open = false;
            const std::string snsID = SignedIn();
            store_.Update(snsID, [&](nlohmann::json& record) {
                open = AchievementState(record, get->id) == kAchievementDone;
                if (open) SetAchievementState(record, get->id, kAchievementRewarded);
            });
            if (!open) {
                return One(Reply(request, Packet::Type::GetAchievementRewardResult,
                                 Failed<GetAchievementReward::Result>("Nothing to collect.")));
            }
            GetAchievementReward::Result result;
            result.status = StatusCode::SUCCESS;
            // The reward is one more of the player's first card: no reward tables here.
            const std::optional<TPlayer> before = store_.Player(snsID);
            if (before && before->privateBag && !before->privateBag->items.empty()) {
                if (std::optional<TItem> added = store_.AddItem(snsID, before->privateBag->items.front().dataID, 1)) {
                    result.addItems.push_back(std::move(*added));
                }
            }
            std::vector<Packet> answer = One(Reply(request, Packet::Type::GetAchievementRewardResult, result));
            answer.push_back(Push(Packet::Type::AchievementUpdated, AchievementIn(get->id, kAchievementRewarded)));
            if (std::optional<TPlayer> player = store_.Player(snsID)) {
                answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
            }
            return answer;
        }
        case Packet::Type::TrackScene: {
            // Nothing to record; the answer only closes the request.
            Packet reply;
            reply.id = request.id;
            reply.type = Packet::Type::TrackScene;
            return One(std::move(reply));
        }
        case Packet::Type::ListChat: {
            ListChat::Result result;
            result.status = StatusCode::SUCCESS;
            return One(Reply(request, Packet::Type::ListChatResult, result));
        }
        case Packet::Type::GetMailbox: {
            GetMailbox::Result result;
            result.status = StatusCode::SUCCESS;
            result.mails = store_.Mails(SignedIn());
            return One(Reply(request, Packet::Type::GetMailboxResult, result));
        }
        case Packet::Type::InviteFriend: {
            // Nobody else plays in a development run: the invitation is only acknowledged.
            InviteFriend::Result result;
            result.status = StatusCode::SUCCESS;
            result.message = "Invitation sent.";
            return One(Reply(request, Packet::Type::InviteFriendResult, result));
        }
        case Packet::Type::GetPlayHistory: {
            GetPlayHistory::Result result;
            result.status = StatusCode::SUCCESS;
            const std::optional<TPlayer> me = store_.Player(SignedIn());
            if (me && !settings_.historyFile.empty()) {
                const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch());
                result.histories = ReadPlayHistory(settings_.historyFile, *me, static_cast<std::uint32_t>(now.count()));
            }
            return One(Reply(request, Packet::Type::GetPlayHistoryResult, result));
        }
        default: return {};
    }
}

void DevWorld::TutorialMatchJoined(int mode) {
    const std::string snsID = SignedIn();
    const bool moved = store_.Update(snsID, [mode](nlohmann::json& record) {
        const int rank = record.value("rankEXP", 0);
        if (mode == kPvpTutorialMode) {
            if (rank == 0) record["rankEXP"] = 50;
            else if (rank == 50) record["rankEXP"] = 99;
        } else if (mode == kCoopTutorialMode) {
            if (rank < kRankAfterCoop) record["rankEXP"] = kRankAfterCoop;
            if (AchievementState(record, kFirstCoopAchievementID) < kAchievementDone) {
                SetAchievementState(record, kFirstCoopAchievementID, kAchievementDone);
            }
        }
    }).has_value();
    if (!moved) return;
    std::lock_guard lock(mutex_);
    tutorialProgress_ = snsID;
}

std::vector<Packet> DevWorld::TakeTutorialProgress() {
    std::string snsID;
    {
        std::lock_guard lock(mutex_);
        snsID = std::exchange(tutorialProgress_, {});
    }
    std::vector<Packet> pushes;
    if (snsID.empty()) return pushes;
    for (const TAchievement& achievement : store_.Achievements(snsID)) {
        pushes.push_back(Push(Packet::Type::AchievementUpdated, AchievementIn(achievement.id, achievement.state)));
    }
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        pushes.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
    }
    return pushes;
}

std::vector<Packet> DevWorld::AnswerEdge(const Packet& request) {
    if (request.type == Packet::Type::JoinRoom) {
        if (const std::optional<JoinRoom> join = Utility::Get<JoinRoom>(request);
            join && (join->mode == kPvpTutorialMode || join->mode == kCoopTutorialMode)) {
            TutorialMatchJoined(join->mode);
        }
        return {};
    }
    if (request.type != Packet::Type::LoginEdge) return {};
    LoginEdge::Result result;
    result.status = StatusCode::SUCCESS;
    result.serverID = 0;
    result.serverName = settings_.edgeName;
    return One(Reply(request, Packet::Type::LoginEdgeResult, result));
}

}  // namespace devworld
