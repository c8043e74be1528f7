/*
 * Turns each client request into the list of packets that answers it, reading and changing the
 * signed-in player's JSON record in the store. AnswerWorld offers a request to the social, mail
 * and clan handlers before it switches on the type. Purchases, boxes, upgrades and claims check
 * and change the record inside one store_.Update callback, carry the outcome out in captured
 * locals, then reply and push the changed player. Login has to come first, because it sets snsID_,
 * by which later requests find their record. A tutorial join seen by AnswerEdge leaves a note in
 * tutorialProgress_, which the next GetFriends answer turns into pushes; mutex_ guards both
 * strings.
 */
#include "devworld/DevWorld.h"

#include "devmatch/Replies.h"
#include "devworld/PlayHistory.h"

#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include "data/ItemIDs.h"
#include "devworld/DailyShop.h"
#include "devworld/Economy.h"
#include "devworld/Emblems.h"
#include "devworld/Heroes.h"
#include "devworld/Mail.h"
#include "devworld/SeasonEnd.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

namespace devworld {

namespace {

using devmatch::One;
using devmatch::Push;
using devmatch::Reply;

// Works for any result type with a status and a message; its other fields keep their defaults.
// Callers with a more exact reason overwrite the status afterwards, as Buy does.
template <class Result>
Result Failed(std::string message) {
    Result result;
    result.status = StatusCode::FAILED;
    result.message = std::move(message);
    return result;
}

// Tickets sold for a watched video: the product id is the client's server
// time, and there is no store receipt.
bool IsVideoTicket(int itemID) { return itemID == ItemIDs::TICKET_COOPERATIVE || itemID == ItemIDs::TICKET_SINGLE; }

// The text that goes with the status from ShortOf. Free yields an empty string, which no refusal
// shows, since Pay accepts a free price outright.
std::string ShortMessage(Purse purse) {
    switch (purse) {
        case Purse::Coins: return "Not enough coins.";
        case Purse::Rubies: return "Not enough rubies.";
        case Purse::ClanTokens: return "Not enough clan tokens.";
        case Purse::Free: break;
    }
    return {};
}

// Takes the price from the record's purse; false, nothing taken, when it is short.
bool Pay(nlohmann::json& record, const Price& price) {
    // Free and non-positive prices count as paid and leave the record alone. Without the amount
    // test a price of -5 would pass the balance check and add 5 to the purse.
    if (price.purse == Purse::Free || price.amount <= 0) return true;
    const std::int32_t currency = CurrencyOf(price.purse);
    // A balance equal to the price is enough: 100 coins pay a price of 100 and leave 0.
    if (PlayerStore::Balance(record, currency) < price.amount) return false;
    PlayerStore::AddTo(record, currency, -price.amount);
    return true;
}

// The draws of one player, each purchase or box a sequence of its own.
std::mt19937 NextDraw(nlohmann::json& record) {
    // The counter lives in the record, so the sequence goes on from where the player left it. A
    // new record with id 7 seeds its first draw with 7 and 0 and the next with 7 and 1; the same
    // pair gives the same draw again, which makes a run repeatable.
    const int draws = record.value("draws", 0);
    record["draws"] = draws + 1;
    std::seed_seq seed{static_cast<std::uint32_t>(record.value("id", std::int64_t{0})), static_cast<std::uint32_t>(draws)};
    return std::mt19937(seed);
}

// Puts what `count` of the item hand out into the record and returns it as
// received: their reward lines, drawn for each box; the items themselves
// when they have none.
std::vector<TItem> Grant(nlohmann::json& record, const ResourceItem& item, std::int32_t count) {
    std::vector<TItem> lines;
    // An item without contents becomes a single line carrying the whole count, and no draw is used
    // up.
    if (item.addItems.empty() && item.addItemGroups.empty()) {
        TItem itself;
        itself.dataID = item.id;
        itself.count = count;
        lines.push_back(std::move(itself));
    } else {
        // Three boxes advance the record's draw counter by three, each with its own generator. A
        // count of zero or less hands out nothing here.
        for (std::int32_t k = 0; k < count; ++k) {
            std::mt19937 draw = NextDraw(record);
            for (TItem& line : DrawContents(item, draw)) lines.push_back(std::move(line));
        }
    }
    std::vector<TItem> received;
    for (const TItem& line : lines) {
        // AddTo changes the bag and returns the item; its count is then replaced by the amount of
        // this line, so the client is shown what was gained and not what the bag holds.
        TItem inBag = PlayerStore::AddTo(record, line.dataID, line.count);
        inBag.count = line.count;
        received.push_back(std::move(inBag));
    }
    return received;
}

// What a purchase sells and for how much. The daily shop's slots and the
// package offer are stand-ins whose bag records name the goods (a slot
// also its count and prices, and is sold once); anything else sells itself
// at the price the shop shows. None when the stand-in offers nothing.
struct Sale {
    // Points into the item catalogue and is not owned here. SaleOf fills it in every sale it
    // returns, so Buy reads it without a null check.
    const ResourceItem* goods = nullptr;
    // How many times the goods are granted, not how many items come out: Grant draws the contents
    // once for each.
    std::int32_t count = 1;
    Price price;
    // Set for daily slots only. It points into the player's record, so it may be used only inside
    // the store_.Update callback that supplied that record.
    nlohmann::json* slot = nullptr;
};

// Buy calls this inside its update, as the slot it returns is part of the live record. Ordinary
// items need no bag record, while daily slots and the package offer are resolved through theirs to
// the real goods.
std::optional<Sale> SaleOf(nlohmann::json& record, const ResourceItem& item, const devmatch::ItemCatalogue& items) {
    // Both ends of the slot range are included.
    const bool daily = item.id >= ItemIDs::RANDOM_SHOP_1 && item.id <= ItemIDs::RANDOM_SHOP_END;
    if (!daily && item.id != ItemIDs::DAILY_PACKAGE_SHOP) return Sale{.goods = &item, .price = PriceOf(item)};
    nlohmann::json* slot = PlayerStore::BagItem(record, item.id);
    const ResourceItem* goods = slot ? items.Find(slot->value("param1", 0)) : nullptr;
    // A non-zero exp marks a daily slot as sold; Buy sets it to 1. Goods that were found imply a
    // slot that was found, so the slot can be dereferenced from here on.
    if (goods == nullptr || (daily && slot->value("exp", 0) != 0)) return std::nullopt;
    if (!daily) return Sale{.goods = goods, .price = PriceOf(*goods)};
    const int coins = slot->value("param3", 0);
    const int rubies = slot->value("param4", 0);
    // Rubies win over coins when both are set: param3 at 500 and param4 at 30 cost 30 rubies. With
    // neither at 1 or more the price is the default one, the same that Buy uses for something
    // already paid.
    const Price price = rubies >= 1 ? Price{Purse::Rubies, rubies} : coins >= 1 ? Price{Purse::Coins, coins} : Price{};
    // A param2 that is missing, zero or negative still sells one.
    return Sale{.goods = goods, .count = std::max(1, slot->value("param2", 1)), .price = price, .slot = slot};
}

// The bag item of the pass, made at level 1 when the record has none.
nlohmann::json& PassItem(nlohmann::json& record, const ResourceItem& pass) {
    // AddTo returns a TItem and not the JSON entry, so a newly made pass is looked up again to get
    // a reference callers can write through. The reference is into the record and ends with the
    // update.
    if (nlohmann::json* item = PlayerStore::BagItem(record, pass.id)) return *item;
    PlayerStore::AddTo(record, pass.id, 1);
    return *PlayerStore::BagItem(record, pass.id);
}
constexpr int kFirstCoopAchievementID = 4033;
// Finished with its reward still waiting. GetAchievementReward pays only at exactly this state and
// then moves it to 101, so a reward is collected once.
constexpr int kAchievementDone = 100;
constexpr int kAchievementRewarded = 101;
// Rank points of the lobby tutorial's levels: 0, 50 and 99 select lessons,
// 100 ends the guided lobby.
constexpr int kRankAfterSkip = 99;
constexpr int kRankAfterCoop = 100;

// Takes the player by value so that callers can move theirs in; the message then owns it. A caller
// that needs the player again has to read it from the store.
PlayerUpdated Updated(TPlayer player) {
    PlayerUpdated updated;
    updated.player = std::make_unique<TPlayer>(std::move(player));
    return updated;
}

// Only the id and the state are filled in; the goal's counter is not part of this push.
AchievementUpdated AchievementIn(int id, int state) {
    AchievementUpdated updated;
    updated.achievement = std::make_unique<TAchievement>();
    updated.achievement->id = id;
    updated.achievement->state = state;
    return updated;
}

// An id with no entry, or a record with no achievements at all, reads as state 0. The keys are the
// ids as text because JSON object keys are strings.
int AchievementState(const nlohmann::json& record, int id) {
    return record.value("achievements", nlohmann::json::object()).value(std::to_string(id), 0);
}

// Indexing creates the achievements object and the entry when they are missing, so a bare record
// needs no preparation.
void SetAchievementState(nlohmann::json& record, int id, int state) {
    record["achievements"][std::to_string(id)] = state;
}

// What a player starts with on the quest, achievement and guide screens, so
// each has a claim to make and a goal under way: {id, state, counter}. The
// tutorial's own goals are left to the tutorial.
struct StartingProgress {
    int id;
    int state;
    int param1;
};
// Entries 5001, 101 and 6002 start done and can be collected at once; the others start at state 0
// with their counter. SeedProgress writes the state under achievements and param1 under progress,
// both keyed by id.
constexpr StartingProgress kStartingProgress[] = {
    {5001, kAchievementDone, 3}, {5002, 0, 12}, {5003, 0, 0}, {1999, 0, 1},  // the day
    {5101, 0, 7}, {5102, 0, 1500}, {2999, 0, 0},                               // the week
    {101, kAchievementDone, 10}, {201, 0, 37}, {301, 0, 4},                    // achievements
    {6002, kAchievementDone, 3}, {6003, 0, 0},                                 // the first guide chapter
};

// The first card of the player's bag, by data id; none without one.
std::optional<std::int32_t> FirstCard(const std::optional<TPlayer>& player, const devmatch::ItemCatalogue& items) {
    // The order of the bag decides which card is first. Items the catalogue does not know are
    // passed over.
    if (!player || !player->privateBag) return std::nullopt;
    for (const TItem& item : player->privateBag->items) {
        const ResourceItem* definition = items.Find(item.dataID);
        if (definition != nullptr && definition->type == ResourceItem::Type::CARD) return item.dataID;
    }
    return std::nullopt;
}

// Runs at each login but seeds a record once, as the flag is stored with it. Changes to the
// starting table therefore do not reach players seeded before.
void SeedProgress(nlohmann::json& record) {
    if (record.value("progressSeeded", false)) return;
    record["progressSeeded"] = true;
    for (const StartingProgress& start : kStartingProgress) {
        const std::string key = std::to_string(start.id);
        // An achievement the record already has keeps both its state and its counter, so one
        // already at 101 does not become collectable again.
        if (record.value("achievements", nlohmann::json::object()).contains(key)) continue;
        record["achievements"][key] = start.state;
        record["progress"][key] = start.param1;
    }
}

}  // namespace

// Returns a copy made under the lock, so the caller can use it while another login replaces
// snsID_. Methods here call it before they lock mutex_ themselves, never while holding it.
std::string DevWorld::SignedIn() const {
    std::lock_guard lock(mutex_);
    return snsID_;
}

std::vector<Packet> DevWorld::AnswerWorld(const Packet& request) {
    // At a login the stored id still belongs to whoever signed in before, so no player is passed
    // on for that request.
    const std::optional<TPlayer> me = request.type == Packet::Type::Login ? std::nullopt : store_.Player(SignedIn());
    // The three handlers are asked in turn and the first to return a value ends the search. An
    // empty optional means the request is not theirs; a present but empty vector means it was
    // handled and there is nothing to send.
    if (std::optional<std::vector<Packet>> social = social_.Answer(request, me ? &*me : nullptr)) return std::move(*social);
    if (std::optional<std::vector<Packet>> mail = AnswerMail(store_, request, SignedIn())) return std::move(*mail);
    if (std::optional<std::vector<Packet>> clan = clans_.Answer(request, SignedIn())) return std::move(*clan);
    switch (request.type) {
        case Packet::Type::Login: {
            const std::optional<Login> login = Utility::Get<Login>(request);
            if (!login) return {};
            std::string snsID = login->snsID;
            LoginResult result;
            result.status = StatusCode::SUCCESS;
            // The record has to exist before it can be seeded and its shop opened, so SignIn comes
            // first. The player it returns is then replaced by the one from the last update, or
            // the client would miss the shop's changes.
            TPlayer player = store_.SignIn(snsID);
            const std::int64_t today = settings_.today();
            store_.Update(snsID, SeedProgress);
            const auto openShop = [&](nlohmann::json& record) { OpenDailyShop(record, *settings_.items, today); };
            if (std::optional<TPlayer> opened = store_.Update(snsID, openShop)) player = std::move(*opened);
            result.player = std::make_unique<TPlayer>(std::move(player));
            result.snsID = snsID;
            result.didSignup = true;
            // The attendance is only noted at login; its packets go out with the answer to
            // GetFriends.
            if (settings_.dailyAttendance) bulletin_.SignedIn(store_, snsID, today);
            result.achievements = store_.Achievements(snsID);
            result.badgeNewMails = HasNewMail(store_, snsID);
            // The client is offered one edge server, on the local machine at the configured port.
            // Its id and name are the ones LoginEdge reports later.
            TEdgeServer edge;
            edge.id = 0;
            edge.name = settings_.edgeName;
            edge.host = "127.0.0.1:" + std::to_string(settings_.edgePort);
            result.edgeServers.push_back(std::move(edge));
            {
                // The id is published only after the record is seeded and its shop opened, so
                // until then other requests still act for the previous player. The inner block
                // releases the lock before logging and replying.
                std::lock_guard lock(mutex_);
                snsID_ = snsID;
            }
            engine::Log::Info("devworld: player " + std::to_string(result.player->id) + " signed in");
            return One(Reply(request, Packet::Type::LoginResult, result));
        }
        case Packet::Type::BuyCashItem: {
            const std::optional<BuyCashItem> buy = Utility::Get<BuyCashItem>(request);
            return buy ? Buy(request, *buy) : std::vector<Packet>{};
        }
        case Packet::Type::UpgradeCard: {
            const std::optional<UpgradeCard> upgrade = Utility::Get<UpgradeCard>(request);
            return upgrade ? UpgradeOwnedCard(request, *upgrade) : std::vector<Packet>{};
        }
        case Packet::Type::UseCashItem: {
            const std::optional<UseCashItem> use = Utility::Get<UseCashItem>(request);
            if (!use) return {};
            // Emblems and heroes are tried first, and each declines what is not its own. The
            // season pass takes whatever is left, so an item nobody recognises is answered with
            // its refusal.
            if (std::optional<std::vector<Packet>> worn = UseEmblem(request, *use)) return std::move(*worn);
            if (auto equipped = EquipHero(store_, *settings_.items, SignedIn(), request, *use)) return std::move(*equipped);
            return ClaimSeasonPass(request, *use);
        }
        case Packet::Type::SetDeckCard: {
            const std::optional<SetDeckCard> set = Utility::Get<SetDeckCard>(request);
            const std::string snsID = SignedIn();
            // A refused card gets an empty answer rather than a failure packet. Success has no
            // result packet either: the pushed player is the whole answer.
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
            // SetSingleDeck in the store does the checking; false covers every reason for refusal,
            // and the client sees one message for them all.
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
            return open ? OpenBox(request, *open) : std::vector<Packet>{};
        }
        case Packet::Type::GetRankings: {
            std::vector<TPlayer> players = store_.AllPlayers();
            // Highest rank first. The sort is not stable, so players with equal points may come in
            // any order. Each player must have its public part, which is read without a check.
            std::ranges::sort(players, [](const TPlayer& a, const TPlayer& b) {
                return a.public_->rankEXP > b.public_->rankEXP;
            });
            GetRankings::Result result;
            result.status = StatusCode::SUCCESS;
            for (TPlayer& player : players) {
                TRanking ranking;
                // The name and rank are copied out before the player is moved into the ranking;
                // after the move they could no longer be read.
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
            social_.FillFriends(result);
            std::vector<Packet> answer = One(Reply(request, Packet::Type::GetFriendsResult, result));
            // The lobby's first request after a tutorial match brings what the match changed.
            std::vector<Packet> progress = TakeTutorialProgress();
            // Pushes follow the friends reply, tutorial progress before attendance. Both are taken
            // rather than read, so a later GetFriends does not send the same news again.
            for (Packet& packet : progress) answer.push_back(std::move(packet));
            for (Packet& packet : bulletin_.TakeAttendance()) answer.push_back(std::move(packet));
            if (settings_.announceSeasonEnd) {
                const auto now = std::chrono::system_clock::now();
                if (std::optional<SeasonEndNews> news = TellSeasonEnd(store_, SignedIn(), *settings_.items, now)) {
                    answer.push_back(Push(Packet::Type::ShowSeasonEnd, news->message));
                    answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(news->player))));
                }
            }
            return answer;
        }
        case Packet::Type::TutorialSkip: {
            // The skip only ever raises the rank: 0 or 50 becomes 99, while 100 or more stays, so
            // skipping late or twice sets nobody back.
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
            // An empty name never reaches the store. It leaves player unset, just as a missing
            // record does, and both end in the same refusal.
            if (!set->name.empty()) {
                player = store_.Update(SignedIn(), [&set](nlohmann::json& record) { record["name"] = set->name; });
            }
            if (!player) return One(Reply(request, Packet::Type::SetNameResult, Failed<SetName::Result>("The name is not taken.")));
            SetName::Result result;
            result.status = StatusCode::SUCCESS;
            result.player = std::make_unique<TPlayer>(std::move(*player));
            std::vector<Packet> answer = One(Reply(request, Packet::Type::SetNameResult, result));
            // The first copy of the player was moved into the result, so the push needs a fresh
            // one from the store.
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
            // The check and the mark happen in one update, so a repeated request finds 101 and is
            // refused. Without a record the callback leaves open false, which is refused the same
            // way.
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
            if (const std::optional<std::int32_t> card = FirstCard(store_.Player(snsID), *settings_.items)) {
                // The card is added after the achievement is marked. For a bag without cards the
                // reply is still a success, with no items in it.
                if (std::optional<TItem> added = store_.AddItem(snsID, *card, 1)) result.addItems.push_back(std::move(*added));
            }
            std::vector<Packet> answer = One(Reply(request, Packet::Type::GetAchievementRewardResult, result));
            answer.push_back(Push(Packet::Type::AchievementUpdated, AchievementIn(get->id, kAchievementRewarded)));
            if (std::optional<TPlayer> player = store_.Player(snsID)) {
                answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
            }
            return answer;
        }
        case Packet::Type::GetNotices: return Bulletin::AnswerNotices(request);
        case Packet::Type::TrackScene: {
            // Nothing to record; the answer only closes the request.
            Packet reply;
            // Repeating the request's id is what ties the reply to it. The packet carries no
            // payload.
            reply.id = request.id;
            reply.type = Packet::Type::TrackScene;
            return One(std::move(reply));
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
            // With no history file configured, or nobody signed in, the reply is a success with an
            // empty list.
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

std::vector<Packet> DevWorld::Buy(const Packet& request, const BuyCashItem& buy) {
    const auto failed = [&request](std::int32_t status, std::string message) {
        BuyCashItem::Result result = Failed<BuyCashItem::Result>(std::move(message));
        result.status = status;
        return One(Reply(request, Packet::Type::BuyCashItemResult, result));
    };
    const std::string snsID = SignedIn();
    // True when a watched video pays: a ticket that carries a product id, or the reset of the
    // daily shop, which needs none. This later waives both the receipt and the price.
    const bool video = (IsVideoTicket(buy.itemID) && !buy.productID.empty()) || buy.itemID == ItemIDs::RANDOM_SHOP;
    const ResourceItem* item = settings_.items->Find(buy.itemID);
    // This catches requests that name a store product. Goods for real money requested without a
    // product id are caught inside the update, once the sale is known.
    if (!video && !buy.productID.empty() && buy.receipt.empty()) {
        return failed(StatusCode::FAILED, "A store purchase needs its receipt.");
    }
    if (IsVideoTicket(buy.itemID) && !video) return failed(StatusCode::FAILED, "A ticket comes with a watched video.");
    if (item == nullptr) return failed(StatusCode::FAILED, "No such item.");
    // On a season pass param1 at 1 asks for the paid track; any other value goes on as an ordinary
    // purchase.
    if (item->type == ResourceItem::Type::SEASON_PASS && buy.param1 == 1) return BuySeasonPassUpgrade(request, *item);

    std::int32_t status = StatusCode::SUCCESS;
    std::string message;
    std::vector<TItem> received;
    // Records why the callback gave up, since the update itself can only tell whether there was a
    // record. The status stays SUCCESS unless this is called.
    const auto refuse = [&status, &message](std::int32_t why, std::string text) {
        status = why;
        message = std::move(text);
    };
    // Checks, payment and delivery share one update. Every refusal comes before the payment or is
    // the payment's own, so no price is taken without the goods being granted.
    const bool signedIn = store_.Update(snsID, [&](nlohmann::json& record) {
        if (item->id == ItemIDs::RANDOM_SHOP) {
            // A reset sells nothing: it leaves the callback early, and a successful one is
            // answered with an empty item list.
            if (!ResetDailyShop(record, *settings_.items, settings_.today())) {
                refuse(StatusCode::FAILED, "The daily offers were reset today already.");
            }
            return;
        }
        std::optional<Sale> sale = SaleOf(record, *item, *settings_.items);
        if (!sale) return refuse(StatusCode::FAILED, "Nothing is offered there.");
        // A realPrice of 0 or more marks goods of the store. The test is on the goods and not the
        // requested item, because a daily slot or the package offer may stand in for them.
        const bool store = sale->goods->realPrice >= 0;
        if (store && !video && buy.receipt.empty()) return refuse(StatusCode::FAILED, "A store purchase needs its receipt.");
        if (sale->goods->ContainsTag(Tag::ONLY_ONCE) && PlayerStore::BagItem(record, sale->goods->id) != nullptr) {
            return refuse(StatusCode::FAILED, "This is sold once only.");
        }
        // A watched video or a store receipt has paid already.
        if (video) sale->price = {};
        if (!Pay(record, sale->price)) return refuse(ShortOf(sale->price.purse), ShortMessage(sale->price.purse));
        // The slot is marked before Grant adds to the bag, since growing the bag's array can move
        // its entries and leave this pointer dangling.
        if (sale->slot != nullptr) (*sale->slot)["exp"] = 1;
        received = Grant(record, *sale->goods, sale->count);
        // The bag keeps what is sold once, which is how the shop knows it was bought.
        if (sale->goods->ContainsTag(Tag::ONLY_ONCE) && PlayerStore::BagItem(record, sale->goods->id) == nullptr) {
            // Grant has already put the item in the bag when it has no contents and sells itself;
            // the check before this keeps it from being added twice. A bundle, which hands out
            // only its contents, gets its own entry here.
            PlayerStore::AddTo(record, sale->goods->id, 1);
        }
    }).has_value();
    if (!signedIn) return failed(StatusCode::FAILED, "Not signed in.");
    if (status != StatusCode::SUCCESS) return failed(status, std::move(message));
    BuyCashItem::Result result;
    result.status = StatusCode::SUCCESS;
    result.itemDataID = buy.itemID;
    result.addItems = std::move(received);
    // The result shows what came; the client's record changes with the
    // pushed player, as after every other change.
    std::vector<Packet> answer = One(Reply(request, Packet::Type::BuyCashItemResult, result));
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
    }
    return answer;
}

// Sets param1 of the bag's pass to 1, the mark ClaimSeasonPass requires before it pays out the
// second group.
std::vector<Packet> DevWorld::BuySeasonPassUpgrade(const Packet& request, const ResourceItem& pass) {
    // The price is entry 1 of the pass's param2. Where there is none it becomes 0, which Pay
    // accepts without taking rubies.
    const Price price{Purse::Rubies, static_cast<std::int32_t>(pass.param2.Get(1, 0))};
    std::int32_t status = StatusCode::SUCCESS;
    std::string message;
    const std::string snsID = SignedIn();
    const bool signedIn = store_.Update(snsID, [&](nlohmann::json& record) {
        // The bag entry is made before the price is checked, so a player short of rubies still
        // ends up holding the pass, not upgraded.
        nlohmann::json& item = PassItem(record, pass);
        if (item.value("param1", 0) == 1) {
            status = StatusCode::FAILED;
            message = "The pass is upgraded already.";
        } else if (!Pay(record, price)) {
            status = ShortOf(price.purse);
            message = ShortMessage(price.purse);
        } else {
            item["param1"] = 1;
        }
    }).has_value();
    // The result begins as a failure and takes the real status only when a record was found. On
    // success the message is cleared below.
    BuyCashItem::Result result = Failed<BuyCashItem::Result>(signedIn ? std::move(message) : "Not signed in.");
    if (signedIn) result.status = status;
    std::vector<Packet> answer;
    if (result.status == StatusCode::SUCCESS) {
        result.message.clear();
        result.itemDataID = pass.id;
        answer.push_back(Reply(request, Packet::Type::BuyCashItemResult, result));
        if (std::optional<TPlayer> player = store_.Player(snsID)) {
            answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
        }
        return answer;
    }
    answer.push_back(Reply(request, Packet::Type::BuyCashItemResult, result));
    return answer;
}

// Opens one box from the bag: the callback takes it and grants its contents in the same update, so
// a box cannot be spent without them.
std::vector<Packet> DevWorld::OpenBox(const Packet& request, const OpenCardBox& open) {
    const ResourceItem* box = settings_.items->Find(open.itemDataID);
    if (box == nullptr || box->type != ResourceItem::Type::GATCHA) {
        return One(Reply(request, Packet::Type::OpenCardBoxResult, Failed<OpenCardBox::Result>("No such box.")));
    }
    const std::string snsID = SignedIn();
    bool owned = false;
    std::vector<TItem> received;
    const bool signedIn = store_.Update(snsID, [&](nlohmann::json& record) {
        nlohmann::json* held = PlayerStore::BagItem(record, box->id);
        // An entry without a count stands for one box. An opened-up stack keeps its entry at count
        // 0, which is why the entry alone does not prove ownership.
        owned = held != nullptr && held->value("count", 1) > 0;
        if (!owned) return;
        (*held)["count"] = held->value("count", 1) - 1;
        // The count is lowered before this call because Grant may grow the bag, after which held
        // must not be used. From a stack of 2, 1 is left and one draw is made.
        received = Grant(record, *box, 1);
    }).has_value();
    if (!signedIn || !owned) {
        OpenCardBox::Result result = Failed<OpenCardBox::Result>(signedIn ? "No box to open." : "Not signed in.");
        // Only a signed-in player without the box gets the item status; a missing record stays at
        // plain FAILED.
        if (signedIn) result.status = StatusCode::NOT_ENOUGH_ITEM;
        return One(Reply(request, Packet::Type::OpenCardBoxResult, result));
    }
    OpenCardBox::Result result;
    result.status = StatusCode::SUCCESS;
    result.addItems = std::move(received);
    std::vector<Packet> answer = One(Reply(request, Packet::Type::OpenCardBoxResult, result));
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
    }
    return answer;
}

std::optional<std::vector<Packet>> DevWorld::UseEmblem(const Packet& request, const UseCashItem& use) {
    const std::string snsID = SignedIn();
    std::optional<UseCashItem::Result> result;
    // WearEmblem decides within the update whether the request is its own. No result, or no record
    // to ask about, returns nullopt and lets AnswerWorld try heroes and then the pass.
    store_.Update(snsID, [&](nlohmann::json& record) { result = WearEmblem(record, use, *settings_.items); });
    if (!result) return std::nullopt;
    std::vector<Packet> answer = One(Reply(request, Packet::Type::UseCashItemResult, *result));
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
    }
    return answer;
}

// Each call pays one reward. The update finds the pass, checks the claim, moves the counter on and
// adds the reward; afterwards the reply, the items to show and the changed player go out in that
// order.
std::vector<Packet> DevWorld::ClaimSeasonPass(const Packet& request, const UseCashItem& use) {
    // A claim names the pass by its bag item; the rewards are the pass's
    // free (first) and paid (second) groups, one per level, taken in order.
    const bool paid = use.param1 == 1;
    std::vector<TItem> received;
    std::string refused;
    const std::string snsID = SignedIn();
    const bool signedIn = store_.Update(snsID, [&](nlohmann::json& record) {
        nlohmann::json* item = nullptr;
        // The request carries the id of the bag entry, which differs from the dataID that names
        // the pass in the catalogue.
        for (nlohmann::json& owned : record["items"]) {
            if (owned.is_object() && owned.value("id", std::int64_t{0}) == use.itemID) item = &owned;
        }
        // A player who holds no pass item yet claims with the default one, id 0.
        const ResourceItem* current = settings_.items->SeasonPass(std::chrono::system_clock::now());
        // Only id 0 falls back to the season running now, and only when no entry has that id. Any
        // other unknown id leaves item null and is refused below.
        if (item == nullptr && use.itemID == 0 && current != nullptr) item = &PassItem(record, *current);
        const ResourceItem* pass = item ? settings_.items->Find(item->value("dataID", 0)) : nullptr;
        const std::size_t group = paid ? 1 : 0;
        // A null pass covers both an entry that was not found and one the catalogue does not know.
        // The size test makes sure the chosen group exists before it is indexed.
        if (pass == nullptr || pass->type != ResourceItem::Type::SEASON_PASS || pass->addItemGroups.size() <= group) {
            refused = "No such pass.";
            return;
        }
        // The free and paid tracks count separately, in param2 and param3, so claiming on one does
        // not move the other.
        const char* next = paid ? "param3" : "param2";
        const int claimed = item->value(next, 0);
        const std::vector<ResourceItem::AddItem>& rewards = pass->addItemGroups[group].addItems;
        // The number claimed is also the index of the next reward, and it must stay below both the
        // pass level and the list's length. At level 3 with 2 claimed, index 2 is paid and the
        // counter becomes 3; the next claim is refused until level 4.
        if ((paid && item->value("param1", 0) != 1) || claimed >= item->value("level", 1) ||
            claimed >= static_cast<int>(rewards.size())) {
            refused = "Nothing to claim.";
            return;
        }
        (*item)[next] = claimed + 1;
        // The counter is written before AddTo, which may grow the bag and move the entry item
        // points to. The reward itself lies in the catalogue and is not affected.
        const ResourceItem::AddItem& reward = rewards[static_cast<std::size_t>(claimed)];
        TItem inBag = PlayerStore::AddTo(record, reward.id, reward.count);
        inBag.count = reward.count;
        received.push_back(std::move(inBag));
    }).has_value();
    if (!signedIn || !refused.empty()) {
        return One(Reply(request, Packet::Type::UseCashItemResult,
                         Failed<UseCashItem::Result>(signedIn ? refused : "Not signed in.")));
    }
    UseCashItem::Result result;
    result.status = StatusCode::SUCCESS;
    std::vector<Packet> answer = One(Reply(request, Packet::Type::UseCashItemResult, result));
    ShowGotItems got;
    got.items = std::move(received);
    answer.push_back(Push(Packet::Type::ShowGotItems, got));
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
    }
    return answer;
}

// Spends copies and coins to raise an owned card by one level. All the tests come before the first
// change, with the payment last, so a refusal takes nothing.
std::vector<Packet> DevWorld::UpgradeOwnedCard(const Packet& request, const UpgradeCard& upgrade) {
    const ResourceItem* card = settings_.items->Find(upgrade.itemDataID);
    std::int32_t status = StatusCode::SUCCESS;
    std::string message;
    const std::string snsID = SignedIn();
    const bool signedIn = store_.Update(snsID, [&](nlohmann::json& record) {
        nlohmann::json* owned = PlayerStore::BagItem(record, upgrade.itemDataID);
        if (card == nullptr || owned == nullptr) {
            status = StatusCode::FAILED;
            message = "You have no such card.";
            return;
        }
        // The copies and coins the card sheet shows for the next level.
        const int level = owned->value("level", 1);
        const int copies = owned->value("count", 1);
        // Both tables are read at the current level, so the entry at 2 is what going from level 2
        // to 3 costs. Levels outside the tables read as 0, and the top-level test below refuses
        // before that matters at maxLevel.
        const std::int32_t needed = card->outUpgradeCount.Get(level, 0);
        const Price price{Purse::Coins, card->outUpgradePrice.Get(level, 0)};
        if (level >= card->maxLevel || !card->outUpgradable) {
            status = StatusCode::FAILED;
            message = "The card is at its top level.";
        } else if (copies < needed) {
            // Copies are checked before Pay, so a player short of them keeps the coins. With 12
            // copies and 10 needed, the card goes up a level and 2 copies remain.
            status = StatusCode::NOT_ENOUGH_ITEM;
            message = "Not enough copies.";
        } else if (!Pay(record, price)) {
            status = ShortOf(price.purse);
            message = ShortMessage(price.purse);
        } else {
            (*owned)["count"] = copies - needed;
            (*owned)["level"] = level + 1;
        }
    }).has_value();
    // Begins as a failure and takes the status from the update when there was a record. A success
    // clears the message again before the reply is built.
    UpgradeCard::Result result = Failed<UpgradeCard::Result>(signedIn ? std::move(message) : "Not signed in.");
    if (signedIn) result.status = status;
    std::vector<Packet> answer;
    // The card sheet reads the upgraded card from the player as the reply
    // arrives, so the player comes first.
    if (result.status == StatusCode::SUCCESS) {
        result.message.clear();
        if (std::optional<TPlayer> player = store_.Player(snsID)) {
            answer.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
        }
    }
    answer.push_back(Reply(request, Packet::Type::UpgradeCardResult, result));
    return answer;
}

// Moves the player on when a tutorial match is joined, not when it ends, and notes whose progress
// is to be sent. Nothing is pushed from here; the lobby collects it through TakeTutorialProgress.
void DevWorld::TutorialMatchJoined(int mode) {
    const std::string snsID = SignedIn();
    const bool moved = store_.Update(snsID, [mode](nlohmann::json& record) {
        const int rank = record.value("rankEXP", 0);
        if (mode == kPvpTutorialMode) {
            // Each join takes one step, 0 to 50 and 50 to 99. The else matters: two separate tests
            // would carry a new player from 0 to 99 in one join. Other ranks are left alone.
            if (rank == 0) record["rankEXP"] = 50;
            else if (rank == 50) record["rankEXP"] = 99;
        } else if (mode == kCoopTutorialMode) {
            // Raises the rank to 100 but never lowers a higher one.
            if (rank < kRankAfterCoop) record["rankEXP"] = kRankAfterCoop;
            // An achievement already at 100 or 101 is left as it is, so replaying the tutorial
            // does not bring back a collected reward.
            if (AchievementState(record, kFirstCoopAchievementID) < kAchievementDone) {
                SetAchievementState(record, kFirstCoopAchievementID, kAchievementDone);
            }
        }
    }).has_value();
    // True means there was a record, even if nothing in it changed. Without one there is no
    // progress to announce.
    if (!moved) return;
    std::lock_guard lock(mutex_);
    tutorialProgress_ = snsID;
}

std::vector<Packet> DevWorld::TakeTutorialProgress() {
    std::string snsID;
    {
        std::lock_guard lock(mutex_);
        // Reading and clearing under one lock hands the note to a single caller. The store is
        // asked only after the lock is released.
        snsID = std::exchange(tutorialProgress_, {});
    }
    std::vector<Packet> pushes;
    if (snsID.empty()) return pushes;
    // Sends every achievement of the player, not just the one the tutorial touched, as the note
    // holds only whose progress changed. The player follows last.
    for (const TAchievement& achievement : store_.Achievements(snsID)) {
        pushes.push_back(Push(Packet::Type::AchievementUpdated, AchievementIn(achievement.id, achievement.state)));
    }
    if (std::optional<TPlayer> player = store_.Player(snsID)) {
        pushes.push_back(Push(Packet::Type::PlayerUpdated, Updated(std::move(*player))));
    }
    return pushes;
}

// Answers only the edge login itself. A join is watched for its tutorial modes and gets an empty
// answer here, as does every other request.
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
    // Matches the id of the edge server listed in the login result.
    result.serverID = 0;
    result.serverName = settings_.edgeName;
    return One(Reply(request, Packet::Type::LoginEdgeResult, result));
}

}  // namespace devworld
