#pragma once

#include <cstdint>

// The roles of a clan member, as TPlayerClan.role carries them.
struct ClanRole {
    static constexpr std::int32_t NORMAL = -1;
    static constexpr std::int32_t SUB_MASTER = 800;
    static constexpr std::int32_t MASTER = 1000;
};
