/*
 * Shows the name and description of an item or a buff near a point and closes on a press outside.
 * Open stores the record, Initialize keeps the anchor, and Refresh fills the labels and asks for
 * their heights before Relayout works out the point. The tooltip stays transparent for a frame
 * until Clamp, with the size then known, fits it into the root canvas. The callback is shared by
 * all tooltips through one static, not kept per popup.
 */
#include "popups/Popup_ItemTooltip.h"

#include <utility>

#include "app/GameManager.h"
#include "app/core/UtilityRoutines.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItemExtensions.h"
#include "engine/Camera.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Layout.h"
#include "net/schema/RecordCopy.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

namespace {

// Holds the callback of the latest Open until the next one replaces it; hiding the tooltip does
// not clear it.
std::function<void()>& LastCallback() {
    static std::function<void()> callback;
    return callback;
}

// The camera a rectangle under this root is seen through: none for the
// screen canvases, whose space is the screen's.
const engine::Camera* CameraOf(const engine::SceneObject& root) {
    const auto* canvas = root.GetComponent<engine::Canvas>();
    return canvas && !canvas->CoversScreen() ? engine::Camera::Main() : nullptr;
}

engine::Vec2 PointerPosition() {
    const engine::Input& input = engine::Input::Get();
    // Falls back to pointer 0 when there is no primary one, and to the zero point when that has no
    // position either.
    return input.Position(input.PrimaryPointer().value_or(0)).value_or(engine::Vec2{});
}

// The layout sizes the tooltip from its texts: each label asks for the height
// its text takes at the width it is given.
void AskForTextHeight(engine::Label& label) {
    auto* element = label.Owner().GetComponent<engine::LayoutElement>();
    if (element == nullptr) return;
    // An empty text asks for height 0 and so takes no room. The preferred height depends on the
    // label's current width, since the text wraps within it.
    element->preferredHeight = label.text.empty() ? 0 : label.PreferredHeight(label.Owner().Transform().Size().x);
}

// The localized text receives the level first and then the three stat parameters at that level, so
// its placeholders depend on this order.
template <class Definition>
std::string Description(const Definition& definition, int level) {
    if (!definition.desc) return "";
    return LocalizerUtility::L(*definition.desc, level, definition.statParam1.Get(level, 0),
                               definition.statParam2.Get(level, 0), definition.statParam3.Get(level, 0));
}

}  // namespace

// --- Opening -------------------------------------------------------------------------------

template <class Target>
Popup_ItemTooltip* Popup_ItemTooltip::Open(const Target& target, std::optional<engine::Vec2> mousePt,
                                           std::optional<engine::Vec2> canvasPt, Type type,
                                           std::function<void()> callback) {
    LastCallback() = std::move(callback);
    // Earlier tooltips go before the new one is shown, so at most one is open; the other way
    // round, the new one would be hidden too.
    HideAll();
    auto* tooltip = GameManager::Get().ShowPopup<Popup_ItemTooltip>();
    if (tooltip == nullptr) return nullptr;
    // Exactly one of the two records is filled, and before Initialize, which hides the tooltip
    // when it finds neither.
    if constexpr (std::is_same_v<Target, TItem>) {
        tooltip->titem_ = CopyRecord(target);
    } else {
        tooltip->tbuff_ = CopyRecord(target);
    }
    tooltip->Initialize(mousePt, canvasPt, type);
    return tooltip;
}

Popup_ItemTooltip* Popup_ItemTooltip::Show(const TItem& titem, std::optional<engine::Vec2> mousePt,
                                           std::optional<engine::Vec2> canvasPt, Type type,
                                           std::function<void()> callback) {
    return Open(titem, mousePt, canvasPt, type, std::move(callback));
}

Popup_ItemTooltip* Popup_ItemTooltip::Show(const TBuff& tbuff, std::optional<engine::Vec2> mousePt,
                                           std::optional<engine::Vec2> canvasPt, Type type,
                                           std::function<void()> callback) {
    return Open(tbuff, mousePt, canvasPt, type, std::move(callback));
}

void Popup_ItemTooltip::HideAll() { GameManager::Get().HideAllPopups<Popup_ItemTooltip>(); }

// Gives the hub two functions to open tooltips with, so code that knows only the hub can ask for
// one. The returned popup is dropped.
void Popup_ItemTooltip::InstallInHub() {
    GameManager::SetItemTooltips({
        .showItem = [](const TItem& item, TooltipAnchor anchor, TooltipType type,
                       std::function<void()> callback) {
            Show(item, anchor.screenPoint, anchor.canvasPoint, type, std::move(callback));
        },
        .showBuff = [](const TBuff& buff, TooltipAnchor anchor, TooltipType type,
                       std::function<void()> callback) {
            Show(buff, anchor.screenPoint, anchor.canvasPoint, type, std::move(callback));
        },
    });
}

const std::function<void()>& Popup_ItemTooltip::callback() { return LastCallback(); }

void Popup_ItemTooltip::Initialize(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt,
                                   Type type) {
    mousePt_ = mousePt;
    canvasPt_ = canvasPt;
    type_ = type;
    if (!titem_ && !tbuff_) {
        HideAll();
        return;
    }
    Refresh();
}

// --- Drawing -------------------------------------------------------------------------------

void Popup_ItemTooltip::Refresh() {
    UIPopup::Refresh();
    if (engine::SceneObject* buttons = panelButtons.Get()) {
        for (engine::SceneObject* child : buttons->Children()) child->SetActive(false);
    }
    std::string name, desc;
    if (titem_) {
        const ResourceItem* definition = ResourceItemExtensions::GetData(&*titem_);
        // A record whose definition is not found has nothing to show, so the tooltip closes
        // instead of appearing blank.
        if (definition == nullptr) {
            HideAll();
            return;
        }
        name = definition->name.value_or("");
        desc = Description(*definition, titem_->level);
    } else if (tbuff_) {
        const ResourceBuff* definition = ResourceItemExtensions::GetData(&*tbuff_);
        if (definition == nullptr) {
            HideAll();
            return;
        }
        name = definition->name.value_or("");
        desc = Description(*definition, tbuff_->level);
    }
    PopupParts::SetText(txtName, name);
    if (engine::Label* label = txtName.Get()) AskForTextHeight(*label);
    if (engine::Label* label = txtDesc.Get()) {
        label->text = desc;
        label->SetEnabled(!desc.empty());
        AskForTextHeight(*label);
    }
    PopupParts::SetShown(panelButtons, false);
    // Last, because the size Clamp reads a frame later comes from the heights asked for above.
    Relayout(mousePt_, canvasPt_);
}

// --- Placement -----------------------------------------------------------------------------

engine::Vec2 Popup_ItemTooltip::ClampToCanvas(const engine::Rect& canvas, engine::Vec2 size, engine::Vec2 point) {
    // The point is the tooltip's top right corner. For a canvas from (0, 0) to (1000, 600) and a
    // size of 200 by 100, (150, 650) becomes (200, 600): x moves right so the left edge is at 0,
    // and y comes down to the top. The left and bottom checks come second, so a tooltip larger
    // than the canvas keeps those edges inside and runs over the others.
    const engine::Vec2 max = canvas.max();
    if (point.x >= max.x) point.x = max.x;
    if (canvas.min.x > point.x - size.x) point.x = canvas.min.x + size.x;
    if (point.y > max.y) point.y = max.y;
    if (canvas.min.y > point.y - size.y) point.y = canvas.min.y + size.y;
    return point;
}

void Popup_ItemTooltip::Relayout(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt) {
    const engine::SceneObject& root = Owner().Root();
    engine::Vec2 local;
    // A canvas point counts only without a screen point and is used as it is. A screen point, or
    // the pointer when neither is given, is converted to the root's space and raised by
    // kAnchorLift.
    if (!mousePt && canvasPt) {
        local = *canvasPt;
    } else {
        const engine::Vec2 screen = mousePt.value_or(PointerPosition());
        local = engine::ScreenPointToLocalPoint(root.Transform(), screen, CameraOf(root)) +
                engine::Vec2{0, kAnchorLift};
    }
    // Leaves before the alpha is set to 0, so a tooltip that is not active is not left transparent
    // with no Clamp to restore it.
    if (!Owner().ActiveInHierarchy() || !Enabled()) return;
    // Hides the tooltip while the layout has not yet given it its new size and place.
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0);
    const engine::Handle<Popup_ItemTooltip> self(this);
    Utility::RunAfterFrame(
        this,
        [self, local] {
            if (self) self->Clamp(local);
        },
        1);
}

void Popup_ItemTooltip::Clamp(engine::Vec2 point) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(1);
    const engine::SceneObject& root = Owner().Root();
    engine::RectTransform& rect = Owner().Transform();
    const engine::Vec2 corner = ClampToCanvas(root.Transform().LocalRect(), rect.Size(), point);
    // The corner is in the root canvas's space; placed through the screen,
    // the popup layer between them may be laid out as it likes.
    const engine::Vec2 placed = root.Transform().LocalToWorld().Apply(corner);
    // Only x and y move; the depth stays as it was.
    rect.SetPosition({placed.x, placed.y, rect.Position().z});
}

// --- Closing and use ------------------------------------------------------------------------

void Popup_ItemTooltip::OnUpdate() {
    UIPopup::OnUpdate();
    const engine::Input& input = engine::Input::Get();
    const std::optional<int> pointer = input.PrimaryPointer();
    if (!pointer || !Owner().ActiveInHierarchy() || IsHidden()) return;
    const std::optional<engine::Vec2> at = input.Position(*pointer);
    if (!at) return;
    // The same camera choice as in Relayout, so the hit test matches where the tooltip is seen.
    if (!engine::RectangleContainsScreenPoint(Owner().Transform(), *at, CameraOf(Owner().Root()))) HideAll();
}

void Popup_ItemTooltip::OnUse() {
    PlayClick();
    if (!titem_) return;
    // The id is copied because the tooltip is hidden below, before the player answers; the
    // answer's function uses nothing of this popup.
    const std::int64_t id = titem_->id;
    GameManager::Get().ShowAlert(
        Popup_Alert::Type::YES_NO,
        LocalizerUtility::L("Alert_UseItem", ResourceItemExtensions::GetName(*titem_)), [id](int answer) {
            // Only the answer 1 uses the item; any other leaves it untouched.
            if (answer != 1) return;
            if (MyPlayer* player = MyPlayer::Get()) player->UseCashItem(id, 0, 0, nullptr, true, true);
        });
    HideAll();
}

bool Popup_ItemTooltip::InvokeAction(std::string_view action) {
    if (action != "OnUse") return UIPopup::InvokeAction(action);
    OnUse();
    return true;
}

void Popup_ItemTooltip::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtName", txtName);
    fields.Field("txtDesc", txtDesc);
    fields.Field("panelButtons", panelButtons);
    fields.Field("canvasGroup", canvasGroup);
}
