#pragma once

#include "ui/UIPopup.h"

// The chat window: the player's chats, the channel chat and the room chat.
// Joining a room closes every one that is open.
class Popup_Community : public UIPopup {};
