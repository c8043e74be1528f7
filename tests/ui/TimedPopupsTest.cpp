/*
 * Steps four timed popups through a simulated engine and checks their texts, fading, movement and
 * lifetime, along with the analytics lines they leave in the fake host. A test opens a popup from
 * its template, fills it in and then advances time in frames of 1/60 s with Frame or Run. The
 * waits add up, so each check sits at the sum of the runs before it, and changing one wait shifts
 * every later check in that test. A handle taken while the popup is open tells afterwards whether
 * it still exists; the plain reference must not be used once the popup is gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Log.h"
#include "engine/widgets/CanvasGroup.h"
#include "ui/Popup_CenterLabel.h"
#include "ui/Popup_CenterToast.h"
#include "ui/Popup_Loading.h"
#include "ui/Popup_Toast.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TimedPopupsTest : public ui::testing::PopupTest {
protected:
    // The popup's own object must carry the CanvasGroup, since the pointer is used unchecked.
    static float Alpha(const UIPopup& popup) { return popup.Owner().GetComponent<engine::CanvasGroup>()->Alpha(); }
};

TEST_F(TimedPopupsTest, LoadingShowsTheWholePercentageAndReportsNothing) {
    // Has to exist before Open, because the line it looks for is logged while the popup opens.
    engine::LogCapture log;
    Popup_Loading& loading = Open<Popup_Loading>();
    EXPECT_TRUE(log.Contains("Popup_Loading"));
    EXPECT_FALSE(loading.txtProgress->Owner().ActiveSelf());
    EXPECT_FALSE(loading.btCancel->Owner().ActiveSelf());
    // 0.999 must give 99%: the percentage is cut to a whole number, not rounded, so 100% appears
    // only on completion.
    const std::pair<float, const char*> cases[] = {{0.5f, "50%"}, {1.0f, "100%"}, {0.999f, "99%"}, {0.0f, "0%"}};
    for (const auto& [progress, shown] : cases) {
        loading.ShowProgress(progress);
        EXPECT_EQ(loading.txtProgress->text, shown);
    }
    EXPECT_TRUE(loading.txtProgress->Owner().ActiveSelf());
    loading.Reset();
    EXPECT_FALSE(loading.txtProgress->Owner().ActiveSelf());
    Frame();
    loading.Hide();
    // Neither the opening nor the closing of this popup leaves an analytics line.
    EXPECT_THAT(host_.analytics, IsEmpty());
}

TEST_F(TimedPopupsTest, LoadingsCancelRunsOnlyTheLatestCallbackAndClosesNothing) {
    Popup_Loading& loading = Open<Popup_Loading>();
    std::vector<int> calls;
    loading.ShowCancel(true, [&] { calls.push_back(1); });
    // Replaces the first callback instead of joining it, so one press records 2 alone.
    loading.ShowCancel(true, [&] { calls.push_back(2); });
    EXPECT_TRUE(loading.btCancel->Owner().ActiveSelf());
    loading.btCancel->Press();
    EXPECT_THAT(calls, ElementsAre(2));
    EXPECT_FALSE(loading.IsHidden());
}

TEST_F(TimedPopupsTest, AToastFadesInStaysThreeSecondsAndFadesOutReportingOnlyItsRemoval) {
    Popup_Toast& toast = Open<Popup_Toast>();
    engine::Handle<Popup_Toast> handle(toast);
    toast.Initialize("Achievement complete");
    EXPECT_EQ(toast.text->text, "Achievement complete");
    EXPECT_EQ(Alpha(toast), 0);
    Frame();
    const auto& group = *toast.Owner().GetComponent<engine::CanvasGroup>();
    EXPECT_FALSE(group.interactable);
    EXPECT_FALSE(group.blocksRaycasts);
    Run(0.25f);
    EXPECT_EQ(Alpha(toast), 1);
    // One frame, 0.25 s and 3.05 s make about 3.32 s, when the toast still exists; the 0.2 s that
    // follow take it to about 3.52 s, when fade-in, stay and fade-out are all over.
    Run(3.05f);
    EXPECT_TRUE(handle);
    Run(0.2f);
    EXPECT_FALSE(handle);
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Removed:Name=Popup_Toast"));
}

TEST_F(TimedPopupsTest, HideAnimatedFadesOutAtOnceAndASecondCallRestartsFromWhereItIs) {
    Popup_Toast& toast = Open<Popup_Toast>();
    engine::Handle<Popup_Toast> handle(toast);
    toast.Initialize("One");
    Run(0.5f);
    toast.HideAnimated();
    Run(0.1f);
    const float halfway = Alpha(toast);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    // After the next run 0.2 s have passed since the first call but only 0.1 s since this one, and
    // the toast is still there. It is gone 0.25 s after this call.
    toast.HideAnimated();
    Run(0.1f);
    EXPECT_TRUE(handle);
    Run(0.15f);
    EXPECT_FALSE(handle);
}

class CenterLabelTest : public TimedPopupsTest {
protected:
    Popup_CenterLabel& OpenLabel() {
        Popup_CenterLabel& label = Open<Popup_CenterLabel>();
        label.Initialize("Not enough rubies", engine::Color{1, 1, 1, 1});
        return label;
    }
    // Rise and drift move contentsRT, whereas SetFade lifts the popup's own transform, so the
    // tests read two different positions.
    static float BodyY(const Popup_CenterLabel& label) { return label.contentsRT->Transform().AnchoredPosition().y; }
};

TEST_F(CenterLabelTest, RisesWhileFadingInThenDriftsAndClosesAfterThreePointFourSeconds) {
    Popup_CenterLabel& label = OpenLabel();
    engine::Handle<Popup_CenterLabel> handle(label);
    EXPECT_FALSE(label.blockRaycasts);
    EXPECT_EQ(label.text->text, "Not enough rubies");
    EXPECT_FLOAT_EQ(BodyY(label), -500);
    EXPECT_EQ(label.contentsRT->Transform().LocalScale().x, 0.5f);
    Run(0.2f);
    EXPECT_NEAR(BodyY(label), -440, 0.5f);
    EXPECT_EQ(label.contentsRT->Transform().LocalScale().x, 1);
    // The first 0.2 s lift the body by 60, from -500 to -440; this whole second adds only about
    // 15. With the next run the label is 3.3 s old and alive, and at 3.5 s it is gone.
    Run(1);
    EXPECT_NEAR(BodyY(label), -425, 0.5f);
    Run(2.1f);
    EXPECT_TRUE(handle);
    Run(0.2f);
    EXPECT_FALSE(handle);
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Removed:Name=Popup_CenterLabel"));
}

TEST_F(CenterLabelTest, SetFadeDimsByStepUntilTheLabelFadesOut) {
    // Alpha follows 0.4 - 0.2 * step, so step 2 is fully transparent. The lift of 30 is the same
    // for each step.
    const std::pair<int, float> steps[] = {{0, 0.4f}, {1, 0.2f}, {2, 0.0f}};
    for (const auto& [step, alpha] : steps) {
        Popup_CenterLabel& label = OpenLabel();
        Run(0.25f);
        label.SetFade(step);
        Run(0.45f);
        EXPECT_NEAR(Alpha(label), alpha, 1e-4f) << "step " << step;
        EXPECT_NEAR(label.Transform().LocalPosition().y, 30, 1e-3f);
    }
    Popup_CenterLabel& fading = OpenLabel();
    Run(0.25f);
    fading.HideAnimated();
    // Must have no effect once the label is fading out: the position stays at 0 instead of rising
    // to 30 while alpha keeps falling.
    fading.SetFade(0);
    Run(0.1f);
    EXPECT_LT(Alpha(fading), 1);
    EXPECT_NEAR(fading.Transform().LocalPosition().y, 0, 1e-3f);
}

TEST_F(TimedPopupsTest, ACentreToastShowsItsIconOnlyForAKnownIdAndReportsItsOpening) {
    Popup_CenterToast& toast = Open<Popup_CenterToast>();
    // With a single icon in the list 0 is the only known id; the 3 used below lies outside it and
    // switches the image off.
    toast.spriteIcons = {{"Images/Icons/ClanMoney"}};
    ShowCenterToast message;
    message.iconID = 0;
    message.text = "Clan attendance";
    message.addClanMoney = 1200;
    toast.Initialize(message);
    EXPECT_TRUE(toast.imgIcon->Enabled());
    EXPECT_EQ(toast.txtTitle->text, "Clan attendance");
    EXPECT_EQ(toast.txtPrice->text, "1200");
    message.iconID = 3;
    toast.Initialize(message);
    EXPECT_FALSE(toast.imgIcon->Enabled());
    Frame();
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Added:Name=Popup_CenterToast"));
    engine::Handle<Popup_CenterToast> handle(toast);
    Run(3.5f);
    EXPECT_FALSE(handle);
}

}  // namespace
