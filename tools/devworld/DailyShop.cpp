#include "devworld/DailyShop.h"

#include "data/ItemIDs.h"
#include "devworld/PlayerStore.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace devworld {

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr std::size_t kSlots = ItemIDs::RANDOM_SHOP_END - ItemIDs::RANDOM_SHOP_1 + 1;
// The rarest offers of a draw that are sold for rubies.
constexpr std::size_t kRubySlots = 2;
constexpr std::int32_t kCoinsPerRuby = 25;

// What the copies of a card of each grade come in and cost: an offer is
// one to three lots.
struct Lot {
    std::int32_t copies;
    std::int32_t coinsEach;
};
constexpr std::array kLotOfGrade{Lot{10, 10}, Lot{4, 50}, Lot{2, 200}, Lot{1, 1000}};
constexpr std::uint32_t kMostLots = 3;

const Lot& LotOf(const ResourceItem& card) {
    const auto grade = static_cast<std::size_t>(std::clamp(card.grade, 0, static_cast<int>(kLotOfGrade.size()) - 1));
    return kLotOfGrade[grade];
}

// Cards whose copies are of use: shown, not for debugging, upgradable.
std::vector<const ResourceItem*> Offerable(const devmatch::ItemCatalogue& items) {
    std::vector<const ResourceItem*> cards = items.OfType(ResourceItem::Type::CARD);
    std::erase_if(cards, [](const ResourceItem* card) {
        return !card->visible || card->ContainsTag(Tag::DEBUG) || !card->outUpgradable;
    });
    return cards;
}

nlohmann::json& BagItemOf(nlohmann::json& record, int dataID) {
    if (nlohmann::json* item = PlayerStore::BagItem(record, dataID)) return *item;
    PlayerStore::AddTo(record, dataID, 1);
    return *PlayerStore::BagItem(record, dataID);
}

bool DayOver(nlohmann::json& record, std::int64_t today) {
    const nlohmann::json* state = PlayerStore::BagItem(record, ItemIDs::RANDOM_SHOP);
    return state == nullptr || state->value("untilAt", std::int64_t{0}) <= today * kDaySeconds;
}

// Fills the six slots with the draw of the player, the day and the day's
// resets so far; slots past the cards there are stay empty.
void Stock(nlohmann::json& record, const devmatch::ItemCatalogue& items, std::int64_t today, int resets) {
    std::vector<const ResourceItem*> cards = Offerable(items);
    std::seed_seq seed{static_cast<std::uint32_t>(record.value("id", std::int64_t{0})), static_cast<std::uint32_t>(today),
                       static_cast<std::uint32_t>(resets)};
    std::mt19937 draw(seed);
    const std::size_t offered = std::min(kSlots, cards.size());
    // The first `offered` places of a shuffle that stops there, by the
    // generator's own numbers so that every library draws alike.
    for (std::size_t k = 0; k < offered; ++k) {
        std::swap(cards[k], cards[k + draw() % (cards.size() - k)]);
    }
    cards.resize(offered);
    std::ranges::stable_sort(cards, {}, &ResourceItem::grade);
    const std::int64_t untilAt = (today + 1) * kDaySeconds;
    for (std::size_t k = 0; k < kSlots; ++k) {
        nlohmann::json& slot = BagItemOf(record, ItemIDs::RANDOM_SHOP_1 + static_cast<int>(k));
        slot["exp"] = 0;
        // Each cell counts down to the end of its offer.
        slot["untilAt"] = untilAt;
        if (k >= offered) {
            slot["param1"] = 0;
            continue;
        }
        const Lot& lot = LotOf(*cards[k]);
        const std::int32_t lots = 1 + static_cast<std::int32_t>(draw() % kMostLots);
        const std::int32_t coins = lot.copies * lots * lot.coinsEach;
        const bool rubies = k + kRubySlots >= offered;
        slot["param1"] = cards[k]->id;
        slot["param2"] = lot.copies * lots;
        slot["param3"] = rubies ? 0 : coins;
        slot["param4"] = rubies ? std::max(1, coins / kCoinsPerRuby) : 0;
    }
    nlohmann::json& state = BagItemOf(record, ItemIDs::RANDOM_SHOP);
    state["untilAt"] = untilAt;
    state["param1"] = resets;
}

}  // namespace

void OpenDailyShop(nlohmann::json& record, const devmatch::ItemCatalogue& items, std::int64_t today) {
    if (DayOver(record, today)) Stock(record, items, today, 0);
}

bool ResetDailyShop(nlohmann::json& record, const devmatch::ItemCatalogue& items, std::int64_t today) {
    const bool used = !DayOver(record, today) && BagItemOf(record, ItemIDs::RANDOM_SHOP).value("param1", 0) != 0;
    if (used) return false;
    Stock(record, items, today, 1);
    return true;
}

}  // namespace devworld
