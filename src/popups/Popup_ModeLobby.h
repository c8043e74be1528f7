#pragma once

#include "ui/UIPopup.h"

// The waiting room of a friendly room.
class Popup_ModeLobby : public UIPopup {};
