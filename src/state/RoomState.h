#pragma once

// The states of a room, as TRoom.state and Room.state carry them.
struct RoomState {
    static constexpr int IDLE = 0;
    static constexpr int IDLE_LOBBY = 1;
    static constexpr int FINAL_READY = 2;
    static constexpr int PLAYING = 1000;
    static constexpr int WILL_ENDED = 1001;
    static constexpr int ENDED = 2000;
};
