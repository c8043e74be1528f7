/*
 * Steps an engine through fixed spans of time and checks what tweens write into a plain float, a
 * component's colour or a RectTransform. Tweens are made through the shared Tweens::Get(), set up
 * by chained calls and advanced by engine_.Step; the returned Tween handle or the target serves to
 * end them early. The tests cover easing, delays, loop types, killing by handle, target or id, and
 * callbacks that start or kill tweens themselves. The last test checks the ease curves alone,
 * without an engine.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Alpha and colour share one field, so a fade and a tint on this component both write color.a and
// the later write wins.
class Faded : public Component, public HasAlpha, public HasColor {
public:
    float Alpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    Color GetColor() const override { return color; }
    void SetColor(Color value) override { color = value; }
    Color color;
};

class TweenTest : public testing::EngineTest {
protected:
    void SetUp() override { engine_.Step(0); }  // tweens made from here start at the next frame
    // Splits the span into ten equal steps, so that tests pass through in-between values and can
    // count steps: Seconds(0.5f) is ten steps of 0.05 s.
    void Seconds(float seconds) {
        for (int i = 0; i < 10; ++i) engine_.Step(seconds / 10);
    }
    SceneObject& object_ = SceneObject::Create("Target");
    float value_ = 0;
};

TEST_F(TweenTest, AFloatReachesItsEndWithItsEaseAndCallsItsCompletionOnce) {
    int completions = 0;
    Tweens::Get()
        .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 10, 1)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completions; });
    Seconds(0.5f);
    EXPECT_NEAR(value_, 5, 1e-3f);
    // Runs to 1.5 s, past the 1 s duration: the value must stop at exactly 10, and the steps left
    // over must not call the completion again.
    Seconds(1);
    EXPECT_FLOAT_EQ(value_, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::Get().Count(), 0u);
}

TEST_F(TweenTest, ADelayPostponesTheStartAndTheStartValueIsReadWhenItEnds) {
    Tweens::Get()
        .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 10, 1)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    Seconds(0.4f);
    value_ = 4;  // changed before the start: the tween runs from here
    // The delay ends here, at 0.4 + 0.1 = 0.5 s, and the start value 4 is read. Half the duration
    // later the value is 4 + (10 - 4) / 2 = 7; a start read at creation would give 5.
    Seconds(0.1f);
    Seconds(0.5f);
    EXPECT_NEAR(value_, 7, 1e-3f);
}

TEST_F(TweenTest, YoyoLoopsRunBackAndForthAndEndWhereTheirLastLoopEnds) {
    Tweens::Get()
        .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
    Seconds(1.5f);
    EXPECT_NEAR(value_, 0.5f, 1e-3f);
    // 2.1 s lie beyond both loops. The second one ran backwards, so the tween ends at its start
    // value 0 and not at its target 1.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(value_, 0);
    EXPECT_EQ(Tweens::Get().Count(), 0u);
}

TEST_F(TweenTest, KillByTargetStopsOrCompletesItsTweensOnly) {
    SceneObject& other = SceneObject::Create("Other");
    Faded& faded = object_.AddComponent<Faded>();
    int completions = 0;
    Tweens::Get().Fade(faded, 0, 1).OnComplete([&] { ++completions; });
    // Aimed at another object and endless, so it can only end through its own handle and shows
    // whether the kill below spares other targets.
    Tween endless = Tweens::Get().Scale(other, {2, 2, 2}, 1).SetLoops(-1);
    Tweens::Get().Tint(faded, {0, 0, 0, 1}, 1).SetEase(Ease::Linear);
    Seconds(0.5f);

    // With true, both tweens on faded jump to their ends in the order they were made: the fade
    // sets alpha to 0, then the tint sets it back to 1.
    EXPECT_EQ(Tweens::Get().Kill(faded, true), 2u);
    EXPECT_EQ(faded.color, (Color{0, 0, 0, 1}));  // completion jumps to the end of the last tween
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(endless.IsAlive());
    endless.Kill(true);
    EXPECT_EQ(other.Transform().LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(endless.IsAlive());
    endless.SetEase(Ease::InBack);  // a dead handle does nothing
}

TEST_F(TweenTest, ATweenDiesSilentlyWithItsTarget) {
    int completions = 0;
    Tween move = Tweens::Get().Move(object_, {100, 100, 0}, 1).OnComplete([&] { ++completions; });
    Seconds(0.5f);
    // Destroys the target halfway. The tween must end without reaching its end value's completion,
    // which is why the count stays 0.
    object_.Destroy();
    Seconds(1);
    EXPECT_FALSE(move.IsAlive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, MoveResizeAndScaleWorkOnTheRectTransform) {
    object_.Transform().SetPosition({0, 0, 0});
    Tweens::Get().Move(object_, {100, 50, 0}, 0.5f);
    Tweens::Get().Resize(object_, {300, 20}, 0.5f);
    // A duration of 0 is allowed: the end value is there after the steps that follow.
    Tweens::Get().Scale(object_, {0, 0, 0}, 0);
    Seconds(0.5f);
    EXPECT_EQ(object_.Transform().Position(), (Vec3{100, 50, 0}));
    EXPECT_EQ(object_.Transform().Size(), (Vec2{300, 20}));
    EXPECT_EQ(object_.Transform().LocalScale(), (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, ACompletionCanStartTheNextTween) {
    std::vector<float> ends;
    Tweens::Get()
        .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 1, 0.1f)
        .OnComplete([&] {
            ends.push_back(value_);
            // Starts a tween while the finished one is still being handled. ends is captured by
            // reference and lives in the test body, so the inner callback can use it after the
            // outer one is gone.
            Tweens::Get()
                .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 3, 0.1f)
                .OnComplete([&] { ends.push_back(value_); });
        });
    Seconds(0.5f);
    EXPECT_EQ(ends, (std::vector<float>{1, 3}));
}

TEST_F(TweenTest, ASetterThatKillsItsOwnTweenEndsItOnce) {
    Tween self;
    // The setter needs the handle of the tween it belongs to, so self is declared first and
    // captured by reference, then assigned.
    self = Tweens::Get().To<float>(
        object_, [this] { return value_; },
        [&](const float& v) {
            value_ = v;
            if (v >= 1) self.Kill();
        },
        1, 0.1f);
    // The kill comes when the first loop reaches 1, with two loops still to go; none of them may
    // revive the tween.
    self.SetLoops(3);
    Seconds(0.5f);
    EXPECT_FALSE(self.IsAlive());

    // Its record is free once, so two new tweens get two records.
    Tween first = Tweens::Get().Scale(object_, {2, 2, 2}, 1);
    Tween second = Tweens::Get().Resize(object_, {10, 10}, 1);
    // Had the killed tween's record been freed twice, first and second would share it, and this
    // kill would end both.
    first.Kill();
    EXPECT_TRUE(second.IsAlive());
    EXPECT_EQ(Tweens::Get().Count(), 1u);
}

TEST_F(TweenTest, EveryShakeMovesAndEndsWhereItStarted) {
    RectTransform& rect = object_.Transform();
    rect.SetLocalPosition({10, 20, 0});
    rect.SetLocalScale({1, 1, 1});
    rect.SetRotation(15);
    Tweens::Get().ShakePosition(object_, 0.3f, {.strength = {30, 0, 0}});
    // Without fading out, the shake is still at full strength when its time ends, so the return to
    // the start scale must be made explicitly at the end.
    Tweens::Get().ShakeScale(object_, 0.3f, {.strength = {0.5f, 0.5f, 0}, .vibrato = 20, .fadeOut = false});
    Tweens::Get().ShakeRotation(object_, 0.3f, {.strength = {0, 0, 90}, .randomness = 0});
    Seconds(0.1f);
    EXPECT_NE(rect.LocalPosition(), (Vec3{10, 20, 0}));
    EXPECT_FLOAT_EQ(rect.LocalPosition().y, 20);  // no strength on y
    EXPECT_NE(rect.LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_NE(rect.Rotation(), 15);
    Seconds(0.3f);
    EXPECT_EQ(rect.LocalPosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(rect.LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(rect.Rotation(), 15);
}

TEST_F(TweenTest, KillByIdEndsTheTweensCarryingItWhateverTheirTarget) {
    SceneObject& carrier = SceneObject::Create("Projectile");
    std::vector<float> steps;
    int kills = 0;
    Tween flight =
        Tweens::Get().Virtual(0, 1, 1, [&](float t) { steps.push_back(t); }).SetEase(Ease::Linear).SetId(carrier);
    flight.OnKill([&] { ++kills; });
    int scaleSteps = 0;
    Tweens::Get().Scale(object_, {2, 2, 2}, 1).SetId(7).OnStep([&] { ++scaleSteps; });
    Seconds(0.5f);
    EXPECT_EQ(scaleSteps, 10);
    EXPECT_EQ(steps.size(), 10u);
    EXPECT_NEAR(steps.back(), 0.5f, 1e-3f);
    EXPECT_TRUE(Tweens::Get().IsTweeningId(TweenIdOf(carrier)));
    EXPECT_FALSE(Tweens::Get().IsTweening(carrier));  // it carries the id, it is no target

    // Completing writes the end value 1 through the step function once more before the tween goes,
    // and OnKill is called for it exactly once.
    EXPECT_EQ(Tweens::Get().KillById(TweenIdOf(carrier), true), 1u);
    EXPECT_FLOAT_EQ(steps.back(), 1);
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(Tweens::Get().IsTweeningId(7));
    EXPECT_EQ(Tweens::Get().KillById(7), 1u);
    EXPECT_FALSE(Tweens::Get().IsTweening(object_));
}

TEST_F(TweenTest, IncrementalLoopsGoOnAndUnscaledTweensRunWhilePaused) {
    Tweens::Get()
        .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 2, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Incremental);
    Seconds(1.25f);
    EXPECT_NEAR(value_, 5, 1e-3f);  // two loops of +2, half of the third
    Seconds(1);
    EXPECT_FLOAT_EQ(value_, 6);

    Time::SetTimeScale(0);
    RectTransform& rect = object_.Transform();
    // At time scale 0 only this tween gets time, as it runs on the unscaled clock. The pivot tween
    // below stays on the scaled one and never leaves its start.
    Tweens::Get().AnchoredX(object_, -389, 0.5f).SetUnscaled().SetEase(Ease::Linear);
    Tweens::Get().Pivot(object_, {0, 0}, 0.5f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, -389);
    EXPECT_EQ(rect.Pivot(), (Vec2{0.5f, 0.5f}));  // the scaled clock stands still
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, AKilledEndlessIncrementalTweenCompletesAtTheEndOfItsLoop) {
    Tween endless = Tweens::Get()
                        .To<float>(object_, [this] { return value_; }, [this](const float& v) { value_ = v; }, 1, 1)
                        .SetLoops(-1, LoopType::Incremental);
    Seconds(2.5f);
    // An endless tween has no last loop to jump to, so completing it means the end of the current
    // one: 2.5 s is in the third loop of +1, hence 3.
    endless.Kill(true);
    EXPECT_FLOAT_EQ(value_, 3);
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enumerators by their numbers, which needs Linear to be the first, InOutBounce the
    // last, and no gaps between them.
    for (int ease = static_cast<int>(Ease::Linear); ease <= static_cast<int>(Ease::InOutBounce); ++ease) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(ease), 0), 0) << ease;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(ease), 1), 1) << ease;
        // Just before the end the curve must already be close to 1, which catches an ease that
        // only jumps there at t = 1.
        EXPECT_NEAR(Evaluate(static_cast<Ease>(ease), 0.999f), 1, 0.05f) << ease;
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);  // backs off first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);  // overshoots last
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuint, 0.5f), 1 - 0.5f * 0.5f * 0.5f * 0.5f * 0.5f);
}

}  // namespace
}  // namespace engine
