#pragma once

#include "ui/UIPopup.h"

// The browser of open rooms.
class Popup_Rooms : public UIPopup {};
