/*
 * Registers itself as the current PopupHost and opens real popups from their templates, so that
 * tests can check both the popups and the requests behind them. ShowAlert goes through ShowPopup,
 * so an alert is recorded in alerts and, once opened, also stands in popups. A closing popup comes
 * back through HandlePopupRemoved, which moves it from popups to a name in removed. Sounds, music,
 * loading and analytics are only noted, in public members that tests read directly.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/EventPublisher.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "ui/PopupHost.h"

namespace ui::testing {

// A hub stand-in, installed for its lifetime: it opens popups from their
// templates as root objects, keeps them newest first and records what the
// toolkit asks of it.
class FakePopupHost : public PopupHost {
public:
    struct Analytics {
        std::string event;
        AnalyticsParameters parameters;
    };
    struct Alert {
        Popup_Alert::Type type;
        std::string text;
    };

    FakePopupHost() { PopupHost::Set(this); }
    // Clears the host and does not restore an earlier one, so keep only one of these alive at a
    // time.
    ~FakePopupHost() { PopupHost::Set(nullptr); }

    EventPublisher& Events() override { return events; }
    void HandlePopupRemoved(UIPopup& popup) override {
        removed.push_back(popup.ClassName());
        // A popup built by hand, such as the probes in PopupBaseTest, is not in the list; nothing
        // is erased then, but its name is still recorded.
        std::erase(popups, engine::Handle<UIPopup>(popup));
    }
    UIPopup* ShowPopup(std::string_view name) override {
        const auto found = engine::Template::Load("Popups/" + std::string(name));
        // A missing template gives null and leaves popups unchanged.
        if (!found) return nullptr;
        UIPopup* popup = found->Instantiate().GetComponent<UIPopup>();
        popups.insert(popups.begin(), popup);
        return popup;
    }
    Popup_Alert* ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback callback, int price,
                           int cashPrice) override {
        // Noted before the popup opens, so the request counts even when no alert can be shown.
        alerts.push_back({type, text});
        auto* alert = dynamic_cast<Popup_Alert*>(ShowPopup("Popup_Alert"));
        if (alert) alert->Initialize(type, text, std::move(callback), price, cashPrice);
        return alert;
    }
    void ShowLoading() override { ++loadingShown; }
    void HideLoading() override { ++loadingHidden; }
    void PlayFX(std::string_view name) override { sounds.emplace_back(name); }
    void PlayMusic(std::string_view name) override { music.emplace_back(name); }
    void LogEvent(std::string_view event, const AnalyticsParameters& parameters) override {
        analytics.push_back({std::string(event), parameters});
    }
    engine::Sprite CoinSprite() const override { return {"Images/Coin"}; }
    engine::Sprite RubySprite() const override { return {"Images/Ruby"}; }

    // "Popup_Added:Name=Popup_Alert" per analytics event, to compare in one go.
    std::vector<std::string> AnalyticsLines() const {
        std::vector<std::string> lines;
        for (const Analytics& a : analytics) {
            std::string line = a.event;
            // An event without parameters stays a bare name.
            for (const auto& [name, value] : a.parameters) line += ":" + name + "=" + value;
            lines.push_back(line);
        }
        return lines;
    }

    // The list runs newest first, so the first match is the latest one opened. Gives null when no
    // open popup is a T.
    template <class T>
    T* Newest() const {
        for (const auto& popup : popups) {
            if (auto* match = dynamic_cast<T*>(popup.Get())) return match;
        }
        return nullptr;
    }

    // Public so that a test can dispatch hub events itself.
    EventPublisher events;
    std::vector<engine::Handle<UIPopup>> popups;
    std::vector<std::string> removed;
    std::vector<Alert> alerts;
    std::vector<std::string> sounds;
    std::vector<std::string> music;
    std::vector<Analytics> analytics;
    int loadingShown = 0;
    int loadingHidden = 0;
};

}  // namespace ui::testing
