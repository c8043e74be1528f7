#pragma once

class Room;

// The result popups of a finished match. They sit above the player state,
// so the room opens them by class name and fills them through this
// interface; the single-play result has no use for the avatar count.
class RoomResultPopup {
public:
    virtual void Initialize(Room& room, int avatarCount) = 0;

protected:
    ~RoomResultPopup() = default;
};
