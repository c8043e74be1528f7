/*
 * Maps pages to normalised horizontal positions of the scroll view on the same object and glides
 * between them. A drag stops the running glide; its end picks the nearest page or a swiped one and
 * hands it to GoToPage, which clamps it, reports it and then moves the content.
 */
#include "engine/widgets/ScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/widgets/ScrollRect.h"

namespace engine {

ScrollRect* ScrollSnap::Scroll() const { return Owner().GetComponent<ScrollRect>(); }

int ScrollSnap::PageCount() const {
    // A count of 0 or more set by the caller wins over counting children.
    if (pageCount_ >= 0) return pageCount_;
    const ScrollRect* scroll = Scroll();
    if (!scroll || !scroll->content) return 0;
    int count = 0;
    for (std::size_t i = 0; i < scroll->content->ChildCount(); ++i) count += scroll->content->GetChild(i).ActiveSelf() ? 1 : 0;
    return count;
}

float ScrollSnap::PagePosition(int page) const {
    const int count = PageCount();
    // Page 2 of 5 lies at 0.5; a single page has no distance to divide and stays at 0.
    return count > 1 ? static_cast<float>(page) / static_cast<float>(count - 1) : 0.0f;
}

int ScrollSnap::NearestPage() const {
    const ScrollRect* scroll = Scroll();
    const int count = PageCount();
    if (!scroll || count <= 1) return 0;
    const float position = scroll->NormalizedPosition().x;
    // At 0.6 with 5 pages, 2.4 rounds to page 2. The clamp is needed because a content pulled past
    // its edge lies outside 0..1.
    return std::clamp(static_cast<int>(std::lround(position * static_cast<float>(count - 1))), 0, count - 1);
}

void ScrollSnap::SetCurrent(int page) {
    if (page == currentPage_) return;
    currentPage_ = page;
    onPageChanged.Raise(page);
}

void ScrollSnap::GoToPage(int page, bool animate) {
    ScrollRect* scroll = Scroll();
    const int count = PageCount();
    if (!scroll || count == 0) return;
    page = std::clamp(page, 0, count - 1);
    glide_.Kill();
    const float target = PagePosition(page);
    // The page becomes current before the content gets there, so handlers hear of it at the start
    // of the glide.
    SetCurrent(page);
    if (!animate || glideTime <= 0) {
        scroll->SetNormalizedPosition({target, scroll->NormalizedPosition().y});
        return;
    }
    // The vertical position is read anew at each step, so the glide leaves it alone.
    glide_ = Tweens::Get()
                 .To<float>(
                     *this, [scroll] { return scroll->NormalizedPosition().x; },
                     [scroll](const float& x) { scroll->SetNormalizedPosition({x, scroll->NormalizedPosition().y}); },
                     target, glideTime)
                 .SetEase(Ease::OutCubic);
}

void ScrollSnap::OnBeginDrag(const PointerEvent& event) {
    glide_.Kill();
    dragStartTime_ = Time::UnscaledTime();
    dragStartX_ = event.pressPosition.x;
}

void ScrollSnap::OnEndDrag(const PointerEvent& event) {
    if (!IsActiveAndEnabled()) return;
    // The floor avoids a division by zero when a drag begins and ends in the same frame.
    const float seconds = std::max(Time::UnscaledTime() - dragStartTime_, 1e-3f);
    const float speed = (event.position.x - dragStartX_) / seconds;
    int page = NearestPage();
    // A quick swipe turns at least one page its way, however short it was.
    if (speed <= -swipeSpeed && page <= currentPage_) page = currentPage_ + 1;
    if (speed >= swipeSpeed && page >= currentPage_) page = currentPage_ - 1;
    // Leftover inertia would move the content alongside the glide.
    if (ScrollRect* scroll = Scroll()) scroll->StopMovement();
    GoToPage(page, true);
}

void ScrollSnap::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("glideTime", glideTime);
    fields.Field("swipeSpeed", swipeSpeed);
    fields.Field("pageCount", pageCount_);
}

}  // namespace engine
