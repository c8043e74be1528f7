#pragma once

#include "engine/widgets/ScrollRect.h"

// The scroll view of the lists: a drag that starts across its scroll axis
// belongs to the scroll views and pagers around it, so a sideways swipe on
// a vertical list inside a horizontal pager moves the pager.
class ScrollRectEx : public engine::ScrollRect {
public:
    // The current drag is handed to the ancestors.
    bool routeToParent = false;
    bool dragging = false;

    // The scroll views and pagers around it stop gliding too.
    void OnInitializePotentialDrag(const engine::PointerEvent& event) override;
    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;
};
