#pragma once

#include "ui/UIPopup.h"

// The chooser of the match mode.
class Popup_SelectMode : public UIPopup {};
