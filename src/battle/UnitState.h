#pragma once

// The flags of a monster view's state bit set (Cell_Enemy::HasState). The
// match sets none of them; scenes and tools may.
struct UnitState {
    static constexpr int CLIMBING = 2;
    static constexpr int SHOOTING = 4;
    static constexpr int MOVING_Y = 8;
    static constexpr int ACTIVATING = 16;
    static constexpr int KNOCKBACK = 32;
    static constexpr int AIM_GRENADE = 64;
    static constexpr int ATTACKING = 128;
    static constexpr int FAKE_RUNNING = 256;
};
