#pragma once

// The values of UnitComponentMessage.rpcMode.
struct RPCMode {
    static constexpr int Server = 0;
    static constexpr int All = 1;
    static constexpr int Others = 2;
};
