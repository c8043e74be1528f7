#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollRect.h"

// The lobby's swipeable pager: a horizontal scroll view with one page per
// tab, a row of tab buttons with a sliding highlight, a snap to a page after
// each swipe, and the lock modes through which the tutorial limits which
// pages can be reached. It sits on the same object as the scroll view,
// which moves the content while the finger drags; after the release the
// pager decides which page to glide to. Gliding runs on unscaled time, so a
// paused game still pages. Main thread only.
class TabView : public engine::Component,
                public engine::BeginDragHandler,
                public engine::DragHandler,
                public engine::EndDragHandler {
public:
    std::vector<engine::Handle<engine::SceneObject>> tabs;
    // Each has child images "Icon" and "Lock".
    std::vector<engine::Handle<engine::Button>> buttons;
    std::vector<engine::Handle<engine::SceneObject>> fakes;
    engine::Handle<engine::SceneObject> slider;
    // Raised at every (re)selection, before the buttons are restyled.
    engine::Signal<> onChanged;
    int defaultSet = 0;

    std::vector<float> points;
    float step = 0;
    bool dragging = false;
    bool lerp = false;
    float dragPos = 0;
    float dragTime = 0;
    float target = 0;
    engine::Handle<engine::ScrollRect> scroll;

    int selected() const { return _selected; }
    void SetSelected(int value) { Move(value); }
    // Pages outside [0, pages) are ignored: the lobby moves the pager on
    // requests that come from other screens.
    void Move(int idx);
    void MoveNext();
    void MovePrev();
    // Ties go to the lower index; refused pages take part too.
    int FindNearest(float pos) const;

    bool locked() const { return _locked; }
    void SetLocked(bool value);
    int lockMode() const { return _lockMode; }
    void SetLockMode(int value);
    void Refresh();
    void OnItemChanged(bool animated);

    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    void DescribeFields(engine::Fields& fields) override;

    static constexpr float kSelectedWidth = 350;
    static constexpr float kOtherWidth = 232.5f;
    static constexpr float kSelectedIconScale = 1.3f;
    static constexpr float kRestyleSeconds = 0.2f;
    static constexpr float kLockedTint = 0.283f;
    static constexpr float kFlickSeconds = 0.3f;
    static constexpr float kFlickDistance = 0.03f;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    int PageCount() const { return static_cast<int>(tabs.size()); }
    bool Allows(int idx) const;
    float Position() const;
    void SetPosition(float position);
    void ShowPageTwoAtOnce();
    // Puts the shown pages side by side from the left and fits the scrolled
    // strip to them, as a row layout would: a lock mode that hides pages
    // leaves no gaps for the points to land in.
    void LayOutShownPages();
    void StyleLocks(const std::vector<bool>& lockedButtons);

    int _selected = 2;
    bool _locked = false;
    int _lockMode = -1;
    bool setUp_ = false;
};
