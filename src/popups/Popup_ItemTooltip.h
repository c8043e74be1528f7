#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"
#include "ui/ToolkitHost.h"
#include "ui/UIPopup.h"

namespace engine {
class CanvasGroup;
class Label;
}  // namespace engine

// The one tooltip of items and buffs: the name and the description with its
// levelled values, placed at the touched point and kept inside the root
// canvas, gone at the next touch outside it. It is the model of the
// anchored popups: a class-wide Show closes every open one and opens a new
// one, initialised with its target and an optional screen point (else an
// optional point in the root canvas's space, else the pointer's last
// position); the popup's top-right corner sits 10 units above the touch
// and is moved so that the whole popup lies inside the canvas, the popup
// hidden for its first frame while the layout sizes it. A target without a
// definition closes it. The type is kept and shows no control. Main thread
// only.
class Popup_ItemTooltip : public UIPopup {
public:
    using Type = TooltipType;
    // How far above the touch the anchor sits.
    static constexpr float kAnchorLift = 10;

    engine::Handle<engine::Label> txtName, txtDesc;
    engine::Handle<engine::SceneObject> panelButtons;
    engine::Handle<engine::CanvasGroup> canvasGroup;

    static Popup_ItemTooltip* Show(const TItem& titem, std::optional<engine::Vec2> mousePt,
                                   std::optional<engine::Vec2> canvasPt, Type type, std::function<void()> callback);
    static Popup_ItemTooltip* Show(const TBuff& tbuff, std::optional<engine::Vec2> mousePt,
                                   std::optional<engine::Vec2> canvasPt, Type type, std::function<void()> callback);
    // Closes every open tooltip.
    static void HideAll();
    // Shows through the hub, as the toolkit's cells and the match board do.
    static void InstallInHub();
    // The callback of the last Show; the tooltip never runs it.
    static const std::function<void()>& callback();

    // The top-right corner (`point`) moved so that a popup of `size` that
    // hangs left of and below it lies inside `canvas`; one larger than the
    // canvas sits on its left or bottom edge.
    static engine::Vec2 ClampToCanvas(const engine::Rect& canvas, engine::Vec2 size, engine::Vec2 point);

    const TItem* titem() const { return titem_ ? &*titem_ : nullptr; }
    const TBuff* tbuff() const { return tbuff_ ? &*tbuff_ : nullptr; }
    Type type() const { return type_; }

    void Refresh() override;
    void Relayout(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt);
    // A use control's action: asks first, then uses the item on the server.
    void OnUse();

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;

private:
    template <class Target>
    static Popup_ItemTooltip* Open(const Target& target, std::optional<engine::Vec2> mousePt,
                                   std::optional<engine::Vec2> canvasPt, Type type, std::function<void()> callback);
    void Initialize(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt, Type type);
    void Clamp(engine::Vec2 point);

    std::optional<TItem> titem_;
    std::optional<TBuff> tbuff_;
    std::optional<engine::Vec2> mousePt_, canvasPt_;
    Type type_ = Type::UNKNOWN;
};
