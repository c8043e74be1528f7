#pragma once

#include "engine/Component.h"
#include "engine/Pointer.h"
#include "engine/Signal.h"
#include "engine/Tween.h"

namespace engine {

class Fields;
class ScrollRect;

// Pages a horizontal scroll view one page at a time: after a drag it glides
// to the nearest page, or on to the next one in the direction of a quick
// swipe, and it can be sent to a page with or without the glide. Page i of
// n is shown at the normalised position i / (n - 1). The page count is set
// by the caller (a list that makes its pages) or, left at -1, is the number
// of the content's active children. onPageChanged is raised with the new
// page whenever the current page changes, however it changed. It sits on
// the scroll view's object. Main thread only.
class ScrollSnap : public Component, public BeginDragHandler, public EndDragHandler {
public:
    // Seconds of the glide to a page.
    float glideTime = 0.25f;
    // A swipe faster than this (points per second) turns the page.
    float swipeSpeed = 800;

    Signal<int> onPageChanged;

    int PageCount() const;
    void SetPageCount(int count) { pageCount_ = count; }
    int CurrentPage() const { return currentPage_; }
    // Kept within the pages; without `animate` it is there at once.
    void GoToPage(int page, bool animate = true);
    void NextPage() { GoToPage(currentPage_ + 1); }
    void PreviousPage() { GoToPage(currentPage_ - 1); }
    // The page nearest the scroll view's position now.
    int NearestPage() const;

    void OnBeginDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;

private:
    ScrollRect* Scroll() const;
    float PagePosition(int page) const;
    void SetCurrent(int page);

    int pageCount_ = -1;
    int currentPage_ = 0;
    Tween glide_;
    float dragStartTime_ = 0;
    float dragStartX_ = 0;
};

}  // namespace engine
