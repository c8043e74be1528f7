/*
 * Checks the popups the hub opens on its own account: the loading overlay, toasts, alerts and the
 * reaction to a server status. The overlay is a single shared object that belongs to the current
 * scene and takes the back key while it is up. Toasts are kept last in the popup layer so that
 * they are drawn over the rest. For a status, the message decides whether something is shown and
 * the options decide how, while the sign of the number alone gives the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "HubFixture.h"
#include "net/schema/StatusCode.h"
#include "ui/Popup_Alert.h"
#include "ui/Popup_CenterLabel.h"
#include "ui/Popup_Loading.h"
#include "ui/Popup_Toast.h"

namespace hub_testing {
namespace {

class OverlaysTest : public HubTest {
protected:
    static bool ProgressShown(const Popup_Loading& overlay) { return overlay.txtProgress->Owner().ActiveSelf(); }
};

TEST_F(OverlaysTest, ShowingTheOverlayTwiceSharesItAndHidesItsPercentageOneHideRemovesIt) {
    Popup_Loading* overlay = hub_.ShowLoading();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(hub_.isLoading());
    // The percentage is cut off, not rounded: 0.999 shows 99%, so 100% does not appear before the
    // work is complete.
    hub_.SetLoadingProgress(0.999f);
    EXPECT_TRUE(ProgressShown(*overlay));
    EXPECT_EQ(overlay->txtProgress->text, "99%");

    // A second request returns the same overlay and resets its look. Requests are not counted, so
    // the single HideLoading below ends both.
    EXPECT_EQ(hub_.ShowLoading(), overlay);
    EXPECT_FALSE(ProgressShown(*overlay));
    EXPECT_EQ(hub_.GetPopups<Popup_Loading>()->size(), 1u);

    hub_.HideLoading();
    EXPECT_FALSE(hub_.isLoading());
    EXPECT_TRUE(overlay->IsHidden());
    hub_.SetLoadingProgress(0.5f);  // no overlay: nothing to do
    Popup_Loading* next = hub_.ShowLoading();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->Id(), overlay->Id());
}

TEST_F(OverlaysTest, TheOverlayGoesWithItsSceneAndNeedsOne) {
    ASSERT_NE(hub_.ShowLoading(), nullptr);
    // Destruction is carried out in the next frame, after which the hub has neither a scene nor an
    // overlay.
    sceneObject_.Destroy();
    Frame();
    EXPECT_FALSE(hub_.isLoading());
    EXPECT_EQ(hub_.ShowLoading(), nullptr);  // between scenes

    engine::SceneObject::Create("Next").AddComponent<Scene_Base>();
    Popup_Loading* fresh = hub_.ShowLoading();
    ASSERT_NE(fresh, nullptr);
    // This scene has no popup layer set, so the overlay hangs directly under the scene object.
    EXPECT_EQ(fresh->Owner().Parent()->Name(), "Next");
}

TEST_F(OverlaysTest, TheBackKeyIsSwallowedWhileLoading) {
    TestPopup& popup = Show();
    Popup_Loading* overlay = hub_.ShowLoading();
    // True means the key was taken, so the scene will not act on it, although neither the popup
    // nor the overlay closes.
    EXPECT_TRUE(hub_.BackPopup());
    EXPECT_FALSE(popup.IsHidden());
    EXPECT_FALSE(overlay->IsHidden());

    hub_.HideLoading();
    EXPECT_TRUE(hub_.BackPopup());
    EXPECT_TRUE(popup.IsHidden());
}

TEST_F(OverlaysTest, TheToastStaysOnTopOfPopupsOpenedAfterItAndOneReplacesTheOther) {
    hub_.ShowToast("Saved");
    Popup_Toast* first = hub_.GetPopup<Popup_Toast>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text->text, "Saved");
    Show();
    Show<OtherPopup>();
    // Two popups were opened after the toast, yet it is still the last child, and the last child
    // is drawn on top.
    EXPECT_EQ(LayerOrder().back(), "Popup_Toast");

    hub_.ShowToast("Sent");
    Popup_Toast* second = hub_.GetPopup<Popup_Toast>();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->text->text, "Sent");
    // The first toast is still fading, so both are in the layer under the same name; only
    // comparing the objects tells which is on top.
    EXPECT_EQ(&layer_.GetChild(layer_.ChildCount() - 1), &second->Owner());
    // A handle turns empty when its object is destroyed, which a plain pointer cannot show.
    const engine::Handle<Popup_Toast> fading = first;
    Frame(30);  // the first fades out and closes
    EXPECT_FALSE(fading);
    EXPECT_FALSE(second->IsHidden());
}

TEST_F(OverlaysTest, AlertsAreInitialisedWithTheirValues) {
    // -1 stands for no answer yet, so the 1 below must have come from OK.
    int answer = -1;
    Popup_Alert* alert = hub_.ShowAlert(Popup_Alert::Type::YES_NO, "Leave?", [&](int result) { answer = result; });
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->txtDesc->text, "Leave?");
    alert->OnOK();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(hub_.GetPopup<Popup_Alert>(), nullptr);
}

class CommonStatusTest : public HubTest {};

TEST_F(CommonStatusTest, ANonEmptyMessageIsShownWhateverTheStatusAndTheResultIsTheStatusSign) {
    enum class Shown { Nothing, Alert, CenterLabel };
    // Success follows the sign of the number: 5 succeeds, while the two offline codes fail in
    // spite of their names. A message is shown only if it is not empty and verbose is set;
    // showCenterLabel then picks the label over the alert.
    struct Case {
        int status;
        const char* message;
        bool showCenterLabel;
        bool verbose;
        bool success;
        Shown shown;
    };
    const Case cases[] = {
        {5, "Done", false, true, true, Shown::Alert},
        {StatusCode::FAILED, "", false, true, false, Shown::Nothing},
        {StatusCode::SUCCESS_INVITED_OFFLINE, "", false, true, false, Shown::Nothing},
        {StatusCode::SUCCESS_SENT_OFFLINE, "", false, true, false, Shown::Nothing},
        {StatusCode::BAG_FULL, "Your bag is full", false, true, false, Shown::Alert},
        {StatusCode::BAG_FULL, "Your bag is full", true, true, false, Shown::CenterLabel},
        {StatusCode::SUCCESS, "Claimed", true, true, true, Shown::CenterLabel},
        {StatusCode::FAILED, "Quiet", true, false, false, Shown::Nothing},
        {StatusCode::FAILED, "Quiet", false, false, false, Shown::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " '" + c.message + "'");
        // The record runs on across the cases, so the sounds of this case are those added after
        // this point.
        const std::size_t playedBefore = sounds_->Played().size();
        EXPECT_EQ(hub_.HandleCommonStatus(c.status, c.message, {.showCenterLabel = c.showCenterLabel, .verbose = c.verbose}), c.success);

        Popup_Alert* alert = hub_.GetPopup<Popup_Alert>();
        Popup_CenterLabel* label = hub_.GetPopup<Popup_CenterLabel>();
        EXPECT_EQ(alert != nullptr, c.shown == Shown::Alert);
        EXPECT_EQ(label != nullptr, c.shown == Shown::CenterLabel);
        if (alert) {
            EXPECT_EQ(alert->txtDesc->text, c.message);
        }
        if (label) {
            EXPECT_EQ(label->text->text, c.message);
            // The text stays white for failures and successes alike.
            EXPECT_EQ(label->text->color, (engine::Color{1, 1, 1, 1}));
        }
        const std::vector<std::string> played(sounds_->Played().begin() + playedBefore, sounds_->Played().end());
        // The sound goes with the centre label and not with failure: "Claimed" plays it although
        // it succeeds, and an alert for a full bag does not.
        EXPECT_EQ(std::ranges::count(played, "Sounds/ui_fail") == 1, c.shown == Shown::CenterLabel);
        // Clears the screen, or the next case would find this one's popup.
        hub_.HideAllPopups<UIPopup>();
    }
}

TEST_F(CommonStatusTest, ClosingTheAlertHasNoFurtherEffect) {
    EXPECT_FALSE(hub_.HandleCommonStatus(StatusCode::NOT_ENOUGH_CASH_MONEY, "Not enough rubies"));
    Popup_Alert* alert = hub_.GetPopup<Popup_Alert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(hub_.BackPopup());
    EXPECT_TRUE(alert->IsHidden());
    // Looking up the base class covers each kind of popup, so closing the alert has opened no
    // follow-up.
    EXPECT_EQ(hub_.GetPopup<UIPopup>(), nullptr);
}

}  // namespace
}  // namespace hub_testing
