#pragma once

#include "devmatch/ItemCatalogue.h"
#include "devworld/Bulletin.h"
#include "devworld/Clans.h"
#include "devworld/PlayerStore.h"
#include "devworld/Social.h"
#include "net/schema/WireMessages.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devworld {

// The world and edge servers of a development run, as request handlers for
// the loopback servers: sign-in keeps the player records of PlayerStore
// (resumed by social id) and the lobby's requests are answered from them.
// The economy follows the item data: a purchase costs the price the shop
// shows and is refused, with nothing changed, when the purse is short; a
// store purchase needs the store's receipt; what is bought or opened hands
// out its reward lines (a box draws them from a sequence seeded by the
// player and the purchase, so a run replays alike); a card's upgrade takes
// the copies and coins of its level. A sign-in stocks the day's daily
// shop, which a watched video (a purchase of RANDOM_SHOP) draws afresh once
// a day. Each handler returns the packets to send back. Thread-safe.
class DevWorld {
public:
    struct Settings {
        // The edge server announced as edge server 0.
        int edgePort = 0;
        std::string edgeName = "Development";
        // The matches GetPlayHistory reports (see PlayHistory.h); none when empty.
        std::filesystem::path historyFile{};
        // The lobby's first request brings the end of the last season, once
        // per player (see SeasonEnd.h); off, so that every run is not greeted so.
        bool announceSeasonEnd = false;
        // The item definitions purchases are priced and filled from.
        std::shared_ptr<const devmatch::ItemCatalogue> items = devmatch::ItemCatalogue::BuiltIn();
        // The first sign-in of a day brings the attendance card (Bulletin.h);
        // off for the road tests, whose lobbies it would cover.
        bool dailyAttendance = false;
        // Where the clans are kept (see Clans.h); in memory only when empty.
        std::filesystem::path clansFile{};
        // Today, in days since 1970-01-01 UTC, for the attendance and the
        // daily shop (see DailyShop.h).
        std::function<std::int64_t()> today = Bulletin::Today;
    };

    DevWorld(PlayerStore& store, Settings settings)
        : store_(store), settings_(std::move(settings)), clans_(store, settings_.clansFile, settings_.items) {}

    static constexpr int kPvpTutorialMode = 500;
    static constexpr int kCoopTutorialMode = 501;

    std::vector<Packet> AnswerWorld(const Packet& request);
    // Answers the edge sign-in. A join of a tutorial match (modes 500, 501)
    // is answered by the match, not here; it only moves the player on as
    // that match would: a player-against-player lesson from 0 to 50 and from
    // 50 to 99 rank points, the co-operative one to 100 with the first
    // co-operative achievement done (its reward open). The lobby learns of
    // it with the answer to its next GetFriends, the first request of every
    // lobby start, so a lesson's next level begins back in the lobby.
    std::vector<Packet> AnswerEdge(const Packet& request);

    const devmatch::ItemCatalogue& items() const { return *settings_.items; }

private:
    std::vector<Packet> Buy(const Packet& request, const BuyCashItem& buy);
    std::vector<Packet> BuySeasonPassUpgrade(const Packet& request, const ResourceItem& pass);
    std::vector<Packet> OpenBox(const Packet& request, const OpenCardBox& open);
    std::vector<Packet> ClaimSeasonPass(const Packet& request, const UseCashItem& use);
    // None when the use names no emblem of the player's bag.
    std::optional<std::vector<Packet>> UseEmblem(const Packet& request, const UseCashItem& use);
    std::vector<Packet> UpgradeOwnedCard(const Packet& request, const UpgradeCard& upgrade);
    // The social id the connection signed in with; requests before a
    // sign-in are answered as for nobody. One development player at a time.
    std::string SignedIn() const;
    void TutorialMatchJoined(int mode);
    // The pushes of the moved record, once; none when nothing moved.
    std::vector<Packet> TakeTutorialProgress();

    PlayerStore& store_;
    Settings settings_;
    Social social_;
    Bulletin bulletin_;
    Clans clans_;
    mutable std::mutex mutex_;
    std::string snsID_;
    // The player a tutorial match moved on, until the lobby hears of it.
    std::string tutorialProgress_;
};

}  // namespace devworld
