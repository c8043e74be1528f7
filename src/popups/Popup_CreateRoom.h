#pragma once

#include "ui/UIPopup.h"

// The creation of a friendly room.
class Popup_CreateRoom : public UIPopup {};
