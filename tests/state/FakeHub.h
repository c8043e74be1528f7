/*
 * Stands in for the host interfaces that the state models and popups call, and listens to its own
 * publisher. Calls are appended to public vectors in the order they come, and a test sets the
 * public pointers and function objects to choose what is answered. Loading, effects of popup
 * removal and analytics are ignored.
 */
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/EventListener.h"
#include "app/core/EventPublisher.h"
#include "app/core/GameEvent.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

namespace state_test {

// A hub stand-in for the player-state models: it records what they ask of
// it and every event they raise on it; installed for its lifetime.
class FakeHub : public StateHost, public PopupHost, public EventListener {
public:
    struct Alert {
        Popup_Alert::Type type;
        std::string text;
        UIPopup::Callback callback;
    };

    FakeHub() {
        // The hosts keep a plain pointer to this object, and the destructor sets them to null
        // rather than to an earlier host, so use one FakeHub at a time.
        StateHost::Set(this);
        PopupHost::Set(this);
        events.AddListener(*this);
    }
    ~FakeHub() override {
        StateHost::Set(nullptr);
        PopupHost::Set(nullptr);
    }

    // StateHost
    EventPublisher& Events() override { return events; }
    Room* room() override { return currentRoom; }
    MyPlayer* myPlayer() override { return player; }
    void LoadScene(std::string_view sceneName) override { loads.emplace_back(sceneName); }
    void PlayMusic(std::string_view name) override { music.emplace_back(name); }
    UIPopup* GetPopup(std::string_view className) override {
        // The map is searched by std::string, so the view is copied into one; a name not in the
        // map gives null, as for a popup that is not open.
        const auto found = open.find(std::string(className));
        return found == open.end() ? nullptr : found->second;
    }
    bool HandleCommonStatus(int status, std::string_view message, bool verbose) override {
        statuses.push_back({status, std::string(message), verbose});
        // Zero and above count as success and below zero as failure, so a reply with status -1
        // takes the caller's refusal path.
        return status >= 0;
    }
    void ShowToast(const std::string& text) override { toasts.push_back(text); }

    // PopupHost
    void HandlePopupRemoved(UIPopup&) override {}
    UIPopup* ShowPopup(std::string_view name) override {
        shown.emplace_back(name);
        // The name is recorded even if no popup can be made; callers get null unless the test has
        // set showPopup.
        return showPopup ? showPopup(name) : nullptr;
    }
    Popup_Alert* ShowAlert(Popup_Alert::Type type, const std::string& text, UIPopup::Callback callback, int,
                           int) override {
        // The callback is stored and not run, so a test decides whether and when the alert is
        // answered. The caller gets no popup back.
        alerts.push_back({type, text, std::move(callback)});
        return nullptr;
    }
    void ShowLoading() override {}
    void HideLoading() override {}
    void PlayFX(std::string_view name) override { sounds.emplace_back(name); }
    void LogEvent(std::string_view, const AnalyticsParameters&) override {}
    engine::Sprite CoinSprite() const override { return {}; }
    engine::Sprite RubySprite() const override { return {}; }

    void HandleEvent(GameEvent& e) override {
        raised.push_back(e.type);
        // The argument is copied, so it can be read after the event is gone, and both vectors grow
        // together, so equal indexes belong to the same event.
        firstArgs.push_back(e.args[0]);
        // The test's hook runs last, when the event is already recorded, and may change the state
        // that raised it.
        if (onEvent) onEvent(e);
    }

    EventPublisher events;
    // These pointers are borrowed: the test owns the room, the player and the popups, and must
    // keep them alive while they are set.
    Room* currentRoom = nullptr;
    MyPlayer* player = nullptr;
    std::map<std::string, UIPopup*> open;
    std::function<UIPopup*(std::string_view)> showPopup;

    std::vector<std::string> loads;
    std::vector<std::string> music;
    std::vector<std::string> sounds;
    std::vector<std::string> shown;
    std::vector<Alert> alerts;
    std::vector<GameEventType> raised;
    // The first argument of each raised event, empty for none.
    std::vector<std::any> firstArgs;
    std::function<void(GameEvent&)> onEvent;
    struct Status {
        int status;
        std::string message;
        bool verbose;
    };
    std::vector<Status> statuses;
    std::vector<std::string> toasts;
};

}  // namespace state_test
