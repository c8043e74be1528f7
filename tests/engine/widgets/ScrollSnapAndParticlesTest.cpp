/*
 * Steps a paged carousel and a particle emitter through simulated frames and checks where they end
 * up. Both fixtures create their objects in member initialisers, so the components exist before
 * the constructor body sets them up. The carousel is moved by GoToPage or by pointer events
 * followed by frames, and is read back as the content's offset, the current page and the recorded
 * page reports. The emitter is started with Play and judged by its particles and by the sprites
 * under its "[Particles]" child.
 */
#include <gtest/gtest.h>

#include "../EngineFixture.h"
#include "engine/ComponentTypes.h"
#include "engine/Input.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/ScrollSnap.h"

namespace engine {
namespace {

// A 200 x 100 view in the middle of an 800 x 600 screen over five pages of
// 200 in a row.
class ScrollSnapTest : public testing::EngineTest {
protected:
    ScrollSnapTest() {
        engine_.SetScreenSize({800, 600});
        view_.Transform().SetSizeDelta({200, 100});
        view_.AddComponent<Image>();
        SceneObject& content = SceneObject::Create("Content", &view_);
        // Anchor and pivot both sit on the view's left edge, so the content's x is minus 200 times
        // the page: 0 for page 0, -800 for page 4.
        content.Transform().SetAnchors({0, 0}, {0, 1});
        content.Transform().SetPivot({0, 0.5f});
        content.Transform().SetSizeDelta({1000, 0});
        scroll_.content = content;
        scroll_.vertical = false;
        snap_.SetPageCount(5);
        // Connected after SetPageCount, so pages_ holds only the changes a test makes itself.
        snap_.onPageChanged.Connect([this](int page) { pages_.push_back(page); });
    }
    float X() const { return scroll_.content->Transform().AnchoredPosition().x; }

    SceneObject& view_ = SceneObject::Create("Carousel");
    ScrollRect& scroll_ = view_.AddComponent<ScrollRect>();
    ScrollSnap& snap_ = view_.AddComponent<ScrollSnap>();
    std::vector<int> pages_;
};

TEST_F(ScrollSnapTest, GoingToAPageIsAtOnceOrAGlideAndReportsTheChange) {
    snap_.GoToPage(3, false);
    EXPECT_FLOAT_EQ(X(), -600);
    EXPECT_EQ(snap_.CurrentPage(), 3);
    snap_.GoToPage(1);
    Frame(30);
    EXPECT_NEAR(X(), -200, 0.01f);
    snap_.GoToPage(9, false);  // kept within the pages
    EXPECT_EQ(snap_.CurrentPage(), 4);
    snap_.GoToPage(4);  // no change, no report
    EXPECT_EQ(pages_, (std::vector<int>{3, 1, 4}));
}

TEST_F(ScrollSnapTest, ADragSettlesOnTheNearestPageAndAQuickSwipeTurnsOne) {
    Frame();
    Input& input = Input::Get();
    input.PointerDown({400, 300});
    // The pull of 120 is 0.6 of a page, so page 1 is nearer than page 0. The last moves leave the
    // view, which spans x 300 to 500, and the drag still goes on.
    for (int step = 1; step <= 30; ++step) {
        input.PointerMove({400 - 4.0f * static_cast<float>(step), 300});  // 120 over half a second: slow
        Frame();
    }
    input.PointerUp({280, 300});
    Frame(40);
    EXPECT_EQ(snap_.CurrentPage(), 1);
    EXPECT_NEAR(X(), -200, 0.5f);

    // This takes the content from -200 to about -230, still nearest to page 1, so distance alone
    // would send it back.
    input.PointerDown({400, 300});
    input.PointerMove({385, 300});
    Frame();
    input.PointerMove({370, 300});
    Frame();
    input.PointerUp({370, 300});  // only 30 points, but fast
    Frame(40);
    EXPECT_EQ(snap_.CurrentPage(), 2);
    EXPECT_NEAR(X(), -400, 0.5f);
}

TEST_F(ScrollSnapTest, UnrestrictedContentStaysWherePulledPastItsEdge) {
    scroll_.movementType = ScrollRect::MovementType::Unrestricted;
    scroll_.inertia = false;
    // An enabled snap would pull the content back to a page, which would hide what the scroll
    // itself does.
    view_.GetComponent<ScrollSnap>()->SetEnabled(false);
    Input& input = Input::Get();
    input.PointerDown({400, 300});
    // The first 20 points only start the drag. The content follows from 420 to 520, hence 100 and
    // not 120.
    input.PointerMove({420, 300});
    input.PointerMove({520, 300});
    Frame();
    input.PointerUp({520, 300});
    Frame(60);
    EXPECT_FLOAT_EQ(X(), 100);  // past the left edge, pulled all the way, and no spring back
}

class ParticleTest : public testing::EngineTest {
protected:
    ParticleTest() {
        system_.startColor = {1, 0.5f, 0, 0.8f};
        system_.burstCount = 6;
        system_.startLifetime = 1;
    }
    std::size_t Shown() const {
        const SceneObject* holder = emitter_.FindChild("[Particles]");
        std::size_t shown = 0;
        // Spent sprites stay as inactive children, so only active ones count; without a holder the
        // count is 0.
        for (std::size_t i = 0; holder && i < holder->ChildCount(); ++i) shown += holder->GetChild(i).ActiveSelf() ? 1 : 0;
        return shown;
    }
    SceneObject& emitter_ = SceneObject::Create("Hit_Effect");
    ParticleSystem& system_ = emitter_.AddComponent<ParticleSystem>();
};

TEST_F(ParticleTest, ABurstShowsSpritesInItsStartColourThatFadeAndGo) {
    EXPECT_FALSE(system_.IsPlaying());
    system_.Play();
    EXPECT_TRUE(system_.IsPlaying());
    EXPECT_EQ(Shown(), 6u);
    const SceneObject& first = emitter_.FindChild("[Particles]")->GetChild(0);
    EXPECT_EQ(first.GetComponent<Image>()->color, (Color{1, 0.5f, 0, 0.8f}));
    // Half of the one-second lifetime leaves half the alpha: 0.8 * 0.5 = 0.4. The 31 frames after
    // it end one frame past the lifetime, which leaves room for rounding in the summed steps.
    Frame(30);
    EXPECT_NEAR(first.GetComponent<Image>()->color.a, 0.4f, 0.02f);
    EXPECT_NE(first.Transform().AnchoredPosition(), (Vec2{}));  // flown out
    Frame(31);
    EXPECT_EQ(Shown(), 0u);
    EXPECT_FALSE(system_.IsPlaying());

    system_.simulationSpeed = 2;
    system_.Play();
    Frame(31);
    EXPECT_FALSE(system_.IsPlaying());  // twice as fast
    EXPECT_EQ(emitter_.FindChild("[Particles]")->ChildCount(), 6u);  // the same sprites again
}

TEST_F(ParticleTest, StopAndClearReachTheSystemsBelowOnlyWhenAsked) {
    ParticleSystem& child = SceneObject::Create("Spark", &emitter_).AddComponent<ParticleSystem>();
    child.loop = true;
    system_.Play();
    EXPECT_TRUE(child.IsPlaying());
    system_.Clear(false);
    EXPECT_EQ(system_.ParticleCount(), 0u);
    // Play on the parent started the child too, and 10 is the child's default burst.
    EXPECT_EQ(child.ParticleCount(), 10u);

    system_.Stop(true);
    EXPECT_FALSE(child.IsEmitting());
    EXPECT_TRUE(child.IsPlaying());  // its particles live out their time
    system_.Play();
    system_.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(child.IsPlaying());
    EXPECT_FALSE(system_.IsPlaying());
}

TEST_F(ParticleTest, ACopyOfAnEmitterThatPlayedLeavesItsSpritesBehind) {
    ComponentTypes::Get().Register<ParticleSystem>("ParticleSystem");
    ComponentTypes::Get().Register<Image>("Image");
    system_.Play();
    SceneObject& copy = SceneObject::Clone(emitter_, nullptr);
    Frame();
    EXPECT_EQ(copy.FindChild("[Particles]"), nullptr);
    copy.GetComponent<ParticleSystem>()->Play();
    // The copy makes six sprites of its own on its first Play.
    EXPECT_EQ(copy.FindChild("[Particles]")->ChildCount(), 6u);
}

TEST_F(ParticleTest, ALoopingSystemBurstsAgainEachDuration) {
    system_.loop = true;
    system_.duration = 0.5f;
    system_.startLifetime = 2;
    system_.Play();
    // Just past 0.5 seconds the second burst joins the first, whose particles live for 2 seconds:
    // 6 + 6.
    Frame(31);
    EXPECT_EQ(system_.ParticleCount(), 12u);
}

}  // namespace
}  // namespace engine
