#include "ui/UIPopup.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "app/core/EventPublisher.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/Selection.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "ui/PopupHost.h"

namespace {
constexpr float kPopInSeconds = 0.2f;
}

void UIPopup::OnCreate() {
    WorldClient::Get().AddListener(*this);
    if (PopupHost* host = PopupHost::Get()) host->Events().AddListener(*this);
    EdgeClient::Get().AddListener(*this);
    // No control under the popup keeps keyboard or controller focus.
    engine::Selection::Clear();
    if (animated && contents) {
        contents->Transform().SetLocalScale({0, 0, 0});
        engine::Tweens::Get().Scale(*contents, {1, 1, 1}, kPopInSeconds).OnComplete([popup = engine::Handle<UIPopup>(this)] {
            if (popup) popup->Refresh();
        });
    }
}

void UIPopup::OnStart() {
    // Closed or destroyed before its first frame: it was never shown, so it
    // reports no opening.
    if (hidden_ || IsDestroyed()) return;
    Refresh();
    LogEvent();
}

void UIPopup::OnDestroy() {
    WorldClient::Get().RemoveListener(*this);
    if (PopupHost* host = PopupHost::Get()) host->Events().RemoveListener(*this);
    EdgeClient::Get().RemoveListener(*this);
}

void UIPopup::OnCancel() {
    PlayClick();
    Hide();
}

void UIPopup::OnOK() {
    PlayClick();
    Hide();
}

void UIPopup::Hide() {
    // A second Hide in the same frame (a double tap, a hub sweep) would report
    // the removal twice; the popup is already on its way out.
    if (hidden_) return;
    hidden_ = true;
    LogEventEnd();
    if (PopupHost* host = PopupHost::Get()) host->HandlePopupRemoved(*this);
    Owner().Destroy();
}

void UIPopup::HandleEvent(GameEvent&) {}

void UIPopup::Refresh() {}

void UIPopup::LogEvent() { SendAnalytics("Popup_Added"); }

void UIPopup::LogEventEnd() { SendAnalytics("Popup_Removed"); }

bool UIPopup::InvokeAction(std::string_view action) {
    if (action == "OnOK") {
        OnOK();
    } else if (action == "OnCancel") {
        OnCancel();
    } else if (action == "Hide") {
        Hide();
    } else {
        return false;
    }
    return true;
}

void UIPopup::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("contents", contents);
    fields.Field("blockRaycasts", blockRaycasts);
    fields.Field("cancelable", cancelable);
    fields.Field("animated", animated);
}

UIPopup* UIPopup::ShowPopup(std::string_view name) {
    PopupHost* host = PopupHost::Get();
    return host ? host->ShowPopup(name) : nullptr;
}

void UIPopup::PlayMusic(std::string_view name) {
    if (PopupHost* host = PopupHost::Get()) host->PlayMusic(name);
}

void UIPopup::PlayFX(std::string_view name) {
    if (PopupHost* host = PopupHost::Get()) host->PlayFX(name);
}

void UIPopup::PlayClick() { PlayFX("click"); }

void UIPopup::ShowLoading() {
    if (PopupHost* host = PopupHost::Get()) host->ShowLoading();
}

void UIPopup::HideLoading() {
    if (PopupHost* host = PopupHost::Get()) host->HideLoading();
}

void UIPopup::SendAnalytics(std::string_view event) const {
    if (PopupHost* host = PopupHost::Get()) host->LogEvent(event, {{"Name", ClassName()}});
}

std::string UIPopup::ClassNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}
