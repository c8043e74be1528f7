/*
 * Checks the smaller UI parts one by one: count-down texts, reward track, object pool, outline,
 * sprite mirror, tutorial cursor, orientation and safe-area layout, and the item panel's drag
 * callbacks. Most tests build their scene objects in code, set the component's public fields, then
 * step frames or call its refresh method and read the result back from labels, transforms or
 * callbacks. The wall clock, the text metrics and the dragged item are static state, which a
 * fixture or the test itself puts back. Many tests run a table of cases, and the message attached
 * to an expectation names the case that failed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeToolkitHost.h"
#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TextEffect.h"
#include "engine/widgets/TextLayout.h"
#include "ui/Panel_Items.h"
#include "ui/RichText.h"
#include "ui/SmallWidgets.h"
#include "ui/SuperLayoutElement.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIAdvancedTableView.h"
#include "ui/UICursor.h"

namespace {

using ::testing::ElementsAre;

// A fixed present, so that targets written as offsets from it do not depend on the machine's
// clock.
constexpr double kNow = 1'700'000'000.0;

// Replaces the wall clock for the length of a test. Time in `now` moves only when a test assigns
// it, independently of the frames stepped by Frame and Run.
class WidgetsTest : public ui::testing::PopupTest {
protected:
    // SetWallClock hands back the source it replaces, which the destructor needs. The lambda reads
    // `now` through this fixture at each call, so it must be uninstalled before the fixture is
    // gone. `now` is declared before previousClock_ and therefore already holds kNow when the
    // clock is installed.
    WidgetsTest() : previousClock_(engine::Time::SetWallClock([this] { return now; })) {}
    ~WidgetsTest() override {
        engine::Time::SetWallClock(previousClock_);
        engine::Screen::SetSafeAreaInsets({});
    }

    TextTimeLeft& MakeTimer() {
        engine::SceneObject& object = engine::SceneObject::Create("Timer");
        auto& timer = object.AddComponent<TextTimeLeft>();
        // No template connects the parts here, so the timer is given its label by hand.
        timer.text = &object.AddComponent<engine::Label>();
        return timer;
    }

    double now = kNow;

private:
    engine::Time::Source previousClock_;
};

// ---------------------------------------------------------------- count-down

TEST_F(WidgetsTest, CountDownTextsAtTheBoundaries) {
    // The format key has three states: a key wraps the time in that text, an empty string shows
    // the bare time, and an absent key leaves the label empty.
    struct Case {
        const char* what;
        double left;
        TextTimeLeft::Type type;
        bool isEndText;
        const char* formatKey;  // null: absent
        const char* text;
    };
    // The style changes at exactly 86400 s, from hh:mm:ss to days with hh:mm. Half a second past
    // the target still cuts to zero, while -1 counts as expired and shows the end text only if
    // isEndText is set. 3725 s is 3600 + 2 * 60 + 5, hence 1h 2m 5s. Eighty years are 2522880000
    // s, more than a 32-bit int holds; the expected text is that of 2147483647 s, which is 24855
    // days and 11647 s, or 03:14.
    const Case cases[] = {
        {"a minute and a half", 90, TextTimeLeft::Type::FORMAT_KEY, false, "TimeLeft_F", "00:01:30 left"},
        {"one second", 1, TextTimeLeft::Type::FORMAT_KEY, false, "", "00:00:01"},
        {"just under a day", 86399, TextTimeLeft::Type::FORMAT_KEY, false, "", "23:59:59"},
        {"a day", 86400, TextTimeLeft::Type::FORMAT_KEY, false, "", "1d 00:00"},
        {"two days and three hours", 2 * 86400 + 3 * 3600, TextTimeLeft::Type::FORMAT_KEY, false, "", "2d 03:00"},
        {"half a second past still reads zero", -0.5, TextTimeLeft::Type::FORMAT_KEY, true, "", "00:00:00"},
        {"expired without an end text", -1, TextTimeLeft::Type::FORMAT_KEY, false, "TimeLeft_F", ""},
        {"expired with an end text", -1, TextTimeLeft::Type::FORMAT_KEY, true, "TimeLeft_F", "Ended"},
        {"an absent format key", 90, TextTimeLeft::Type::FORMAT_KEY, false, nullptr, ""},
        {"units without a format key", 3725, TextTimeLeft::Type::HHMMSS, false, "", "1h 2m 5s"},
        {"decades ahead is no end", 80.0 * 365 * 86400, TextTimeLeft::Type::FORMAT_KEY, true, "", "24855d 03:14"},
    };
    for (const Case& c : cases) {
        // A new timer and label for each case, so an expected empty text cannot be confused with
        // one left by the case before.
        TextTimeLeft& timer = MakeTimer();
        timer.type = c.type;
        timer.isEndText = c.isEndText;
        timer.formatKey = c.formatKey ? std::optional<std::string>(c.formatKey) : std::nullopt;
        timer.SetTargetTimeAt(kNow + c.left);
        Frame();
        EXPECT_EQ(timer.text->text, c.text) << c.what;
    }
}

TEST_F(WidgetsTest, CountDownColoursTheTimeOnlyInsideAFormatText) {
    TextTimeLeft& timer = MakeTimer();
    timer.type = TextTimeLeft::Type::HHMMSS;
    // Limits the text to one unit: 3725 s would otherwise read 1h 2m 5s.
    timer.count = 1;
    timer.isTimeTextColor = true;
    timer.timeTextColor = {1, 0, 0, 1};
    timer.SetTargetTimeAt(kNow + 3725);
    Frame();
    EXPECT_EQ(timer.text->text, "<color=#FF0000FF>1h</color> left");
    // The label's raw text keeps the colour tags; ShownText is what remains without them.
    EXPECT_EQ(timer.text->ShownText(), "1h left");
    timer.formatKey = "";
    // The clock stands still, so the seconds left are the same as before; the redraw is requested
    // because only the format has changed. Without a format text around it the time gets no colour
    // tags.
    timer.Invalidate();
    Frame();
    EXPECT_EQ(timer.text->text, "1h");
}

TEST_F(WidgetsTest, CountDownWritesItsLabelOnlyWhenTheTextChanges) {
    TextTimeLeft& timer = MakeTimer();
    timer.formatKey = "";
    timer.SetTargetTimeAt(kNow + 10);
    Frame();
    EXPECT_EQ(timer.time, 10);
    timer.text->text = "changed elsewhere";
    // `now` has not moved, so the rewrite comes from the label holding a different text, not from
    // a new second.
    Frame();
    EXPECT_EQ(timer.text->text, "00:00:10") << "a label changed by someone else is drawn again";
    now += 1;
    Frame();
    EXPECT_EQ(timer.text->text, "00:00:09");
    EXPECT_EQ(timer.time, 9);
}

// ---------------------------------------------------------------- small widgets

TEST_F(WidgetsTest, RewardSliderKeepsTheWaveFiveStepsFromTheLeftUntilTheEnd) {
    struct Case {
        int maxValue, value, start;
    };
    // The window is 20 steps wide and starts 5 before the value, held between 0 and maxValue - 20.
    // So 12 starts at 7, 3 would start at -2 and is raised to 0, and 40 would start at 35 but is
    // held at 50 - 20 = 30. A track of 10 steps is shorter than the window and starts at 0.
    for (const Case c : {Case{50, 3, 0}, Case{50, 40, 30}, Case{50, 12, 7}, Case{10, 8, 0}}) {
        EXPECT_EQ(RewardSlider::WindowStart(c.maxValue, c.value), c.start) << c.maxValue << " " << c.value;
    }
}

TEST_F(WidgetsTest, RewardSliderMarksGoalsInTheWindowAndGreysTheOnesAhead) {
    engine::SceneObject& object = engine::SceneObject::Create("Track");
    // Kept inactive while it is put together, so that the track first becomes active with its
    // slider, steps and marker cells in place.
    object.SetActive(false);
    // 1000 units for a window of 20 steps make the 50 units per step used in the positions below.
    object.Transform().SetSizeDelta({1000, 40});
    auto& slider = object.AddComponent<engine::Slider>();
    auto& track = object.AddComponent<RewardSlider>();
    track.steps = {1, 5, 10, 20, 30};
    // Four markers for five goals: with the window starting at 2, goal 1 needs none and the other
    // four fill the cells in order.
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& marker = engine::SceneObject::Create("Marker", &object);
        engine::SceneObject::Create("bg_goal", &marker).AddComponent<engine::Image>();
        engine::SceneObject::Create("Text", &marker).AddComponent<engine::Label>();
        track.cells.emplace_back(&marker);
    }
    object.SetActive(true);
    track.SetMaxValue(50);
    track.SetValue(7);  // window 2 .. 22, 50 units per step
    Run(0.4f);
    // The slider counts from the start of the window, so value 7 shows as 7 - 2 = 5 out of 20. The
    // run before it gives the slider time to get there.
    EXPECT_FLOAT_EQ(slider.Value(), 5);
    EXPECT_EQ(slider.MaxValue(), 20);
    const auto text = [&](int i) { return track.cells[static_cast<std::size_t>(i)]->Search("Text")->GetComponent<engine::Label>()->text; };
    const auto grey = [&](int i) {
        return track.cells[static_cast<std::size_t>(i)]->Search("bg_goal")->GetComponent<engine::Image>()->material.greyscale;
    };
    // Step 1 is before the window; step 5 sits 150 from the left; 30 is past the right edge, clamped.
    EXPECT_EQ(text(0), "5");
    // Goal 5 is already reached at value 7 and keeps its colours; goal 10 is still ahead and turns
    // grey.
    EXPECT_FALSE(grey(0));
    EXPECT_EQ(text(1), "10");
    EXPECT_TRUE(grey(1));
    // Goal 30 would lie (30 - 2) * 50 = 1400 from the left, beyond the track, and is held one step
    // short of the right edge: 1000 - 50.
    EXPECT_EQ(track.cells[3]->Transform().AnchoredPosition().x, 950);
    EXPECT_EQ(text(3), "30");
    track.SetValue(3);  // window 0 .. 20: step 1 lies 50 from the left and gets a marker
    // Read without stepping a frame, so SetValue has to reassign the markers at once.
    EXPECT_EQ(text(0), "1");
}

TEST_F(WidgetsTest, SeasonFlagShowsTwoUnitsUnderADayAndOneFromADayOn) {
    // 25 hours are a day and an hour, but from a day on only the largest unit is shown.
    EXPECT_EQ(SeasonFlag::TimerText(25 * 3600), "1d");
    EXPECT_EQ(SeasonFlag::TimerText(23 * 3600 + 60), "23h 1m");
    EXPECT_EQ(SeasonFlag::TimerText(-1), "") << "a season without an end has a target long past";
}

TEST_F(WidgetsTest, SimplePoolHandsOutUsedObjectsAgainBeforeCloning) {
    engine::SceneObject& list = engine::SceneObject::Create("List");
    engine::SceneObject& prefab = engine::SceneObject::Create("Cell", &list);
    // The pool switches the prefab off and puts its clones under the prefab's parent, so the
    // prefab must already hang in the list.
    SimplePool pool(prefab);
    EXPECT_FALSE(prefab.ActiveSelf());
    engine::SceneObject& first = pool.PopCell();
    pool.PopCell();
    pool.PopCell();
    EXPECT_EQ(pool.useds(), 3);
    EXPECT_EQ(first.Parent(), &list);
    // Takes back all cells without destroying them. They are switched off and handed out again in
    // their former order, beginning with the first.
    pool.Init();
    EXPECT_EQ(pool.useds(), 0);
    EXPECT_FALSE(first.ActiveSelf());
    EXPECT_EQ(&pool.PopCell(), &first);
    pool.PopCell();
    pool.PopCell();
    // Three more cells were taken after Init and the count is still three, so each of them was a
    // reused one.
    EXPECT_EQ(pool.clones(), 3);
    EXPECT_EQ(list.Children().back(), &pool.PopCell()) << "a new clone goes last";
}

TEST_F(WidgetsTest, SmallLookupsKeepTheirBounds) {
    StyleManager styles;
    styles.Skins = {"first", "second"};
    // An index below zero is raised to the first skin, whereas one past the end gives null.
    EXPECT_EQ(*styles.GetSkin(-3), "first");
    EXPECT_EQ(*styles.GetSkin(1), "second");
    EXPECT_EQ(styles.GetSkin(2), nullptr);
    TouchUtility::HandleTouchBegin(4);
    // Begun twice but ended once below: touches are remembered by id and not counted, so a single
    // end is enough.
    TouchUtility::HandleTouchBegin(4);
    EXPECT_TRUE(TouchUtility::IsTouching(4));
    TouchUtility::HandleTouchEnd(4);
    EXPECT_FALSE(TouchUtility::IsTouching(4));
    // The shadow offset comes first, followed by the eight neighbours at a distance of 2, column
    // by column for the left, the middle and the right. The next test relies on the shadow being
    // at the front.
    EXPECT_THAT(CommonOutline::CopyOffsets(),
                ElementsAre(engine::Vec2{0, -5}, engine::Vec2{-2, 2}, engine::Vec2{-2, 0}, engine::Vec2{-2, -2},
                            engine::Vec2{0, 2}, engine::Vec2{0, -2}, engine::Vec2{2, 2}, engine::Vec2{2, 0},
                            engine::Vec2{2, -2}));
}

TEST_F(WidgetsTest, ACommonOutlineDrawsTheShadowThenAllEightOutlineOffsets) {
    engine::SceneObject& object = engine::SceneObject::Create("Title");
    object.AddComponent<engine::Label>();
    object.AddComponent<CommonOutline>();
    const std::vector<engine::Shadow*> effects = object.GetComponents<engine::Shadow>();
    // One shadow and three outlines. An assertion that stops the test, because the effects are
    // indexed below.
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(dynamic_cast<engine::Outline*>(effects[0]), nullptr) << "the shadow comes first";
    EXPECT_EQ(effects[0]->effectDistance, (engine::Vec2{0, -5}));
    std::vector<engine::Vec2> drawn;
    for (std::size_t i = 1; i < effects.size(); ++i) {
        const engine::Vec2 d = effects[i]->effectDistance;
        // An outline draws its distance mirrored on both axes. A diagonal distance gives four
        // different copies, but one along an axis gives only two, since -0 equals 0; the search
        // drops the repeats. Three outlines thus cover 4 + 2 + 2 = 8 offsets.
        for (const engine::Vec2 copy : {d, engine::Vec2{-d.x, d.y}, engine::Vec2{d.x, -d.y}, engine::Vec2{-d.x, -d.y}}) {
            if (std::find(drawn.begin(), drawn.end(), copy) == drawn.end()) drawn.push_back(copy);
        }
        EXPECT_EQ(effects[i]->effectColor, (engine::Color{0, 0, 0, 1}));
    }
    const std::vector<engine::Vec2> expected = CommonOutline::CopyOffsets();
    // Skips the leading shadow offset. The order in which the outlines draw does not matter here.
    EXPECT_THAT(drawn, ::testing::UnorderedElementsAreArray(expected.begin() + 1, expected.end()));
}

TEST_F(WidgetsTest, ASpriteRendererShownAsAnImageFollowsItsSpriteColourAndPlacement) {
    engine::SceneObject& unit = engine::SceneObject::Create("Unit");
    // The parent needs a renderer of its own, as it is the parent renderer's scale that enters the
    // result: 1.5 * 2 = 3 across and 1 * 2 = 2 up.
    unit.AddComponent<engine::SpriteRenderer>();
    unit.Transform().SetLocalScale({2, 2, 1});
    engine::SceneObject& body = engine::SceneObject::Create("Body", &unit);
    auto& renderer = body.AddComponent<engine::SpriteRenderer>();
    renderer.sprite = engine::Sprite("hero");
    // 200 x 100 pixels at 100 pixels a unit give the expected size of 2 x 1.
    renderer.sprite.rect = {{0, 0}, {200, 100}};
    renderer.color = {1, 0, 0, 1};
    body.Transform().SetLocalScale({1.5f, 1, 1});
    body.Transform().SetPosition({40, 50, 0});
    // A root of its own, so it inherits no position or scale from the unit; whatever it shows was
    // copied by the mirror.
    engine::SceneObject& shown = engine::SceneObject::Create("Shown");
    auto& mirror = shown.AddComponent<UISpriteRenderer>();
    mirror.spriteRenderer = &renderer;
    mirror.image = &shown.AddComponent<engine::Image>();
    // Init switches the original renderer off at once, but the image stays off until the next
    // frame has copied a sprite into it.
    mirror.Init();
    EXPECT_FALSE(renderer.Enabled());
    EXPECT_FALSE(mirror.image->Enabled()) << "no sprite taken yet";
    Frame();
    EXPECT_EQ(mirror.image->sprite.name, "hero");
    EXPECT_TRUE(mirror.image->Enabled());
    EXPECT_EQ(shown.Transform().SizeDelta(), (engine::Vec2{2, 1})) << "bounds in world units at 100 pixels a unit";
    EXPECT_EQ(mirror.image->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(shown.Transform().Position(), (engine::Vec3{40, 50, 0}));
    EXPECT_EQ(shown.Transform().LocalScale(), (engine::Vec3{3, 2, 1})) << "times the parent renderer's scale";
}

TEST_F(WidgetsTest, ATranslatorLocalisesItsOwnTextAndItsButtonsText) {
    engine::SceneObject& object = engine::SceneObject::Create("Button");
    object.AddComponent<engine::Button>();
    // The button's object has no label of its own, so the translation has to reach the child's.
    auto& child = engine::SceneObject::Create("Text", &object).AddComponent<engine::Label>();
    object.AddComponent<UITranslator>().key = "Title_Key";
    Frame();
    EXPECT_EQ(child.text, "Translated");
}

TEST_F(WidgetsTest, EscapedPlayerTextNeitherRecoloursNorBreaksTheRow) {
    engine::Label label;
    label.color = {1, 1, 1, 1};
    // Only the name is escaped; the row's own tags stay live. If the name's tags were live too,
    // its closing tag would end the green run early and split the row differently.
    label.text = "<color=#00FF00FF>" + RichText::Escape("<color=#FF0000FF>Bob</color>") + "</color> says hi";
    const std::vector<engine::Label::Run> runs = label.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].color, (engine::Color{0, 1, 0, 1})) << "the name stays in the row's own colour";
    EXPECT_EQ(runs[1].text, " says hi");
    EXPECT_EQ(runs[1].color, (engine::Color{1, 1, 1, 1})) << "a closing tag in the name does not close the row's";
}

TEST_F(WidgetsTest, AChatRowIsMeasuredWithTheCurrentTextMetrics) {
    engine::FixedTextMetrics metrics;
    // Installs a pointer to a local object, so it must be taken out again before the test returns.
    // That is done before the expectations.
    engine::TextMetrics::Install(&metrics);
    engine::Label label;
    label.fontSize = 20;
    const int oneLine = UIAdvancedTableView::MeasuredHeight(label, "hi", 600, 10);
    // 200 letters do not fit into a width of 600 on one line, so the height has to grow.
    const int manyLines = UIAdvancedTableView::MeasuredHeight(label, std::string(200, 'w'), 600, 10);
    engine::TextMetrics::Install(nullptr);
    EXPECT_EQ(oneLine, 30);
    EXPECT_GT(manyLines, oneLine);
}

// ---------------------------------------------------------------- cursor

class CursorTest : public ui::testing::PopupTest {
protected:
    // Builds the cursor that the tests call Show on. It stays inactive and is only the pattern,
    // while the cursors that appear are separate objects named UICursor. The target is a member
    // with an initializer, so it already exists when this body places it.
    CursorTest() {
        engine::SceneObject& object = engine::SceneObject::Create("Cursor");
        object.SetActive(false);
        cursor = &object.AddComponent<UICursor>();
        cursor->image = &engine::SceneObject::Create("Hand", &object).AddComponent<engine::Image>();
        cursor->rippleEffect = &engine::SceneObject::Create("Ripple", &object).AddComponent<engine::ParticleSystem>();
        target.Transform().SetPosition({120, 300, 0});
    }
    int CursorsUnder(engine::SceneObject& object) {
        int found = 0;
        // Adds one for each match, inactive cursors included. The name leaves out the pattern,
        // whose object is called Cursor.
        for (UICursor* c : object.GetComponentsInChildren<UICursor>(true)) found += c->Owner().Name() == "UICursor";
        return found;
    }

    ui::testing::FakeToolkitHost toolkit;
    UICursor* cursor = nullptr;
    engine::SceneObject& target = engine::SceneObject::Create("Target");
};

TEST_F(CursorTest, ShowPlacesOneCursorOnTheTargetAndFadesItIn) {
    UICursor& shown = cursor->Show(target, nullptr, false);
    EXPECT_EQ(shown.Owner().Parent(), &target);
    EXPECT_EQ(shown.Transform().Position(), (engine::Vec3{120, 300, 0}));
    // Starts transparent, and 0.2 s are enough for the full fade-in.
    EXPECT_EQ(shown.image->color.a, 0);
    Run(0.2f);
    EXPECT_EQ(shown.image->color.a, 1);
    // A second Show on the same target returns the cursor already there and applies the new flip
    // to it, rather than stacking another on top.
    UICursor& again = cursor->Show(target, nullptr, true);
    EXPECT_EQ(&again, &shown);
    EXPECT_EQ(CursorsUnder(target), 1);
    EXPECT_EQ(again.Transform().LocalScale(), (engine::Vec3{-1, 1, 1})) << "flipped horizontally only";
}

// A tab button of the lobby hangs from its left edge at the foot of the
// screen: the hand still points at its middle and lies wholly on the screen.
TEST_F(CursorTest, ItPointsAtTheMiddleOfItsTargetWithTheHandOnTheScreen) {
    engine::RectTransform& hand = cursor->image->Transform();
    // With its pivot in the middle, the hand reaches from -18 to 78 across and from -110 to 10 up,
    // measured from the point it shows. Those are the margins that decide the flips below.
    hand.SetAnchoredPosition({30, -50});
    hand.SetSizeDelta({96, 120});
    struct Case {
        const char* name;
        engine::Vec2 pivot;
        engine::Vec2 position;
        engine::Vec2 size;
        engine::Vec2 middle;
        engine::Vec3 scale;
    };
    // The middle follows from pivot and size: the tab at the foot has its left edge at 232 and is
    // 232 wide, so 232 + 116 = 348. From y 55 the hand would reach down to -55, so it is flipped
    // upwards. In the corner it would also reach 670 + 78 = 748, past 720, and is flipped on both
    // axes. At the top edge 1270 + 10 = 1280 just fits, and nothing is flipped.
    const Case cases[] = {
        {"middle of the screen", {0, 0.5f}, {300, 600}, {200, 100}, {400, 600}, {1, 1, 1}},
        {"tab at the foot", {0, 0.5f}, {232, 55}, {232, 110}, {348, 55}, {1, -1, 1}},
        {"right-hand corner", {1, 0}, {720, 0}, {100, 80}, {670, 40}, {-1, -1, 1}},
        {"top edge", {0.5f, 1}, {360, 1280}, {100, 20}, {360, 1270}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& tab = engine::SceneObject::Create("Tab");
        tab.Transform().SetPivot(c.pivot);
        tab.Transform().SetSizeDelta(c.size);
        tab.Transform().SetPosition({c.position.x, c.position.y, 0});
        UICursor& shown = cursor->Show(tab, nullptr, false);
        EXPECT_EQ(shown.Transform().Position(), (engine::Vec3{c.middle.x, c.middle.y, 0}));
        EXPECT_EQ(shown.Transform().LocalScale(), c.scale);
        for (const engine::Vec2 corner : shown.image->Transform().WorldCorners()) {
            EXPECT_GE(corner.x, 0);
            EXPECT_LE(corner.x, 720);
            EXPECT_GE(corner.y, 0);
            EXPECT_LE(corner.y, 1280);
        }
        // The cursor was shown without a separate parent and hangs from the tab, so both leave
        // before the next case.
        tab.Destroy();
    }
}

TEST_F(CursorTest, AParentHoldsTheCursorInsteadOfTheTarget) {
    engine::SceneObject& layer = engine::SceneObject::Create("Layer");
    UICursor& shown = cursor->Show(target, &layer, false);
    EXPECT_EQ(shown.Owner().Parent(), &layer);
    // The position is the target's in world space, whichever object holds the cursor.
    EXPECT_EQ(shown.Transform().Position(), (engine::Vec3{120, 300, 0}));
    EXPECT_EQ(CursorsUnder(target), 0);
}

TEST_F(CursorTest, HideFadesOutAndDestroysButATargetWithoutACursorIsLeftAlone) {
    // There is no cursor on the target yet, and the call has to pass without effect.
    UICursor::Hide(target);
    cursor->Show(target, nullptr, false);
    Run(0.2f);
    UICursor::Hide(target);
    // Hide only starts the fade, so the cursor is still there in the same frame and gone 0.2 s
    // later.
    EXPECT_EQ(CursorsUnder(target), 1);
    Run(0.2f);
    EXPECT_EQ(CursorsUnder(target), 0);
}

TEST_F(CursorTest, TheRippleRetiresTheCursorOnceTheTutorialIsOver) {
    toolkit.hasTutorial = true;
    UICursor& shown = cursor->Show(target, nullptr, false);
    // While the tutorial runs, the ripple plays and the cursor stays. Once it is over and
    // coopTaken is set, the same call starts the removal instead.
    toolkit.tutorial = true;
    shown.PlayRippleEffect();
    EXPECT_TRUE(shown.rippleEffect->IsPlaying());
    toolkit.tutorial = false;
    toolkit.coopTaken = true;
    shown.PlayRippleEffect();
    Run(0.2f);
    // Counted from the target, because `shown` refers to a destroyed cursor by now.
    EXPECT_EQ(CursorsUnder(target), 0);
}

// ---------------------------------------------------------------- orientation and safe area

class LayoutTest : public ui::testing::PopupTest {
protected:
    SuperLayoutElement& MakeElement() {
        engine::SceneObject& object = engine::SceneObject::Create("Element");
        return object.AddComponent<SuperLayoutElement>();
    }
    // Only x differs between placements, so reading x back tells which one was applied. The active
    // flag must be set, or Refresh treats the placement as missing.
    static SuperLayoutControl Placement(float x) {
        SuperLayoutControl control;
        control.active = true;
        control.anchoredPosition = {x, 0};
        control.sizeDelta = {10, 10};
        return control;
    }
};

TEST_F(LayoutTest, TheNarrowRatioPicksTheVariant) {
    struct Case {
        engine::Vec2 screen;
        float x;
    };
    // Width over height is 1.78, 1.33 and 0.56. The widest screen takes the plain landscape
    // placement, while the other two take the second placement of their orientation.
    for (const Case c : {Case{{1920, 1080}, 1}, Case{{1024, 768}, 2}, Case{{720, 1280}, 20}}) {
        engine_.SetScreenSize(c.screen);
        SuperLayoutElement& element = MakeElement();
        element.supportNarrowRatio = true;
        element.landscapeData = Placement(1);
        element.landscapeData2 = Placement(2);
        element.portraitData = Placement(10);
        element.portraitData2 = Placement(20);
        element.Refresh();
        EXPECT_EQ(element.Transform().AnchoredPosition().x, c.x) << c.screen.x;
    }
}

TEST_F(LayoutTest, AMissingPlacementKeepsTheRectangleButVisibilityStillApplies) {
    engine_.SetScreenSize({1920, 1080});
    SuperLayoutElement& element = MakeElement();
    element.Transform().SetAnchoredPosition({7, 7});
    element.landscapeData = Placement(1);
    // An inactive placement counts as missing, so x stays at 7; showInLandscape is applied all the
    // same and hides the element.
    element.landscapeData->active = false;
    element.showInLandscape = false;
    element.Refresh();
    EXPECT_EQ(element.Transform().AnchoredPosition().x, 7);
    EXPECT_FALSE(element.Owner().ActiveSelf());
    element.showInLandscape = true;
    // With this off, Refresh does not wake an element that is inactive, even though it may now be
    // shown in this orientation.
    element.isActiveRefresh = false;
    element.Refresh();
    EXPECT_FALSE(element.Owner().ActiveSelf()) << "an inactive element stays so";
}

namespace {
// A screen part of another kind than the layout element, counting its redraws.
class CountingPart : public engine::Component, public Refreshable {
public:
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};
}  // namespace

TEST_F(LayoutTest, RefreshChildrenReachesEveryScreenPartBelowInactiveOnesToo) {
    engine::SceneObject& root = engine::SceneObject::Create("Root");
    engine::SceneObject& hidden = engine::SceneObject::Create("Hidden", &root);
    hidden.SetActive(false);
    auto& part = engine::SceneObject::Create("Part", &hidden).AddComponent<CountingPart>();
    auto& element = engine::SceneObject::Create("Element", &hidden).AddComponent<SuperLayoutElement>();
    // The fixture's screen is upright, so a refresh switches this element off. ActiveSelf is the
    // object's own flag and is not affected by the hidden parent, which makes it evidence that the
    // refresh arrived.
    element.showInPortrait = false;
    auto& outside = engine::SceneObject::Create("Outside").AddComponent<CountingPart>();

    SuperLayoutElement::RefreshChildren(root);
    EXPECT_EQ(part.refreshes, 1);
    EXPECT_EQ(outside.refreshes, 0) << "only the subtree is refreshed";
    EXPECT_FALSE(element.Owner().ActiveSelf()) << "the layout element under an inactive parent was refreshed too";

    const std::vector<CountingPart*> all = SuperLayoutElement::FindObjectsOfTypeAll<CountingPart>();
    EXPECT_EQ(all, (std::vector<CountingPart*>{&part, &outside})) << "every root, inactive objects included, in scene order";
}

TEST_F(LayoutTest, UpdateForceTurnsTheReferenceResolutionWithTheScreen) {
    engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
    auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = {720, 1280};
    engine_.SetScreenSize({720, 1280});
    SuperLayoutElement::UpdateForceDo();
    EXPECT_EQ(scaler.referenceResolution, (engine::Vec2{720, 1280}));
    EXPECT_EQ(scaler.matchWidthOrHeight, 0);
    // Turning the screen swaps the reference resolution and moves the match from width (0) to
    // height (1), so the shorter side keeps deciding the scale.
    engine_.SetScreenSize({1280, 720});
    SuperLayoutElement& element = MakeElement();
    element.landscapeData = Placement(3);
    SuperLayoutElement::UpdateForceDo();
    EXPECT_EQ(scaler.referenceResolution, (engine::Vec2{1280, 720}));
    EXPECT_EQ(scaler.matchWidthOrHeight, 1);
    EXPECT_EQ(SuperLayoutElement::oldLandscape(), true);
    // UpdateForceDo sets the scaler at once but leaves the elements to the following frames, so
    // the placement is read only after stepping.
    Frame(2);
    EXPECT_EQ(element.Transform().AnchoredPosition().x, 3) << "every element is refreshed just after";
}

TEST_F(LayoutTest, TheSafeCanvasFollowsTheSafeArea) {
    struct Case {
        const char* what;
        engine::ScreenInsets insets;
        bool onlyTop, onlyBottom, reverse;
        engine::Vec2 min, max;
    };
    // The insets are given as left, bottom, right, top. On a height of 1280, 64 is 0.05 and 128 is
    // 0.1, hence anchors from 0.05 to 0.9. With only one end wanted, the other anchor keeps its
    // initial 0.5. Reversed, the anchors go outside the parent with the two ends exchanged: -0.1
    // below and 1.05 above.
    const Case cases[] = {
        {"whole screen", {}, false, false, false, {0, 0}, {1, 1}},
        {"notch on top", {0, 64, 0, 128}, false, false, false, {0, 0.05f}, {1, 0.9f}},
        {"only the top", {0, 64, 0, 128}, true, false, false, {0.5f, 0.5f}, {1, 0.9f}},
        {"only the bottom", {0, 64, 0, 128}, false, true, false, {0, 0.05f}, {0.5f, 0.5f}},
        {"mirrored", {0, 64, 0, 128}, false, false, true, {0, -0.1f}, {1, 1.05f}},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSafeAreaInsets(c.insets);
        engine::SceneObject& object = engine::SceneObject::Create("Safe");
        auto& safe = object.AddComponent<CanvasPropertyOverrider>();
        safe.onlyTop = c.onlyTop;
        safe.onlyBottom = c.onlyBottom;
        safe.reverse = c.reverse;
        Frame();
        EXPECT_NEAR(object.Transform().AnchorMin().x, c.min.x, 1e-5f) << c.what;
        EXPECT_NEAR(object.Transform().AnchorMin().y, c.min.y, 1e-5f) << c.what;
        EXPECT_NEAR(object.Transform().AnchorMax().x, c.max.x, 1e-5f) << c.what;
        EXPECT_NEAR(object.Transform().AnchorMax().y, c.max.y, 1e-5f) << c.what;
    }
}

// A scene's root as the scenes carry it: a screen canvas fitted to the safe
// area, its scaler measuring that area, and a mirrored backdrop below it.
TEST_F(LayoutTest, ASafeCanvasLiesInTheSafeAreaAtItsScaleAndItsBackdropCoversTheScreen) {
    using Mode = engine::CanvasScaler::ScreenMatchMode;
    struct Case {
        const char* what;
        engine::Vec2 screen;
        engine::ScreenInsets insets;
        Mode mode;
        float scale;
    };
    // The scale is measured on the safe area against a layout of 720 x 1280. With 34 and 44 cut
    // off, 1280 becomes 1202; Expand takes the smaller ratio, 1202 / 1280, while matching by width
    // gives 720 / 720 = 1. On the tall phone 1482 / 1280 is above 1, so the width decides. With
    // side insets 1180 / 720 is far above 700 / 1280, so the height does.
    const Case cases[] = {
        {"no insets", {720, 1280}, {}, Mode::Expand, 1},
        {"by width, the layout a little taller", {720, 1280}, {0, 34, 0, 44}, Mode::MatchWidthOrHeight, 1},
        {"expanding: the height decides", {720, 1280}, {0, 34, 0, 44}, Mode::Expand, 1202.0f / 1280},
        {"expanding on a tall phone: the width decides", {720, 1560}, {0, 34, 0, 44}, Mode::Expand, 1},
        {"expanding on a large screen", {1440, 2560}, {}, Mode::Expand, 2},
        {"side insets", {1280, 720}, {40, 20, 60, 0}, Mode::Expand, 700.0f / 1280},
    };
    for (const Case& c : cases) {
        engine_.SetScreenSize(c.screen);
        engine::Screen::SetSafeAreaInsets(c.insets);
        engine::SceneObject& root = engine::SceneObject::Create("Root");
        root.Transform().SetAnchors({0, 0}, {1, 1});
        auto& scaler = root.AddComponent<engine::CanvasScaler>();
        scaler.screenMatchMode = c.mode;
        auto& canvas = root.AddComponent<engine::Canvas>();
        root.AddComponent<CanvasPropertyOverrider>();
        engine::SceneObject& backdrop = engine::SceneObject::Create("Backdrop", &root);
        backdrop.Transform().SetAnchors({0, 0}, {1, 1});
        backdrop.AddComponent<CanvasPropertyOverrider>().reverse = true;
        // The renderer fits the canvas between the frames.
        Frame();
        // A frame has run before the fit, so the safe-area component has had its turn, and another
        // follows before the corners are read.
        canvas.FitToScreen();
        Frame();

        const engine::Rect safe = engine::Screen::SafeArea();
        const auto corners = root.Transform().WorldCorners();
        // Corner 0 is the lower left and corner 2 the upper right, which is enough to fix the
        // rectangle.
        EXPECT_NEAR(corners[0].x, safe.min.x, 1e-3f) << c.what;
        EXPECT_NEAR(corners[0].y, safe.min.y, 1e-3f) << c.what;
        EXPECT_NEAR(corners[2].x, safe.max().x, 1e-3f) << c.what;
        EXPECT_NEAR(corners[2].y, safe.max().y, 1e-3f) << c.what;
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f) << c.what;
        // The root's size is in layout points, so it has to be multiplied by the scale to compare
        // with the safe area in pixels.
        EXPECT_NEAR(root.Transform().Size().x * c.scale, safe.size.x, 1e-2f) << c.what << ": laid out in its own points";

        const auto behind = backdrop.Transform().WorldCorners();
        // Bounds instead of equalities: the backdrop may reach past the screen, but must leave no
        // strip of it uncovered.
        EXPECT_LE(behind[0].x, 1e-3f) << c.what;
        EXPECT_LE(behind[0].y, 1e-3f) << c.what;
        EXPECT_GE(behind[2].x, c.screen.x - 1e-3f) << c.what;
        EXPECT_GE(behind[2].y, c.screen.y - 1e-3f) << c.what;
        root.Destroy();
        Frame();
    }
    // The insets are static, so the whole screen is restored for whatever runs next.
    engine::Screen::SetSafeAreaInsets({});
}

// ---------------------------------------------------------------- item panel

Panel_Items::DraggingItem Dragged(int index, engine::Object* sender = nullptr) {
    Panel_Items::DraggingItem item;
    item.index = index;
    // Without a sender the handle is empty, and the item belongs to neither panel.
    item.sender = engine::Handle<engine::Object>(sender);
    return item;
}

class ItemPanelTest : public ui::testing::PopupTest {
protected:
    // The drag record is static and would otherwise outlast the panels it may refer to.
    ~ItemPanelTest() override { DragObject::draggingItem.reset(); }
    Panel_Items& panel = engine::SceneObject::Create("Panel").AddComponent<Panel_Items>();
    Panel_Items& other = engine::SceneObject::Create("Other").AddComponent<Panel_Items>();
};

TEST_F(ItemPanelTest, DropsFromThisPanelNeedCanDragSamePanelOrTheOwnersAnswer) {
    const Panel_Items::DraggingItem fromHere = Dragged(1, &panel);
    const Panel_Items::DraggingItem fromThere = Dragged(1, &other);
    // Even the panel's own item is refused until canDragSamePanel is set.
    EXPECT_FALSE(panel.CanDropItem(fromHere, 0));
    EXPECT_FALSE(panel.CanDropItem(fromThere, 0)) << "no owner callback refuses every drop";
    // Lets the panel's own items in without asking the owner; items from elsewhere still need the
    // callback.
    panel.canDragSamePanel = true;
    EXPECT_TRUE(panel.CanDropItem(fromHere, 0));
    EXPECT_FALSE(panel.CanDropItem(fromThere, 0));
    // Accepts item 1 on slot 3 only, so the two checks below differ in nothing but the slot.
    panel.canDropItem = [](const Panel_Items::DraggingItem& item, int slot) { return item.index == 1 && slot == 3; };
    EXPECT_TRUE(panel.CanDropItem(fromThere, 3));
    EXPECT_FALSE(panel.CanDropItem(fromThere, 2));
}

TEST_F(ItemPanelTest, AnEndedDragIsCancelledOnlyWhileTheRecordIsThere) {
    std::vector<int> cancelled;
    panel.onCancelDragging = [&cancelled](int slot) { cancelled.push_back(slot); };
    DragObject::draggingItem = Dragged(2);
    panel.OnEndDragging(2);
    DragObject::draggingItem.reset();
    // The record is empty by now, so nothing is left to cancel and slot 5 is not reported.
    panel.OnEndDragging(5);
    EXPECT_THAT(cancelled, ElementsAre(2));
}

TEST_F(ItemPanelTest, ClicksDropsAndTheTooltipSpotGoToTheOwner) {
    std::vector<std::string> seen;
    panel.onClick = [&seen](int slot) { seen.push_back("click " + std::to_string(slot)); };
    panel.onDoubleClick = [&seen](int slot) { seen.push_back("double " + std::to_string(slot)); };
    panel.onDropItem = [&seen](const Panel_Items::DraggingItem& item, int slot) {
        seen.push_back("drop " + std::to_string(item.index) + " on " + std::to_string(slot));
    };
    panel.ClickItem(1, nullptr);
    panel.DoubleClickItem(2, nullptr);
    panel.OnDropItem(Dragged(4), 0);
    EXPECT_THAT(seen, ElementsAre("click 1", "double 2", "drop 4 on 0"));
    // The tooltip spot follows the pointer, so a press and a frame come first, and the spot is
    // read before the release.
    engine::Input::Get().PointerDown({360, 640});
    Frame();
    const engine::Vec2 spot = panel.GetTooltipPosition(0);
    engine::Input::Get().PointerUp({360, 640});
    // The spot is in the local space of the panel's root, so the same screen point is converted
    // before comparing; the tooltip sits 32 above it.
    EXPECT_EQ(spot.y - engine::ScreenPointToLocalPoint(panel.Owner().Root().Transform(), {360, 640}).y, 32);
}

}  // namespace
