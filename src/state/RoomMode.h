#pragma once

// The modes of a room, as every mode field of the room messages and records
// carries them, with the families the screens tell apart. A value outside
// the list belongs to no family.
struct RoomMode {
    static constexpr int LOBBY = 0;
    static constexpr int PVP = 1;
    static constexpr int COOPERATIVE = 2;
    static constexpr int TOURNAMENT_PVP = 3;
    static constexpr int PRACTICE = 4;
    static constexpr int SINGLE = 5;
    static constexpr int CLAN_BATTLE = 6;
    static constexpr int FRIENDSHIP_PVP = 7;
    static constexpr int FRIENDSHIP_COOPERATIVE = 8;
    static constexpr int SINGLE_LIMITED = 9;
    static constexpr int TUTORIAL = 500;
    static constexpr int TUTORIAL_COOPERATIVE = 501;

    static constexpr bool isPVP(int mode) {
        return mode == PVP || mode == TOURNAMENT_PVP || mode == PRACTICE || mode == FRIENDSHIP_PVP || mode == TUTORIAL;
    }
    static constexpr bool isCooperative(int mode) {
        return mode == COOPERATIVE || mode == FRIENDSHIP_COOPERATIVE || mode == TUTORIAL_COOPERATIVE;
    }
    static constexpr bool isSingle(int mode) { return mode == SINGLE || mode == SINGLE_LIMITED; }
    static constexpr bool isLimited(int mode) { return mode == SINGLE_LIMITED; }
    static constexpr bool IsDualDeck(int mode) { return mode == SINGLE; }
    static constexpr bool isFriendship(int mode) { return mode == FRIENDSHIP_PVP || mode == FRIENDSHIP_COOPERATIVE; }
};
