#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// A small menu for a clan anchored at the touch: its top-right corner sits
// 10 units above the point, kept inside the canvas once the layout has
// sized it (hidden meanwhile, for one frame). At most one is open; it closes
// through HideAll or its own buttons, not on a touch outside. No screen opens
// it today. Main thread only.
class Popup_ClanMenu : public UIPopup {
public:
    using Callback = std::function<void()>;

    engine::Handle<engine::SceneObject> panelButtons;
    engine::Handle<engine::CanvasGroup> canvasGroup;

    // Closes the open menu, then opens one for `target`; the callback is kept
    // for the class and never run by the menu.
    static Popup_ClanMenu* Show(const TClan* target, std::optional<engine::Vec2> mousePt,
                                std::optional<engine::Vec2> canvasPt, Callback callback);
    // Closes every open clan menu.
    static void HideAll();
    // The shown clan's id while the last menu is open; the last menu is never
    // recorded, so 0.
    static std::int64_t GetLastPlayerID();

    void Initialize(const TClan* target, std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt);
    // Places the menu: a screen point, else a canvas point, else the pointer.
    void Relayout(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt);

    // Only the click sound.
    void OnUse();
    void OnInfo();

    const TClan* target() const { return target_.get(); }

    void Refresh() override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;

private:
    engine::SceneObject& CanvasRoot();
    void Clamp(engine::Vec2 local);

    std::unique_ptr<TClan> target_;
    std::optional<engine::Vec2> mousePt_;
    std::optional<engine::Vec2> canvasPt_;
    // Set while the menu waits one frame for its layout.
    std::optional<engine::Vec2> pendingClamp_;
    bool waitedFrame_ = false;

    static std::int64_t lastID_;
    static Callback callback_;
};
