#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/EventPublisher.h"
#include "ui/PopupHost.h"

namespace ui::testing {

// A hub stand-in that records what the toolkit asks of it; installed for its
// lifetime.
class FakePopupHost : public PopupHost {
public:
    struct Analytics {
        std::string event;
        AnalyticsParameters parameters;
    };

    FakePopupHost() { PopupHost::Set(this); }
    ~FakePopupHost() { PopupHost::Set(nullptr); }

    EventPublisher& Events() override { return events; }
    void HandlePopupRemoved(UIPopup& popup) override { removed.push_back(popup.ClassName()); }
    UIPopup* ShowPopup(std::string_view name) override {
        shown.emplace_back(name);
        return nullptr;
    }
    Popup_Alert* ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback, int, int) override {
        alerts.push_back({type, text});
        return nullptr;
    }
    void ShowLoading() override { ++loadingShown; }
    void HideLoading() override { ++loadingHidden; }
    void PlayFX(std::string_view name) override { sounds.emplace_back(name); }
    void LogEvent(std::string_view event, const AnalyticsParameters& parameters) override {
        analytics.push_back({std::string(event), parameters});
    }
    engine::Sprite CoinSprite() const override { return {"Images/Coin"}; }
    engine::Sprite RubySprite() const override { return {"Images/Ruby"}; }

    // "Popup_Added:Popup_Alert" per analytics event, for comparing in one go.
    std::vector<std::string> AnalyticsLines() const {
        std::vector<std::string> lines;
        for (const Analytics& a : analytics) {
            std::string line = a.event;
            for (const auto& [name, value] : a.parameters) line += ":" + name + "=" + value;
            lines.push_back(line);
        }
        return lines;
    }

    struct Alert {
        Popup_Alert::Type type;
        std::string text;
    };

    EventPublisher events;
    std::vector<std::string> removed;
    std::vector<std::string> shown;
    std::vector<Alert> alerts;
    std::vector<std::string> sounds;
    std::vector<Analytics> analytics;
    int loadingShown = 0;
    int loadingHidden = 0;
};

}  // namespace ui::testing
