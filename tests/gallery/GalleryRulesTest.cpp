/*
 * Tests the inspector and its lists on scenes small enough that the right answer is known
 * beforehand. The fixture builds a screen without faults, and its tests add or move objects, draw
 * and check a frame, and compare the breaches found with an exact list, so a missed fault and a
 * false alarm both fail. Contrast figures and the known list are tested apart from it, without an
 * engine. The text metrics are shared by the whole process, so whatever installs an inspector's
 * fonts must take them out again before that inspector goes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Gallery.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/platform/Fonts.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/TextLayout.h"

namespace gallery {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

// White on this colour has a ratio of about 17.3 : 1, while the grey of the "Hint" case reaches
// only about 2.1 : 1.
const Color kDark{0.1f, 0.1f, 0.15f, 1};
const Color kWhite{1, 1, 1, 1};

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminances: white on black gives
// 1.05 / 0.05 = 21, in whichever order the two are passed, and a colour on itself gives 1.
TEST(ContrastRatioTest, FollowsTheRelativeLuminanceOfWcag2) {
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {1, 1, 1}), 21, 0.01);
    EXPECT_NEAR(ContrastRatio({1, 1, 1}, {0, 0, 0}), 21, 0.01);
    EXPECT_NEAR(ContrastRatio({0.3f, 0.6f, 0.2f}, {0.3f, 0.6f, 0.2f}), 1, 0.001);
    // #767676 on white is the lightest grey that passes 4.5 : 1.
    EXPECT_NEAR(ContrastRatio({0x76 / 255.0f, 0x76 / 255.0f, 0x76 / 255.0f}, {1, 1, 1}), 4.54, 0.01);
}

// One 720 × 1280 screen (roots at its centre, 360 × 640) checked by the
// inspector: a dark panel with a white caption and a button in the safe
// area is clean, and each fault made on it is found, by rule and path.
class GalleryRulesTest : public ::testing::Test {
protected:
    // The process id in the folder's name keeps test processes running at once from removing each
    // other's pictures. No test writes none.txt, so nothing is allowed by it.
    GalleryRulesTest()
        : folder_(std::filesystem::temp_directory_path() / ("gallery_rules_" + std::to_string(::getpid()))),
          inspector_({720, 1280}, folder_, Allowances::FromFile(folder_ / "none.txt")) {
        engine_.SetScreenSize({720, 1280});
        // Labels must be measured with the same fonts the inspector draws with.
        engine::TextMetrics::Install(&inspector_.Fonts());
        // With no parent the panel is a root, so the expected paths begin with "Panel/".
        panel_ = &Box("Panel", nullptr, {}, {600, 800}, kDark).Owner();
        Text("Caption", panel_, {0, 300}, {400, 60}, "Welcome", kWhite);
        SceneObject& button = Box("OK", panel_, {0, -300}, {200, 80}, {0.1f, 0.3f, 0.6f, 1}).Owner();
        button.AddComponent<engine::Button>();
    }
    // This body runs before the members are destroyed, so the metrics are uninstalled while
    // inspector_ still owns the fonts.
    ~GalleryRulesTest() override {
        engine::TextMetrics::Install(nullptr);
        std::filesystem::remove_all(folder_);
    }

    // Returns the image, so a case can set its sprite or reach the object through Owner(). An
    // object made later lies over its earlier siblings, which the covering cases rely on.
    engine::Image& Box(const char* name, SceneObject* parent, Vec2 offset, Vec2 size, Color color) {
        SceneObject& object = SceneObject::Create(name, parent);
        object.Transform().SetAnchoredPosition(offset);
        object.Transform().SetSizeDelta(size);
        engine::Image& image = object.AddComponent<engine::Image>();
        image.color = color;
        return image;
    }
    engine::Label& Text(const char* name, SceneObject* parent, Vec2 offset, Vec2 size, const char* text, Color color) {
        SceneObject& object = SceneObject::Create(name, parent);
        object.Transform().SetAnchoredPosition(offset);
        object.Transform().SetSizeDelta(size);
        engine::Label& label = object.AddComponent<engine::Label>();
        label.text = text;
        label.fontSize = 32;
        label.color = color;
        label.alignment = engine::TextAnchor::MiddleCenter;
        return label;
    }

    // Keeps only rule and path: the screen is the same throughout and the measured detail is not
    // part of what is expected. Each call draws the frame again into the same picture file.
    std::vector<std::string> Found() {
        std::vector<std::string> keys;
        for (const Breach& breach : inspector_.Check(engine_, engine_.RootObjects(), "rules")) {
            keys.push_back(breach.rule + " " + breach.path);
        }
        return keys;
    }

    // Members are built in this order: inspector_ is given folder_, so folder_ must stay declared
    // before it.
    engine::Engine engine_;
    std::filesystem::path folder_;
    Inspector inspector_;
    SceneObject* panel_ = nullptr;
};

TEST_F(GalleryRulesTest, AReadableScreenHasNoBreach) {
    EXPECT_EQ(Found(), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(folder_ / "rules-720x1280.png"));
}

// The cases share one scene, so each is undone before the next. The expected list holds exactly
// one breach: a fault that also trips a second rule fails its case.
TEST_F(GalleryRulesTest, EachFaultIsFoundByItsRuleAndPath) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string found;
    };
    const Case cases[] = {
        {"white on white",
         [this] {
             Box("Sheet", panel_, {0, 0}, {500, 100}, kWhite);
             Text("Note", panel_, {0, 0}, {400, 60}, "Hello", kWhite);
         },
         "contrast Panel/Note"},
        {"grey on dark", [this] { Text("Hint", panel_, {0, 0}, {400, 60}, "Hello", {0.3f, 0.3f, 0.35f, 1}); },
         "contrast Panel/Hint"},
        {"two texts on one place", [this] { Text("Other", panel_, {0, 300}, {400, 60}, "Welcome", kWhite); },
         "overlap Panel/Caption & Panel/Other"},
        {"text wider than its rect", [this] {
             // Without wrapping the text stays on one line and has to run past its 120 points.
             Text("Long", panel_, {0, 100}, {120, 60}, "A caption far too long", kWhite).wrap = false; },
         "fit Panel/Long"},
        {"text cut by a mask",
         [this] {
             // The label's own rect is 300 wide, but the mask leaves only 100 of it to see.
             SceneObject& window = Box("Window", panel_, {0, 100}, {100, 60}, kDark).Owner();
             window.AddComponent<engine::RectMask>();
             Text("Inside", &window, {0, 0}, {300, 60}, "Hello there", kWhite);
         },
         "fit Panel/Window/Inside"},
        {"button under a panel", [this] { Box("Cover", panel_, {0, -300}, {300, 120}, kDark); },
         "button-covered Panel/OK"},
        {"button in the bottom inset", [this] { panel_->FindChild("OK")->Transform().SetAnchoredPosition({0, -610}); },
         "button-outside Panel/OK"},
        {"picture that does not load",
         [this] { Box("Icon", panel_, {0, 0}, {64, 64}, kWhite).sprite = engine::Sprite("Images/NoSuchPicture"); },
         "picture Panel/Icon"},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.name);
        // A copy taken before the fault is made; children not in it were added by the case and are
        // destroyed afterwards.
        std::vector<SceneObject*> before = panel_->Children();
        const Vec2 okAt = panel_->FindChild("OK")->Transform().AnchoredPosition();
        fault.make();
        EXPECT_EQ(Found(), std::vector<std::string>{fault.found});
        for (SceneObject* child : panel_->Children()) {
            if (std::ranges::find(before, child) == before.end()) child->Destroy();
        }
        // The inset case moves the button instead of adding an object: at -610 its middle is at
        // 640 - 610 = 30, so it spans -10 to 70 and crosses the inset's edge at 34.
        panel_->FindChild("OK")->Transform().SetAnchoredPosition(okAt);
        engine_.Step(1.0f / 60);
    }
}

// A scroll view shows part of a row on purpose: the row is tapped on what
// shows, so only that part must lie in the safe area. A plain mask cuts
// nothing of the rule.
TEST_F(GalleryRulesTest, ARowThatAScrollWindowCutsIsJudgedByWhatShows) {
    // Both rounds use the same geometry. The window spans 40 to 200 from the bottom and the row 20
    // to 100: the whole row reaches below the inset's 34, but the part inside the window starts at
    // 40.
    for (const bool scrolls : {true, false}) {
        SCOPED_TRACE(scrolls ? "scroll window" : "plain mask");
        SceneObject& window = Box("Window", panel_, {0, -520}, {400, 160}, kDark).Owner();
        window.AddComponent<engine::RectMask>();
        if (scrolls) window.AddComponent<engine::ScrollRect>();
        // Its lower part runs through the window's edge into the bottom inset.
        Box("Row", &window, {0, -60}, {200, 80}, {0.1f, 0.3f, 0.6f, 1}).Owner().AddComponent<engine::Button>();
        EXPECT_EQ(Found(), scrolls ? std::vector<std::string>{} : std::vector<std::string>{"button-outside Panel/Window/Row"});
        // The window must be gone before the next round makes its own, or two siblings named
        // "Window" would get "[n]" in their paths.
        window.Destroy();
        engine_.Step(1.0f / 60);
    }
}

TEST_F(GalleryRulesTest, ARowHalfOutOfAScrollWindowIsTappedWhereItShows) {
    // The row's middle lies on the window's lower edge, where the bar below
    // the window begins: its shown half still takes the tap.
    SceneObject& window = Box("Window", panel_, {0, 0}, {400, 200}, kDark).Owner();
    window.AddComponent<engine::RectMask>();
    window.AddComponent<engine::ScrollRect>();
    // The window spans 540 to 740 and the row 500 to 580, so 540 to 580 shows; the bar fills 440
    // to 540 and covers just the hidden half.
    Box("Row", &window, {0, -100}, {300, 80}, {0.1f, 0.3f, 0.6f, 1}).Owner().AddComponent<engine::Button>();
    Box("Bar", panel_, {0, -150}, {400, 100}, {0.1f, 0.3f, 0.6f, 1}).Owner().AddComponent<engine::Button>();
    EXPECT_EQ(Found(), std::vector<std::string>{});
}

TEST_F(GalleryRulesTest, AnAllowedOverlapPassesWithItsReason) {
    // The temporary stream closes at the end of this statement, so the file is complete when it is
    // read below.
    std::ofstream(folder_ / "allowed.txt") << "# why\noverlap | Panel/Cap* | Panel/Badge | the badge sits on the caption\n";
    Inspector allowing({720, 1280}, folder_, Allowances::FromFile(folder_ / "allowed.txt"));
    engine::TextMetrics::Install(&allowing.Fonts());
    Text("Badge", panel_, {0, 300}, {400, 60}, "Welcome", kWhite);
    std::vector<std::string> rules;
    for (const Breach& breach : allowing.Check(engine_, engine_.RootObjects(), "rules")) rules.push_back(breach.rule);
    EXPECT_EQ(rules, std::vector<std::string>{}) << "only the overlap, and it is allowed";
    // Put back before `allowing` is destroyed at the end of the scope, or the metrics would point
    // to fonts that no longer exist.
    engine::TextMetrics::Install(&inspector_.Fonts());
}

TEST(KnownBreachesTest, NewOnesFailAndGoneOnesAreNamedPerScreen) {
    const auto file = std::filesystem::temp_directory_path() / ("known_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "# today\nhome@450x800 fit A/B\nhome@450x800 contrast A/C\nshop@450x800 fit D\n";
    const KnownBreaches known = KnownBreaches::FromFile(file);
    // The first breach is listed, so its detail "10x1" does not make it new; the second is not
    // listed.
    const std::vector<Breach> found = {{"home@450x800", "fit", "A/B", "10x1"}, {"home@450x800", "overlap", "A/B & A/D", ""}};
    const std::vector<Breach> fresh = known.New(found);
    // Stops here on a wrong count, since fresh[0] needs an element.
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].Key(), "home@450x800 overlap A/B & A/D");
    // The shop was not shown: its line is not judged.
    EXPECT_EQ(known.Gone(found, {"home@450x800"}), std::vector<std::string>{"home@450x800 contrast A/C"});
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace gallery
