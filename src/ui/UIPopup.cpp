#include "ui/UIPopup.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/EventPublisher.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Selection.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupHost.h"

namespace {

constexpr float kPopInSeconds = 0.2f;
// The plain look of a popup whose template draws nothing of its own.
constexpr engine::Color kPlainPanel{0.15f, 0.15f, 0.2f, 1};
constexpr engine::Color kPlainShade{0, 0, 0, 0.6f};
constexpr engine::Vec2 kPlainCloseSize{80, 80};

bool Draws(const engine::Graphic& graphic) { return graphic.IsActiveAndEnabled() && graphic.color.a > 0; }

bool DrawsOnItself(const engine::SceneObject& object) {
    const auto graphics = object.GetComponents<engine::Graphic>();
    return std::ranges::any_of(graphics, [&](const engine::Graphic* graphic) {
        return Draws(*graphic) && !dynamic_cast<const engine::Label*>(graphic);
    });
}

// A backdrop: something drawn over the whole of the body, on the body itself
// or on a child at least as large.
bool HasBackdrop(const engine::SceneObject& body) {
    if (DrawsOnItself(body)) return true;
    const engine::Vec2 size = body.Transform().Size();
    return std::ranges::any_of(body.Children(), [&](const engine::SceneObject* child) {
        const engine::Vec2 childSize = child->Transform().Size();
        return child->ActiveInHierarchy() && childSize.x >= size.x && childSize.y >= size.y && DrawsOnItself(*child);
    });
}

bool HasButton(const engine::SceneObject& root) {
    const auto live = [](const auto* button) { return button->IsActiveAndEnabled(); };
    return std::ranges::any_of(root.GetComponentsInChildren<AnimatedButton>(), live) ||
           std::ranges::any_of(root.GetComponentsInChildren<engine::Button>(), live);
}

engine::SceneObject& AddStretched(std::string name, engine::SceneObject& parent) {
    engine::SceneObject& object = engine::SceneObject::Create(std::move(name), &parent);
    object.Transform().SetAnchors({0, 0}, {1, 1});
    object.Transform().SetSizeDelta({0, 0});
    return object;
}

}  // namespace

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

void UIPopup::OnLateUpdate() {
    if (!lookChecked_) ShowPlainLookWhereArtIsMissing();
}

// A screen-covering popup that draws nothing would take every tap with
// nothing to show for it. Its body is checked the first frame it shows (a
// popup may keep it hidden until a reply arrives; the back key closes it
// meanwhile); without a backdrop it gets a plain panel, and without any
// button a close button.
void UIPopup::ShowPlainLookWhereArtIsMissing() {
    if (!blockRaycasts || hidden_) {
        lookChecked_ = true;
        return;
    }
    engine::SceneObject* body = contents.Get();
    if (body && !body->ActiveInHierarchy()) return;
    lookChecked_ = true;
    if (!body) body = &Owner();
    const bool backdrop = HasBackdrop(*body);
    const bool closable = HasButton(Owner()) || !cancelable || ClosesByItself();
    if (backdrop && closable) return;
    engine::Log::Warning(ClassName() + " draws no " + (backdrop ? "button" : "panel") + " of its own: a plain one is shown");
    if (!DrawsOnItself(Owner()) && body != &Owner()) Owner().AddComponent<engine::Image>().color = kPlainShade;
    if (!backdrop) {
        engine::SceneObject& panel = AddStretched("PlainPanel", *body);
        panel.SetAsFirstSibling();
        panel.AddComponent<engine::Image>().color = kPlainPanel;
    }
    if (!closable) AddPlainCloseButton(*body);
}

void UIPopup::AddPlainCloseButton(engine::SceneObject& body) {
    engine::SceneObject& close = engine::SceneObject::Create("PlainClose", &body);
    engine::RectTransform& rect = close.Transform();
    rect.SetAnchors({1, 1}, {1, 1});
    rect.SetPivot({1, 1});
    rect.SetSizeDelta(kPlainCloseSize);
    close.AddComponent<engine::Image>().color = kPlainShade;
    close.AddComponent<AnimatedButton>().onClick().AddListener([popup = engine::Handle<UIPopup>(this)] {
        if (popup) popup->OnCancel();
    });
    auto& mark = AddStretched("Text", close).AddComponent<engine::Label>();
    mark.text = std::string(1, 'X');
    mark.fontSize = 40;
    mark.alignment = engine::TextAnchor::MiddleCenter;
    mark.raycastTarget = false;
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
