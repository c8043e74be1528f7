#pragma once

#include <functional>

#include "ui/UIPopup.h"

// Asks whether to skip the lobby tutorial. Its confirm hands the skip to the
// lobby tutorial, which tells the world server; the popup closes only once the
// server has confirmed, and stays open under the server's message otherwise.
// The close button is the ordinary cancel. Main thread only.
class Popup_Tutorial_Skip : public UIPopup {
public:
    using Skipper = std::function<void(std::function<void()> onSkipped)>;

    // The lobby tutorial lives above the popups and installs its skip here.
    // Without one the confirm asks the world server (TutorialSkip) itself.
    static inline Skipper skipTutorial;

    // The skip without the lobby tutorial: TutorialSkip, then onSkipped on success.
    static void SkipOnWorldServer(std::function<void()> onSkipped);

    void OnOK() override;
};
