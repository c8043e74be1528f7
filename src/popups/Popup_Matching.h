#pragma once

#include "ui/UIPopup.h"

// The matchmaking wait: open while the edge server looks for a match.
class Popup_Matching : public UIPopup {};
