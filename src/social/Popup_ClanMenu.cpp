/*
 * Opens a single small menu for a clan beside a touch and reveals it once its size is known. Show
 * closes the open menu and passes the clan and the point to Initialize, which keeps its own
 * copies; Refresh then starts the placement through Relayout, and OnUpdate finishes it in Clamp.
 * The menu stays transparent between those two steps, so it becomes visible only if updates keep
 * running. The last id and the callback are static and belong to the class, not to one menu.
 */
#include "social/Popup_ClanMenu.h"

#include <algorithm>

#include "app/GameManager.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "net/schema/RecordCopy.h"
#include "social/Popup_ClanInfo.h"
#include "ui/PopupParts.h"

std::int64_t Popup_ClanMenu::lastID_ = -1;
Popup_ClanMenu::Callback Popup_ClanMenu::callback_;

namespace {

// Ten units above the touch, so that the finger does not hide the menu.
constexpr float kAboveTouch = 10;

}  // namespace

Popup_ClanMenu* Popup_ClanMenu::Show(const TClan* target, std::optional<engine::Vec2> mousePt,
                                     std::optional<engine::Vec2> canvasPt, Callback callback) {
    callback_ = std::move(callback);
    GameManager::Get().HideAllPopupByType<Popup_ClanMenu>(nullptr);
    lastID_ = target ? target->id : -1;
    auto* menu = GameManager::Get().ShowPopup<Popup_ClanMenu>();
    if (menu != nullptr) menu->Initialize(target, mousePt, canvasPt);
    return menu;
}

void Popup_ClanMenu::HideAll() {
    lastID_ = -1;
    GameManager::Get().HideAllPopupByType<Popup_ClanMenu>(nullptr);
}

std::int64_t Popup_ClanMenu::GetLastPlayerID() { return 0; }

void Popup_ClanMenu::Initialize(const TClan* target, std::optional<engine::Vec2> mousePt,
                                std::optional<engine::Vec2> canvasPt) {
    if (target == nullptr) {
        UIPopup::Hide();
        return;
    }
    // The menu keeps a copy, so the caller's record has to live only for this call.
    target_ = std::make_unique<TClan>(CopyRecord(*target));
    mousePt_ = mousePt;
    canvasPt_ = canvasPt;
    Refresh();
}

void Popup_ClanMenu::Refresh() {
    UIPopup::Refresh();
    if (!target_) return;
    PopupParts::SetShown(panelButtons, true);
    Relayout(mousePt_, canvasPt_);
}

engine::SceneObject& Popup_ClanMenu::CanvasRoot() { return Owner().Root(); }

void Popup_ClanMenu::Relayout(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt) {
    engine::Vec2 local;
    // A canvas point is used as it is, without the lift of kAboveTouch, and only when no screen
    // point is given.
    if (!mousePt && canvasPt) {
        local = *canvasPt;
    } else {
        engine::Vec2 screen = mousePt.value_or(engine::Vec2{});
        if (!mousePt) {
            engine::Input& input = engine::Input::Get();
            const std::optional<int> pointer = input.PrimaryPointer();
            screen = input.Position(pointer.value_or(0)).value_or(engine::Vec2{});
        }
        local = engine::ScreenPointToLocalPoint(CanvasRoot().Transform(), screen);
        local.y += kAboveTouch;
    }
    // An inactive menu gets no pending placement, and its alpha is left as it was.
    if (!Owner().ActiveInHierarchy() || !Enabled()) return;
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0);
    pendingClamp_ = local;
    waitedFrame_ = false;
}

void Popup_ClanMenu::OnUpdate() {
    if (!pendingClamp_) return;
    // The first frame lets the layout size the menu.
    if (!waitedFrame_) {
        waitedFrame_ = true;
        return;
    }
    const engine::Vec2 local = *pendingClamp_;
    pendingClamp_.reset();
    Clamp(local);
}

void Popup_ClanMenu::Clamp(engine::Vec2 local) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(1);
    const engine::Rect bounds = CanvasRoot().Transform().LocalRect();
    engine::RectTransform& rect = Owner().Transform();
    const engine::Vec2 size = rect.SizeDelta();
    // The anchor is the top-right corner; the menu reaches left and down. A
    // menu larger than the canvas sits on its left or bottom edge.
    float x = std::min(local.x, bounds.max().x);
    float y = std::min(local.y, bounds.max().y);
    // The lower bound comes last and so wins when both cannot hold. On a canvas from -360 to 360
    // with a menu 200 wide, x stays within -160 to 360: a touch at -300 gives -160.
    x = std::max(x, bounds.min.x + size.x);
    y = std::max(y, bounds.min.y + size.y);
    rect.SetAnchoredPosition({x, y});
}

void Popup_ClanMenu::OnUse() { PlayClick(); }

void Popup_ClanMenu::OnInfo() {
    PlayClick();
    // The id is read before HideAll, which closes this very menu and with it the owner of target_.
    const std::int64_t id = target_ ? target_->id : 0;
    HideAll();
    if (auto* info = GameManager::Get().ShowPopup<Popup_ClanInfo>()) info->Initialize(id);
}

bool Popup_ClanMenu::InvokeAction(std::string_view action) {
    if (action == "OnUse") {
        OnUse();
    } else if (action == "OnInfo") {
        OnInfo();
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_ClanMenu::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("panelButtons", panelButtons);
    fields.Field("canvasGroup", canvasGroup);
}
