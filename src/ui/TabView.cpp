/*
 * Pages a horizontal scroll view between tabs. Button clicks, flicks, slow releases and outside
 * requests all end in Move, which sets the selection and a glide target; OnUpdate then eases the
 * scroll position towards it frame by frame. Positions are normalized, and the points table that
 * holds one per page is filled in OnStart and rewritten by the lock modes, so Move refuses every
 * page until OnStart has run. Dragging cancels a running glide, and the release usually starts a
 * new one. A lock mode change goes round Move: it shows or hides pages, replaces the button
 * listeners and jumps to the home page a frame later.
 */
#include "ui/TabView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Fields.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "ui/ToolkitHost.h"
#include "ui/UITabBar.h"

namespace {

constexpr float kGlidePerElasticity = 75;
// These numbers index the tabs, the buttons and the points alike, so the three lists have to keep
// the same order.
constexpr int kHomePage = 2;
constexpr int kCardsPage = 1;
// Of the normalized position: well under a pixel on any pager.
constexpr float kLandingDistance = 1e-5f;

// The tolerance is relative, about 5e-7 around 0.5. The tiny floor matters at zero: the comparison
// is strict, so without it two exact zeros would not count as equal.
bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(b - a) < tolerance;
}

// Tweened over `seconds`, or set now (a running tween of it stopped) when
// the restyle is not animated.
void ResizeTo(engine::SceneObject& object, engine::Vec2 size, float seconds) {
    if (seconds > 0) {
        engine::Tweens::Get().Resize(object, size, seconds);
        return;
    }
    engine::Tweens::Get().Kill(object);
    object.Transform().SetSize(size);
}

void ScaleTo(engine::SceneObject& object, float scale, float seconds) {
    const engine::Vec3 value{scale, scale, scale};
    if (seconds > 0) {
        engine::Tweens::Get().Scale(object, value, seconds);
        return;
    }
    // A tween still running on the object could otherwise overwrite the scale set below.
    engine::Tweens::Get().Kill(object);
    object.Transform().SetLocalScale(value);
}

void SlideTo(engine::SceneObject& object, float x, float seconds) {
    engine::RectTransform& rect = object.Transform();
    if (seconds <= 0) {
        engine::Tweens::Get().Kill(object);
        rect.SetAnchoredPosition({x, rect.AnchoredPosition().y});
        return;
    }
    // Only x is tweened; y is read again at every step, so a change made to it meanwhile is kept.
    // The lambdas hold the rectangle by reference, so it has to outlive the tween.
    engine::Tweens::Get().To<float>(
        object, [&rect] { return rect.AnchoredPosition().x; },
        [&rect](const float& value) { rect.SetAnchoredPosition({value, rect.AnchoredPosition().y}); }, x, seconds);
}

// The page interface is not looked up by type but by casting every component in turn, inactive
// ones included. The first match wins, and any further one on the page is not told.
IUITabBarPage* FindPage(engine::SceneObject& page) {
    for (engine::Component* component : page.GetComponentsInChildren<engine::Component>(true)) {
        if (auto* tabPage = dynamic_cast<IUITabBarPage*>(component)) return tabPage;
    }
    return nullptr;
}

// The action is taken by value so that the coroutine owns it; a reference could dangle once the
// routine is suspended.
engine::Routine AfterOneFrame(std::function<void()> action) {
    co_await engine::WaitFrames{1};
    action();
}

}  // namespace

void TabView::OnStart() {
    setUp_ = true;
    scroll = Owner().GetComponent<engine::ScrollRect>();
    const int pages = PageCount();
    points.assign(static_cast<std::size_t>(pages), 0.0f);
    // One page has nowhere to scroll: it sits at 0.
    step = pages > 1 ? 1.0f / static_cast<float>(pages - 1) : 0.0f;
    engine::SceneObject* content = scroll && scroll->content ? scroll->content.Get() : nullptr;
    for (int i = 0; i < pages; ++i) {
        // Five pages give a step of 0.25 and the points 0, 0.25, 0.5, 0.75 and 1.
        points[static_cast<std::size_t>(i)] = step * static_cast<float>(i);
        engine::SceneObject* page = tabs[static_cast<std::size_t>(i)].Get();
        if (!page) continue;
        page->SetActive(true);
        if (content) page->SetParent(content);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) continue;
        // The handle lets a click that comes after the pager is gone skip the move. StyleLocks
        // later replaces this listener.
        buttons[i]->onClick.AddListener([pager = engine::Handle<TabView>(this), i] {
            toolkit::PlayClick();
            if (pager) pager->Move(static_cast<int>(i));
        });
    }
    if (pages == 0) return;
    // Set directly instead of through Move, so the pager opens on its page without a glide and
    // that page gets no OnTabEnabled call.
    _selected = std::clamp(defaultSet, 0, pages - 1);
    SetPosition(points[static_cast<std::size_t>(_selected)]);
    OnItemChanged(false);
}

void TabView::OnUpdate() {
    if (!lerp || !scroll) return;
    // The share of the remaining distance covered in this frame: an elasticity of 0.1 at 60 frames
    // a second gives 0.1 × 75 / 60 = 0.125. The clamp keeps a long frame from overshooting the
    // target.
    const float factor = std::clamp(scroll->elasticity * kGlidePerElasticity * engine::Time::UnscaledDeltaTime(), 0.0f, 1.0f);
    SetPosition(engine::Lerp(Position(), target, factor));
    // The scroll view keeps its position in content units, so near a target
    // of 0 the read-back stalls a little off it: close enough lands exactly.
    if (Approximately(Position(), target) || std::fabs(Position() - target) < kLandingDistance) {
        SetPosition(target);
        lerp = false;
    }
}

float TabView::Position() const { return scroll ? scroll->NormalizedPosition().x : 0.0f; }

void TabView::SetPosition(float position) {
    if (scroll) scroll->SetNormalizedPosition({position, scroll->NormalizedPosition().y});
}

// Any mode other than 1 and 2 allows every page.
bool TabView::Allows(int idx) const {
    if (_lockMode == 1) return idx == kHomePage;
    if (_lockMode == 2) return idx == kCardsPage || idx == kHomePage;
    return true;
}

void TabView::Move(int idx) {
    if (_locked) return;
    // Checked against the points, not the tabs, because the target is read from them.
    if (idx < 0 || idx >= static_cast<int>(points.size())) return;
    if (!Allows(idx)) return;
    const int previous = _selected;
    _selected = idx;
    target = points[static_cast<std::size_t>(idx)];
    lerp = true;
    // Choosing the current page again still glides, which is how a short drag snaps back, but it
    // restyles at once and does not notify the page.
    OnItemChanged(idx != previous);
}

// On the last page this selects the same page again and so glides back to it. Without pages the
// index becomes −1, which Move refuses.
void TabView::MoveNext() { Move(std::min(_selected + 1, PageCount() - 1)); }

void TabView::MovePrev() { Move(std::max(_selected - 1, 0)); }

// With points 0, 0.25 and 0.5, a position of 0.3 gives page 1. An empty table gives 0, which Move
// then refuses.
int TabView::FindNearest(float pos) const {
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float distance = std::fabs(points[i] - pos);
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// Stops both Move and dragging by hand. A glide already under way still runs to its target.
void TabView::SetLocked(bool value) {
    _locked = value;
    if (scroll) scroll->horizontal = !value;
}

void TabView::SetLockMode(int value) {
    // Setting the same mode again does nothing; call Refresh to apply it anew.
    if (value == _lockMode) return;
    _lockMode = value;
    Refresh();
}

void TabView::OnItemChanged(bool animated) {
    onChanged.Raise();
    const float seconds = animated ? kRestyleSeconds : 0.0f;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::Button* button = buttons[i].Get();
        if (!button) continue;
        const bool isSelected = static_cast<int>(i) == _selected;
        button->interactable = !isSelected;
        const engine::Vec2 size{isSelected ? kSelectedWidth : kOtherWidth, button->Transform().Size().y};
        ResizeTo(button->Owner(), size, seconds);
        // The fakes run parallel to the buttons and take the same size; the list may be shorter or
        // have gaps.
        if (i < fakes.size() && fakes[i]) ResizeTo(*fakes[i], size, seconds);
        if (engine::SceneObject* icon = button->Owner().FindChild("Icon")) {
            ScaleTo(*icon, isSelected ? kSelectedIconScale : 1.0f, seconds);
        }
    }
    // Every button left of the selected one has the narrow width, so the highlight for page 2 goes
    // to 2 × 232.5 = 465.
    if (slider) SlideTo(*slider, static_cast<float>(_selected) * kOtherWidth, seconds);
    // Only a real change of page goes on to notify the page; start-up, reselection and lock
    // changes stop here.
    if (!animated || _selected < 0 || _selected >= PageCount()) return;
    engine::SceneObject* page = tabs[static_cast<std::size_t>(_selected)].Get();
    if (!page) return;
    if (IUITabBarPage* tabPage = FindPage(*page)) tabPage->OnTabEnabled();
}

// Buttons beyond the end of the list count as unlocked. Each listener captures its lock state, so
// a later change takes effect only through another call.
void TabView::StyleLocks(const std::vector<bool>& lockedButtons) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::Button* button = buttons[i].Get();
        if (!button) continue;
        const bool isLocked = i < lockedButtons.size() && lockedButtons[i];
        if (engine::SceneObject* icon = button->Owner().FindChild("Icon")) {
            if (auto* image = icon->GetComponent<engine::Image>()) {
                image->color = isLocked ? engine::Color{kLockedTint, kLockedTint, kLockedTint, 1} : engine::Color{};
            }
        }
        if (engine::SceneObject* lock = button->Owner().FindChild("Lock")) lock->SetActive(isLocked);
        // The only listener: a locked button does nothing, not even the sound.
        button->onClick.SetListener([pager = engine::Handle<TabView>(this), i, isLocked] {
            if (isLocked) return;
            toolkit::PlayClick();
            if (pager) pager->Move(static_cast<int>(i));
        });
    }
}

void TabView::Refresh() {
    const int pages = PageCount();
    // Both helpers skip an index past the end, so the fixed page numbers also work with fewer
    // tabs.
    const auto setPageActive = [&](int i, bool active) {
        if (i < pages && tabs[static_cast<std::size_t>(i)]) tabs[static_cast<std::size_t>(i)]->SetActive(active);
    };
    const auto setPoint = [&](int i, float value) {
        if (i < static_cast<int>(points.size())) points[static_cast<std::size_t>(i)] = value;
    };
    std::vector<bool> lockedButtons(buttons.size(), false);
    switch (_lockMode) {
        // Rebuilds the even spacing, since modes 1 and 2 overwrite some of the points.
        case -1:
            for (int i = 0; i < pages; ++i) {
                setPageActive(i, true);
                setPoint(i, step * static_cast<float>(i));
            }
            break;
        case 1:
            for (int i = 0; i < pages; ++i) setPageActive(i, i == kHomePage);
            setPoint(kHomePage, 1);
            for (std::size_t i = 0; i < lockedButtons.size(); ++i) lockedButtons[i] = static_cast<int>(i) != kHomePage;
            break;
        case 2:
            for (int i = 0; i < pages; ++i) setPageActive(i, i == kCardsPage || i == kHomePage);
            // With just these two pages side by side, cards and home sit at the two ends of the
            // scroll range. The points of hidden pages keep their old values, but Allows refuses
            // those pages.
            setPoint(kCardsPage, 0);
            setPoint(kHomePage, 1);
            for (std::size_t i = 0; i < lockedButtons.size(); ++i) {
                lockedButtons[i] = static_cast<int>(i) != kCardsPage && static_cast<int>(i) != kHomePage;
            }
            // Hidden until the pager has landed on home, so it does not flash by.
            if (kCardsPage < pages && tabs[kCardsPage]) {
                auto* group = tabs[kCardsPage]->GetComponent<engine::CanvasGroup>();
                if (!group) group = &tabs[kCardsPage]->AddComponent<engine::CanvasGroup>();
                group->SetAlpha(0);
            }
            break;
        // An unknown mode unlocks the buttons and leaves pages, points and selection as they are.
        default:
            StyleLocks(lockedButtons);
            return;
    }
    StyleLocks(lockedButtons);
    // Has to follow the switch, because it places only the pages that are active by now.
    LayOutShownPages();
    if (!IsActiveAndEnabled()) return;
    StartRoutine(AfterOneFrame([pager = engine::Handle<TabView>(this)] {
        if (pager) pager->ShowPageTwoAtOnce();
    }));
}

void TabView::LayOutShownPages() {
    engine::SceneObject* content = scroll && scroll->content ? scroll->content.Get() : nullptr;
    if (!content) return;
    // Every page is one view wide.
    const float width = Transform().Size().x;
    float x = 0;
    for (const auto& handle : tabs) {
        engine::SceneObject* page = handle.Get();
        // Tests the page's own flag, so the layout also works while the pager itself is hidden. In
        // mode 2 with a view 1000 wide, the shown pages land at 0 and 1000 and the strip becomes
        // 2000 wide.
        if (!page || !page->ActiveSelf()) continue;
        engine::RectTransform& rect = page->Transform();
        rect.SetAnchoredPosition({x, rect.AnchoredPosition().y});
        x += width;
    }
    engine::RectTransform& strip = content->Transform();
    strip.SetSizeDelta({x, strip.SizeDelta().y});
}

// Goes round Move, so neither the lock nor the mode can refuse it. It runs after a return to mode
// −1 as well, which therefore also ends on the home page.
void TabView::ShowPageTwoAtOnce() {
    if (kHomePage >= static_cast<int>(points.size())) return;
    _selected = kHomePage;
    // Cleared first, or the next update would pull the position back towards the old target.
    lerp = false;
    SetPosition(points[kHomePage]);
    OnItemChanged(false);
    if (_lockMode == 2 && kCardsPage < PageCount() && tabs[kCardsPage]) {
        if (auto* group = tabs[kCardsPage]->GetComponent<engine::CanvasGroup>()) group->SetAlpha(1);
    }
}

void TabView::OnBeginDrag(const engine::PointerEvent&) { dragging = false; }

void TabView::OnDrag(const engine::PointerEvent&) {
    // The start is recorded at the first drag event, not at the begin event, which only clears the
    // flag. Position and time are therefore measured from the same moment.
    if (!dragging) {
        dragPos = Position();
        dragTime = engine::Time::UnscaledTime();
        dragging = true;
    }
    // Repeated on every event so that a glide does not pull against the finger.
    lerp = false;
}

void TabView::OnEndDrag(const engine::PointerEvent&) {
    if (!dragging) return;
    const float pos = Position();
    const bool quick = engine::Time::UnscaledTime() - dragTime < kFlickSeconds;
    // A flick from 0.5 to 0.54 within 0.3 s goes to the next page, though 0.5 may still be the
    // nearest point. A slower or shorter drag settles on the nearest page. The flick counts from
    // the selected page, not from where the drag began.
    if (quick && std::fabs(pos - dragPos) > kFlickDistance) {
        if (pos - dragPos > 0) {
            MoveNext();
        } else {
            MovePrev();
        }
    } else {
        Move(FindNearest(pos));
    }
    dragging = false;
}

// Covers the links and the opening page; the points, the step and the scroll view are worked out
// again in OnStart.
void TabView::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("tabs", tabs);
    fields.Field("buttons", buttons);
    fields.Field("fakes", fakes);
    fields.Field("slider", slider);
    fields.Field("defaultSet", defaultSet);
}
