/*
 * Checks a swipeable pager and a plain tab bar, both of which keep one selected page and tell
 * pages when they are chosen. The pager fixture builds pages, buttons and a scroll view by hand;
 * clicks or simulated drags then pick a page, and running frames plays the glide towards it.
 * Positions are normalized from 0 for the first page to 1 for the last. The bar fixture can hold
 * back the first frame, which is where either widget makes its default selection.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeToolkitHost.h"
#include "UiTestSupport.h"
#include "engine/Time.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ScrollRect.h"
#include "ui/AnimatedButton.h"
#include "ui/TabView.h"
#include "ui/ToolkitHost.h"
#include "ui/UITabBar.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A page that counts how often its tab became the selected one.
class CountingPage : public engine::Component, public IUITabBarPage {
public:
    void OnTabEnabled() override { ++enabled; }
    int enabled = 0;
};

// The helpers work on the pager built last, because MakePager overwrites scroll, pager and pages.
class TabViewTest : public ui::testing::PopupTest {
protected:
    // A full-screen pager of `count` pages of 720 × 1280 with a tab button per page.
    TabView& MakePager(int count, int defaultSet = 2) {
        engine::SceneObject& object = engine::SceneObject::Create("Tab");
        object.SetActive(false);
        object.Transform().SetSizeDelta({720, 1280});
        engine::SceneObject& content = engine::SceneObject::Create("Content", &object);
        content.Transform().SetAnchors({0, 0}, {0, 1});
        content.Transform().SetPivot({0, 0.5f});
        // The strip is as wide as all pages together, so with five pages the positions lie 1 / 4 =
        // 0.25 apart.
        content.Transform().SetSizeDelta({720.0f * static_cast<float>(count), 0});
        scroll = &object.AddComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        scroll->inertia = false;
        // Without limits or inertia the content stays where a test puts it, even past an end such
        // as 1.05, and any later movement is the pager's own.
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        pager = &object.AddComponent<TabView>();
        pages.clear();
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& page = engine::SceneObject::Create("Page" + std::to_string(i), &object);
            engine::SceneObject& inner = engine::SceneObject::Create("Inner", &page);
            // The component sits on a child of the page, so the pager has to look below the tab
            // object to find whom to tell.
            pages.push_back(&inner.AddComponent<CountingPage>());
            pager->tabs.emplace_back(&page);
            engine::SceneObject& button = engine::SceneObject::Create("Button" + std::to_string(i), &object);
            button.Transform().SetSizeDelta({232.5f, 120});
            button.AddComponent<engine::Image>();
            pager->buttons.emplace_back(&button.AddComponent<engine::Button>());
            engine::SceneObject::Create("Icon", &button).AddComponent<engine::Image>();
            // The pager shows this child on locked tabs. It is found by name, as is the icon, so
            // both names matter.
            engine::SceneObject::Create("Lock", &button).SetActive(false);
            pager->fakes.emplace_back(&engine::SceneObject::Create("Fake" + std::to_string(i), &object));
        }
        pager->slider = &engine::SceneObject::Create("Slider", &object);
        pager->defaultSet = defaultSet;
        // Connected before the object is switched on, so the selection made on the first frame is
        // counted too. The counter is not reset for a second pager.
        pager->onChanged.Connect([this] { ++changed; });
        object.SetActive(true);
        Frame();
        return *pager;
    }
    float Position() const { return scroll->NormalizedPosition().x; }
    void SetPosition(float x) { scroll->SetNormalizedPosition({x, 0}); }
    void Click(int i) { pager->buttons[static_cast<std::size_t>(i)]->onClick.Invoke(); }
    // A drag from `from` to `to` taking `seconds`.
    void Drag(float from, float to, float seconds) {
        // The events carry no movement; the position is set by hand at both ends. The time run in
        // between is what separates a flick from a slow drag.
        SetPosition(from);
        const engine::PointerEvent event;
        pager->OnBeginDrag(event);
        pager->OnDrag(event);
        Run(seconds);
        SetPosition(to);
        pager->OnDrag(event);
        // The release picks the page, so this call must come last, after the final position is
        // set.
        pager->OnEndDrag(event);
    }
    engine::Vec2 ButtonSize(int i) const { return pager->buttons[static_cast<std::size_t>(i)]->Transform().Size(); }

    engine::ScrollRect* scroll = nullptr;
    TabView* pager = nullptr;
    std::vector<CountingPage*> pages;
    int changed = 0;
};

TEST_F(TabViewTest, TheFirstFrameShowsTheDefaultPageWithoutTellingIt) {
    TabView& tab = MakePager(5, 3);
    EXPECT_EQ(tab.selected(), 3);
    EXPECT_FLOAT_EQ(Position(), 0.75f);
    EXPECT_EQ(changed, 1);
    // The default page is shown but not told, so a page cannot rely on being told to set itself up
    // at the start.
    EXPECT_EQ(pages[3]->enabled, 0);
    EXPECT_EQ(ButtonSize(3).x, 350);
    // The selected button grows to 350 and the others keep 232.5. The slider below counts in that
    // smaller width, 3 * 232.5 = 697.5.
    EXPECT_EQ(ButtonSize(0).x, 232.5f);
    EXPECT_FALSE(tab.buttons[3]->interactable);
    EXPECT_EQ(tab.slider->Transform().AnchoredPosition().x, 3 * 232.5f);
    EXPECT_EQ(tab.buttons[3]->Owner().FindChild("Icon")->Transform().LocalScale().x, 1.3f);
}

TEST_F(TabViewTest, AClickPlaysTheSoundGlidesToThePageAndTellsIt) {
    TabView& tab = MakePager(5);
    Click(4);
    EXPECT_THAT(host_.sounds, ElementsAre("click"));
    EXPECT_EQ(tab.selected(), 4);
    // The page is told at once, when the glide has only begun.
    EXPECT_EQ(pages[4]->enabled, 1);
    EXPECT_TRUE(tab.lerp);
    Run(2);
    EXPECT_NEAR(Position(), 1.0f, 1e-4f);
    EXPECT_FALSE(tab.lerp) << "the glide ends by itself";
    EXPECT_EQ(ButtonSize(4).x, 350);
}

TEST_F(TabViewTest, TheGlideEndsByItselfAtEitherEndAndBetween) {
    for (const int page : {0, 1, 4}) {
        TabView& tab = MakePager(5);
        Click(page);
        Run(3);
        // The glide approaches its target, so it needs a point at which it stops. The first, a
        // middle and the last page are tried.
        EXPECT_FALSE(tab.lerp) << "page " << page;
        EXPECT_NEAR(Position(), tab.points[static_cast<std::size_t>(page)], 1e-5f) << "page " << page;
    }
}

TEST_F(TabViewTest, SelectingTheSelectedPageGlidesBackRestylesAtOnceAndDoesNotTellIt) {
    TabView& tab = MakePager(5);
    // Off the page's place at 0.5 but still on page 2, so there is a way to glide back although
    // the selection does not change.
    SetPosition(0.6f);
    const int before = changed;
    tab.SetSelected(2);
    EXPECT_EQ(changed, before + 1);
    EXPECT_EQ(pages[2]->enabled, 0);
    EXPECT_EQ(ButtonSize(2).x, 350);
    Run(1);
    EXPECT_NEAR(Position(), 0.5f, 1e-4f);
}

TEST_F(TabViewTest, TheGlideRunsOnUnscaledTime) {
    TabView& tab = MakePager(5);
    // Stops scaled time, as a paused game would; the glide must still arrive.
    engine::Time::SetTimeScale(0);
    tab.Move(0);
    Run(2);
    // The scale is global, so it is put back here or later tests would run with time standing
    // still.
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(Position(), 0.0f, 1e-4f);
}

TEST_F(TabViewTest, AReleaseSnapsByFlickOrToTheNearestPage) {
    struct Case {
        const char* what;
        int start;
        float from, to, seconds;
        int selected;
    };
    // Pages lie 0.25 apart. A move of 0.05 within 0.1 seconds turns one page, while 0.02 is too
    // short and falls back to the nearest page. At either end a flick outwards stays on the page.
    // The slow drag to 0.7 is 0.05 from page 3 and 0.2 from page 2.
    const Case cases[] = {
        {"quick forward flick", 2, 0.5f, 0.55f, 0.1f, 3},
        {"quick backward flick", 2, 0.5f, 0.45f, 0.1f, 1},
        {"forward flick on the last page", 4, 1.0f, 1.05f, 0.1f, 4},
        {"backward flick on the first page", 0, 0.0f, -0.05f, 0.1f, 0},
        {"slow drag", 2, 0.5f, 0.7f, 0.5f, 3},
        {"short quick drag", 2, 0.5f, 0.52f, 0.1f, 2},
        {"a tie goes to the lower page", 2, 0.5f, 0.625f, 0.5f, 2},
    };
    for (const Case& c : cases) {
        // Each case gets a new pager, so its drag starts from a known page and no earlier glide is
        // still running.
        TabView& tab = MakePager(5, c.start);
        Drag(c.from, c.to, c.seconds);
        EXPECT_EQ(tab.selected(), c.selected) << c.what;
        EXPECT_FALSE(tab.dragging) << c.what;
        Run(1.5f);
        EXPECT_NEAR(Position(), tab.points[static_cast<std::size_t>(c.selected)], 1e-4f) << c.what;
        tab.Owner().Destroy();
    }
}

TEST_F(TabViewTest, ADragStopsAGlide) {
    TabView& tab = MakePager(5);
    tab.Move(0);
    // The glide would pull against the finger if it went on, so a drag has to end it.
    tab.OnBeginDrag({});
    tab.OnDrag({});
    EXPECT_FALSE(tab.lerp);
}

TEST_F(TabViewTest, LockedClicksOnlySoundAndTheScrollViewStopsFollowing) {
    TabView& tab = MakePager(5);
    tab.SetLocked(true);
    // The scroll view is switched off as well, since it would otherwise follow the finger without
    // asking the pager.
    EXPECT_FALSE(scroll->horizontal);
    Click(0);
    EXPECT_THAT(host_.sounds, ElementsAre("click"));
    EXPECT_EQ(tab.selected(), 2);
    // Unlocked, this quick move of 0.1 would be a flick to page 3.
    Drag(0.5f, 0.6f, 0.1f);
    EXPECT_EQ(tab.selected(), 2);
    tab.SetLocked(false);
    EXPECT_TRUE(scroll->horizontal);
}

TEST_F(TabViewTest, LockModeOneLeavesOnlyHomeAndLandsThereAFrameLater) {
    TabView& tab = MakePager(5, 4);
    // Mode 1 leaves page 2 alone open. The pages are laid out anew, and the move to home follows
    // on the next frame.
    tab.SetLockMode(1);
    EXPECT_EQ(tab.selected(), 4) << "the landing waits a frame";
    Frame();
    EXPECT_EQ(tab.selected(), 2);
    EXPECT_EQ(tab.tabs[2]->Transform().AnchoredPosition().x, 0) << "home is the only page, in view";
    // One page of 720 instead of five, so there is nowhere to swipe to.
    EXPECT_EQ(scroll->content->Transform().SizeDelta().x, 720) << "the strip holds it alone";
    for (int i : {0, 1, 3, 4}) {
        EXPECT_FALSE(tab.tabs[static_cast<std::size_t>(i)]->ActiveSelf()) << i;
        EXPECT_TRUE(tab.buttons[static_cast<std::size_t>(i)]->Owner().FindChild("Lock")->ActiveSelf()) << i;
    }
    EXPECT_FALSE(tab.buttons[2]->Owner().FindChild("Lock")->ActiveSelf());
    // Unlike SetLocked, which still lets the click sound, a tab closed by the lock mode stays
    // silent.
    Click(3);
    EXPECT_THAT(host_.sounds, IsEmpty()) << "a locked button makes no sound";
    // A direct call is turned away too, so the lock does not depend on the buttons.
    tab.SetSelected(0);
    EXPECT_EQ(tab.selected(), 2);
    EXPECT_EQ(pages[2]->enabled, 0) << "landing tells no page";
}

TEST_F(TabViewTest, LockModeTwoOpensCardsAndHomeWithCardsHiddenUntilTheLanding) {
    TabView& tab = MakePager(5, 0);
    tab.SetLockMode(2);
    // The cards page is transparent until the landing, so it cannot be seen while the strip is
    // rearranged around the old position.
    EXPECT_EQ(tab.tabs[1]->GetComponent<engine::CanvasGroup>()->Alpha(), 0);
    Frame();
    EXPECT_EQ(tab.selected(), 2);
    EXPECT_EQ(tab.tabs[1]->GetComponent<engine::CanvasGroup>()->Alpha(), 1);
    // Two open pages make the step 1, so page 1 sits at 0 and page 2 at 1. The points are still
    // indexed by the original page number.
    EXPECT_EQ(tab.points[1], 0);
    EXPECT_EQ(tab.points[2], 1);
    Click(1);
    EXPECT_EQ(tab.selected(), 1);
    // Page 4 is closed in this mode, so page 1 stays selected.
    Click(4);
    EXPECT_EQ(tab.selected(), 1);
}

TEST_F(TabViewTest, ReturningToNoLockReopensEveryPageAndSettingTheSameModeDoesNothing) {
    TabView& tab = MakePager(5, 0);
    tab.SetLockMode(1);
    Frame();
    tab.SetLockMode(1);
    tab.Move(2);
    // Taken after the Move, which may count as a change itself, so that the repeated mode alone is
    // measured.
    const int before = changed;
    tab.SetLockMode(1);
    Frame();
    EXPECT_EQ(changed, before);
    // -1 means no lock. Home stays selected, the five pages come back and the last point returns
    // to 1.
    tab.SetLockMode(-1);
    Frame();
    EXPECT_EQ(tab.selected(), 2);
    for (const auto& page : tab.tabs) EXPECT_TRUE(page->ActiveSelf());
    EXPECT_FLOAT_EQ(tab.points[4], 1.0f);
    Click(0);
    EXPECT_EQ(tab.selected(), 0);
}

TEST_F(TabViewTest, PagesOutsideThePagerAreIgnoredAndOnePageNeedsNoDivision) {
    TabView& tab = MakePager(5);
    // 7 and -1 lie outside the five pages; neither may change the selection nor start a glide.
    tab.Move(7);
    tab.Move(-1);
    EXPECT_EQ(tab.selected(), 2);
    EXPECT_FALSE(tab.lerp);

    TabView& single = MakePager(1, 0);
    // Dividing by the page count less one would divide by zero here, and the position would stop
    // being a number. The step is 0 instead.
    EXPECT_EQ(single.step, 0);
    EXPECT_THAT(single.points, ElementsAre(0.0f));
    single.MoveNext();
    EXPECT_EQ(single.selected(), 0);
    EXPECT_FALSE(std::isnan(Position()));
}

// ---------------------------------------------------------------- tab bar

class TabBarTest : public ui::testing::PopupTest {
protected:
    UITabBar& MakeBar(int plain, int animated, int pageCount, bool startNow = true) {
        engine::SceneObject& object = engine::SceneObject::Create("Bar");
        // Inactive until the lists are filled. With startNow false it stays so, and a test can act
        // before the first frame.
        object.SetActive(false);
        auto& bar = object.AddComponent<UITabBar>();
        for (int i = 0; i < plain; ++i) {
            engine::SceneObject& button = engine::SceneObject::Create("Button" + std::to_string(i), &object);
            button.AddComponent<engine::Image>();
            bar.buttons.emplace_back(&button.AddComponent<engine::Button>());
        }
        for (int i = 0; i < animated; ++i) {
            engine::SceneObject& button = engine::SceneObject::Create("Animated" + std::to_string(i), &object);
            button.AddComponent<engine::Image>();
            bar.animatedButtons.emplace_back(&button.AddComponent<AnimatedButton>());
        }
        for (int i = 0; i < pageCount; ++i) {
            engine::SceneObject& page = engine::SceneObject::Create("Page" + std::to_string(i), &object);
            // The list is not cleared, so after a second MakeBar the first bar's pages still come
            // first.
            pages.push_back(&page.AddComponent<CountingPage>());
            bar.pages.emplace_back(&page);
            bar.bottomLines.emplace_back(&engine::SceneObject::Create("Line", &object).AddComponent<engine::Image>());
            bar.badges.emplace_back(&engine::SceneObject::Create("Badge", &object));
        }
        bar.onChanged.Connect([this] { ++changed; });
        if (startNow) {
            object.SetActive(true);
            Frame();
        }
        return bar;
    }

    ui::testing::FakeToolkitHost toolkit;
    std::vector<CountingPage*> pages;
    int changed = 0;
};

TEST_F(TabBarTest, TheDefaultTabIsSelectedOnTheFirstFrameUnlessACallerChoseFirst) {
    UITabBar& bar = MakeBar(3, 0, 3);
    EXPECT_EQ(bar.selected(), 0);
    EXPECT_EQ(bar.selectedPage(), bar.pages[0].Get());
    // Here the default page is told on the first frame, unlike the pager's.
    EXPECT_EQ(pages[0]->enabled, 1);

    UITabBar& chosen = MakeBar(3, 0, 3, false);
    // Chosen before the first frame runs, which must then leave the choice alone and not go back
    // to tab 0.
    chosen.SetSelected(2);
    chosen.Owner().SetActive(true);
    Frame();
    EXPECT_EQ(chosen.selected(), 2);
}

TEST_F(TabBarTest, ExactlyTheSelectedPageAndMarkerShowAndItsButtonIsNotInteractable) {
    UITabBar& bar = MakeBar(3, 0, 3);
    bar.buttons[1]->onClick.Invoke();
    for (int i = 0; i < 3; ++i) {
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(bar.pages[at]->ActiveSelf(), i == 1) << i;
        EXPECT_EQ(bar.bottomLines[at]->Owner().ActiveSelf(), i == 1) << i;
        EXPECT_EQ(bar.buttons[at]->interactable, i != 1) << i;
    }
    // One change from the first frame and one from the click.
    EXPECT_EQ(changed, 2);
}

TEST_F(TabBarTest, ReselectingTellsThePageAgainAndABadIndexStillRestyles) {
    // Three buttons but two pages, so index 2 has a button and no page behind it.
    UITabBar& bar = MakeBar(3, 0, 2);
    bar.OnClick(0);
    // The first frame told the page once and choosing it again tells it a second time, so a page
    // can use this to refresh.
    EXPECT_EQ(pages[0]->enabled, 2);
    EXPECT_EQ(changed, 2);
    bar.OnClick(2);
    EXPECT_EQ(changed, 3);
    EXPECT_FALSE(bar.buttons[0]->interactable == false) << "every button is interactable again";
    // Index 2 still hides the old page and frees its button, and selectedPage answers null, which
    // callers have to expect.
    EXPECT_FALSE(bar.pages[0]->ActiveSelf());
    EXPECT_EQ(bar.selectedPage(), nullptr);
}

TEST_F(TabBarTest, DuringTheLobbyTutorialOnlyTheFirstPlainTabAndAnimatedTabsRespond) {
    // Has to be set before MakeBar, because the bar asks once, on the first frame, and keeps the
    // answer.
    toolkit.tutorial = true;
    UITabBar& bar = MakeBar(3, 2, 3);
    bar.buttons[2]->onClick.Invoke();
    EXPECT_EQ(bar.selected(), 0);
    // The blocked button is also no pointer target, so a touch on it does not reach it; the Invoke
    // above shows that the handler refuses as well.
    EXPECT_FALSE(bar.buttons[2]->Owner().GetComponent<engine::Image>()->raycastTarget);
    EXPECT_TRUE(bar.buttons[0]->Owner().GetComponent<engine::Image>()->raycastTarget);
    // Animated buttons count their own indices from 0 and share the pages with the plain ones, so
    // animated button 1 selects page 1.
    bar.animatedButtons[1]->onClick().Invoke();
    EXPECT_EQ(bar.selected(), 1);
    toolkit.tutorial = false;
    bar.buttons[2]->onClick.Invoke();
    EXPECT_EQ(bar.selected(), 1) << "decided once, on the first frame";
}

TEST_F(TabBarTest, AnimatedTabsDimTheSelectedOne) {
    UITabBar& bar = MakeBar(0, 2, 2);
    // Being not interactable is what marks the selected tab, as with the plain buttons.
    EXPECT_FALSE(bar.animatedButtons[0]->interactable());
    EXPECT_TRUE(bar.animatedButtons[1]->interactable());
}

TEST_F(TabBarTest, BadgesAndAMissingOnChangedTouchNothingElse) {
    UITabBar& bar = MakeBar(2, 0, 2);
    bar.BadgeActive(1, false);
    // There are two badges, so index 9 is ignored and the badges that exist keep their state.
    bar.BadgeActive(9, true);
    EXPECT_FALSE(bar.badges[1]->ActiveSelf());
    EXPECT_TRUE(bar.badges[0]->ActiveSelf());
    EXPECT_EQ(bar.selected(), 0);
    // With no listener left the selection must still go through.
    bar.onChanged.DisconnectAll();
    bar.OnClick(1);
    EXPECT_EQ(bar.selected(), 1);
}

}  // namespace
