/*
 * Gives names to fixed item ids as compile-time constants, so code can compare against them
 * without looking up a definition. The values stand in ascending order and no two are equal; keep
 * both when adding one.
 */
#pragma once

#include <cstdint>

// The item definition ids with a fixed meaning to the client.
struct ItemIDs {
    // The ids from here to COIN are negative, so an id must stay in a signed type, and a test such
    // as id > 0 leaves all of these out.
    static constexpr std::int32_t SPAWN_CARD = -10;
    static constexpr std::int32_t CLAN_TOKEN = -5;
    static constexpr std::int32_t RANK_EXP = -4;
    static constexpr std::int32_t ACHIEVEMENT_EXP = -3;
    static constexpr std::int32_t RUBY = -2;
    static constexpr std::int32_t COIN = -1;
    static constexpr std::int32_t CARD_1000 = 1000;
    static constexpr std::int32_t CARD_1001 = 1001;
    static constexpr std::int32_t CARD_1002 = 1002;
    static constexpr std::int32_t CARD_1003 = 1003;
    static constexpr std::int32_t CARD_1004 = 1004;
    static constexpr std::int32_t EVENT_ON_FIRE = 5002;
    static constexpr std::int32_t RANDOM_SHOP = 7500;
    static constexpr std::int32_t RANDOM_SHOP_1 = 7501;
    // The next three numbers, 7507 to 7509, are already taken by other names, so this end cannot
    // move up without colliding with them.
    static constexpr std::int32_t RANDOM_SHOP_END = 7506;
    static constexpr std::int32_t DAILY_PACKAGE_SHOP = 7507;
    static constexpr std::int32_t LAST_RANK_LEVEL = 7508;
    static constexpr std::int32_t PLAYING_SEASON = 7509;
    static constexpr std::int32_t TICKET_COOPERATIVE = 8001;
    static constexpr std::int32_t TICKET_COOPERATIVE_PAID = 8002;
    static constexpr std::int32_t ACHIEVEMENT_LEVEL = 8003;
    static constexpr std::int32_t EVENT_ATTENDANCE = 8004;
    static constexpr std::int32_t TICKET_SINGLE = 8005;
    static constexpr std::int32_t EVENT_ATTENDANCE_REPEAT = 8006;
    static constexpr std::int32_t EVENT_CARD_BOX = 10000;
    static constexpr std::int32_t EMBLEM_1 = 11000;
    static constexpr std::int32_t CLAN_EMBLEM_1 = 12001;
    static constexpr std::int32_t RANK_TIER_0 = 20000;
    // Lies 8 above RANK_TIER_0, so the two ends span nine ids when both are counted.
    static constexpr std::int32_t RANK_TIER_MAX = 20008;
    static constexpr std::int32_t BADGE_FRIENDS = 30001;
    static constexpr std::int32_t BADGE_MAILS = 30002;
    static constexpr std::int32_t BADGE_CLAN_CARD_REQUESTS = 30003;
    static constexpr std::int32_t NEW_USER_REWARD = 40001;
    static constexpr std::int32_t SYSTEM_CLAN_REQUEST_CARD = 100002;
    static constexpr std::int32_t SYSTEM_CLAN_SEND_CARD = 100003;
    // This and the next value are 100000000 apart, and both fit in 32 signed bits, whose maximum
    // is 2147483647.
    static constexpr std::int32_t DAILY_BUY_LIMIT_0 = 1000000000;
    static constexpr std::int32_t WEEKLY_BUY_LIMIT_0 = 1100000000;
};
