#pragma once

#include <cstdint>

#include "ui/UIPopup.h"

class Room;

// The waiting room of a friendly room. It belongs to the room that was
// joined when it opened.
class Popup_ModeLobby : public UIPopup {
public:
    // The room this lobby opened for while it is still the joined one; null
    // once it has gone or another room was joined.
    Room* room() const;

protected:
    void OnCreate() override;

private:
    std::uint64_t roomSerial_ = 0;
};
