#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "app/core/EventListener.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/ActionTarget.h"

// The base of every popup and dialog. It listens to the hub and both server
// connections from its creation to its destruction, refreshes and reports
// "Popup_Added" on its first frame, and on Hide reports "Popup_Removed",
// leaves the hub's stack and destroys its object. The hub is reached through
// PopupHost. Its template's buttons name its operations ("OnOK",
// "OnCancel", "Hide" and those each dialog adds). A popup that covers the
// screen but whose template draws no panel or has no button gets a plain
// panel and a close button, the first frame its body shows. Main thread only.
class UIPopup : public engine::Component, public EventListener, public engine::ActionTarget {
public:
    // The result of the stock dialogs: 1 for OK or yes, 0 for no or cancel;
    // the choice list passes the chosen index or -1.
    using Callback = std::function<void(int result)>;

    // The visible body, the part that scales in.
    engine::Handle<engine::SceneObject> contents;
    // Covers the screen; the hub counts only such popups as open.
    bool blockRaycasts = true;
    // The back key may close it.
    bool cancelable = true;
    // The body pops in when the popup is created.
    bool animated = false;

    virtual void OnCancel();
    virtual void Hide();
    void HandleEvent(GameEvent& e) override;
    virtual void OnOK();
    virtual void Refresh();
    virtual void LogEvent();
    virtual void LogEventEnd();

    UIPopup* ShowPopup(std::string_view name);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

    // Hide has run: the object goes at the end of the frame.
    bool IsHidden() const { return hidden_; }

    // The popup's class name, which is also the name of its template.
    std::string ClassName() const { return ClassNameOf(typeid(*this)); }
    template <class T>
    static std::string ClassName() {
        return ClassNameOf(typeid(T));
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

    // A popup that goes by itself (a timed message, the loading overlay)
    // needs no close button of its own.
    virtual bool ClosesByItself() const { return false; }

    // Starts that music unless it is the one playing.
    void PlayMusic(std::string_view name);
    void PlayFX(std::string_view name);
    void PlayClick();
    void ShowLoading();
    void HideLoading();

private:
    static std::string ClassNameOf(const std::type_info& type);
    void SendAnalytics(std::string_view event) const;
    void ShowPlainLookWhereArtIsMissing();
    void AddPlainCloseButton(engine::SceneObject& body);

    bool hidden_ = false;
    // Whether the shown body has been checked for a look of its own.
    bool lookChecked_ = false;
};
