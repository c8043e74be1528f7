#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/widgets/Sprite.h"
#include "ui/Popup_Alert.h"
#include "ui/UIPopup.h"

class EventPublisher;

// What the popup and panel bases ask of the application hub. The hub sits
// above the toolkit (it opens the popups), so the toolkit reaches it only
// through this interface, which the hub installs as soon as it exists. With
// no host installed, as in the toolkit's own tests, popups still open,
// refresh and close; whatever the hub would have done is skipped.
//
// Main thread only.
class PopupHost {
public:
    using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

    // The installed host, or null.
    static PopupHost* Get();
    // The hub installs itself before the first popup or panel is created;
    // null uninstalls it.
    static void Set(PopupHost* host);

    // The hub's own publisher: popups and panels listen to it for their lifetime.
    virtual EventPublisher& Events() = 0;

    // A popup has hidden itself and leaves the stack.
    virtual void HandlePopupRemoved(UIPopup& popup) = 0;
    // Opens a clone of the template "Popups/" + name; null when there is none
    // (the hub logs "Failed to ShowPopup({0})").
    virtual UIPopup* ShowPopup(std::string_view name) = 0;
    // Opens "Popup_Alert" and initialises it with the five values; null when
    // the template is missing.
    virtual Popup_Alert* ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback callback,
                                   int price, int cashPrice) = 0;
    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;

    // A sound effect by name, attached to no transform; the hub loads a name
    // the audio service does not know yet from "Sounds/".
    virtual void PlayFX(std::string_view name) = 0;
    // Starts that music unless it plays already (loaded from "Sounds/" the
    // first time, as the hub does for effects); an empty name stops it.
    virtual void PlayMusic(std::string_view name) = 0;

    // An analytics event with its name-value parameters ("Popup_Added" with
    // "Name").
    virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;

    // The shared currency icons of the buy button.
    virtual engine::Sprite CoinSprite() const = 0;
    virtual engine::Sprite RubySprite() const = 0;

protected:
    ~PopupHost() = default;
};
