#pragma once

#include <cstdint>

#include "net/schema/WireMessages.h"

class ResourceItem;

// The board's shape and the client's merge rule.
class GlobalConstants {
public:
    static constexpr int CARDS_WIDTH = 5;
    static constexpr int CARDS_HEIGHT = 3;
    // A dragged card at this level or above merges with nothing but the hero card.
    static int MAX_CARD_LEVEL;
    // The buff that locks a card against merging.
    static constexpr std::int32_t kMergeLockBuffID = 1005;

    // Whether `source`, dragged onto `target`, may merge with it. The server
    // decides every merge; this only tells the board which cards to dim, so
    // it errs on neither side of the server's own rule. The rules are tried
    // in a fixed order and the first that decides gives the answer.
    static bool CanMergeCard(const TItem* source, const TItem* target, const ResourceItem* sourceData,
                             const ResourceItem* targetData);
};
