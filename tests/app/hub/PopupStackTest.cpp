/*
 * Checks the hub's stack of open popups: how they are found, hidden, offered the back key and
 * dropped when destroyed. Most tests open popups with Show(), which builds a template in memory,
 * so no resource file is involved. Lookups answer from the newest to the oldest and skip a hidden
 * popup at once, while its object leaves the scene only with the next frame. Tests that look at
 * children or analytics therefore run frames in between.
 */
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "engine/Log.h"

namespace hub_testing {
namespace {

class PopupStackTest : public HubTest {};

TEST_F(PopupStackTest, LookupsByClassAreNewestFirstAndNoneWhenThereIsNone) {
    TestPopup& first = Show();
    OtherPopup& other = Show<OtherPopup>();
    TestPopup& second = Show();

    EXPECT_EQ(hub_.GetPopup<TestPopup>(), &second);
    EXPECT_EQ(hub_.GetPopups<TestPopup>(), (std::vector<TestPopup*>{&second, &first}));
    // Asking for the base class mixes all classes but keeps the order, newest first.
    EXPECT_EQ(hub_.GetPopups<UIPopup>(), (std::vector<UIPopup*>{&second, &other, &first}));
    first.Hide();
    second.Hide();
    EXPECT_EQ(hub_.GetPopup<TestPopup>(), nullptr);
    // The typed lookup gives nullopt when nothing is left, unlike Named(), which gives an empty
    // list.
    EXPECT_EQ(hub_.GetPopups<TestPopup>(), std::nullopt);
    EXPECT_EQ(hub_.GetPopup<OtherPopup>(), &other);
}

TEST_F(PopupStackTest, PopupsAboveTheHubAreFoundAndHiddenByTheirClassName) {
    const std::string testPopup = UIPopup::ClassName<TestPopup>();
    TestPopup& first = Show();
    OtherPopup& other = Show<OtherPopup>();
    TestPopup& second = Show();
    EXPECT_EQ(hub_.popups.Named(testPopup), (std::vector<UIPopup*>{&second, &first}));
    EXPECT_TRUE(hub_.popups.Named("Popup_Nowhere").empty());

    hub_.HideAllPopups(testPopup);
    EXPECT_TRUE(first.IsHidden());
    EXPECT_TRUE(second.IsHidden());
    EXPECT_TRUE(hub_.popups.Named(testPopup).empty());
    EXPECT_FALSE(other.IsHidden());
}

TEST_F(PopupStackTest, PopupsOpenUnderTheScenesPopupLayerAndReportAddedOnTheirFirstFrameAndRemovedOnHide) {
    TestPopup& first = Show();
    EXPECT_EQ(first.Owner().Parent(), &layer_);
    // The popup is in the layer already, but its Added event waits for its first frame.
    EXPECT_TRUE(Analytics().empty());
    Frame();
    OtherPopup& second = Show<OtherPopup>();
    Frame();
    second.Hide();
    first.Hide();
    // Hidden popups are taken out of the layer during this frame. The Removed events follow the
    // order of hiding, here the second popup before the first.
    Frame();

    EXPECT_EQ(Analytics(), (std::vector<std::string>{"Popup_Added:hub_testing::TestPopup",
                                                    "Popup_Added:hub_testing::OtherPopup",
                                                    "Popup_Removed:hub_testing::OtherPopup",
                                                    "Popup_Removed:hub_testing::TestPopup"}));
    EXPECT_EQ(layer_.ChildCount(), 0u);
}

TEST_F(PopupStackTest, WithoutAPopupLayerPopupsOpenUnderTheSceneObject) {
    scene_.trPopup = {};
    EXPECT_EQ(Show().Owner().Parent(), &sceneObject_);
}

TEST_F(PopupStackTest, HidingByClassSparesTheExceptionAndSaysWhetherAnythingWasHidden) {
    TestPopup& only = Show();
    OtherPopup& other = Show<OtherPopup>();
    // The only popup of the class is the exception, so nothing is hidden and the answer is false.
    EXPECT_FALSE(hub_.HideAllPopupByType<TestPopup>(&only));
    EXPECT_EQ(hub_.GetPopup<TestPopup>(), &only);

    TestPopup& second = Show();
    EXPECT_TRUE(hub_.HideAllPopupByType<TestPopup>(&second));
    EXPECT_TRUE(only.IsHidden());
    EXPECT_FALSE(second.IsHidden());

    Show();
    // Without an exception both remaining popups of the class go, and the popup of the other class
    // stays open.
    hub_.HideAllPopups<TestPopup>();
    EXPECT_EQ(hub_.GetPopups<TestPopup>(), std::nullopt);
    EXPECT_EQ(hub_.GetPopup<OtherPopup>(), &other);
}

TEST_F(PopupStackTest, TheBackKeyClosesOnlyACancelablePopupOnTopAndIsTakenByAnyPopup) {
    EXPECT_FALSE(hub_.BackPopup());  // nothing open: the scene acts

    TestPopup& below = Show();
    // The first argument makes this popup not cancelable. Lying on top, it shields the one below
    // from the back key.
    TestPopup& fixed = Show(false);
    EXPECT_TRUE(hub_.BackPopup());  // taken, though nothing closes
    EXPECT_FALSE(fixed.IsHidden());
    EXPECT_FALSE(below.IsHidden());

    // HidePopup looks past a popup that may not be cancelled.
    EXPECT_TRUE(hub_.HidePopup());
    EXPECT_TRUE(below.IsHidden());
    // Only the popup that cannot be cancelled is left, so there is nothing to hide.
    EXPECT_FALSE(hub_.HidePopup());

    fixed.cancelable = true;
    EXPECT_TRUE(hub_.BackPopup());
    EXPECT_TRUE(fixed.IsHidden());
    EXPECT_FALSE(hub_.BackPopup());
}

TEST_F(PopupStackTest, PopupsDestroyedWithoutHidingLeaveTheStackAndAreNeverOfferedTheBackKey) {
    // Only popups that block raycasts count for isPopupOpening(), so this one does not keep it
    // true once the other is gone.
    TestPopup& kept = Show(true, false);
    TestPopup& blocking = Show(true, true);
    EXPECT_TRUE(hub_.isPopupOpening());

    blocking.Owner().Destroy();  // as when its scene goes
    // No frame has run yet, so the lookups must skip a popup as soon as its object is marked
    // destroyed.
    EXPECT_FALSE(hub_.isPopupOpening());
    EXPECT_EQ(hub_.GetPopups<TestPopup>(), (std::vector<TestPopup*>{&kept}));
    EXPECT_TRUE(hub_.BackPopup());
    EXPECT_TRUE(kept.IsHidden());

    Show();
    // Destroying the scene takes the popup layer and its popups along, and the hub is then left
    // without a current scene.
    sceneObject_.Destroy();
    Frame();
    EXPECT_EQ(hub_.GetPopup<UIPopup>(), nullptr);
    EXPECT_FALSE(hub_.BackPopup());
    EXPECT_EQ(hub_.scene(), nullptr);
}

TEST_F(PopupStackTest, AMissingTemplateIsLoggedAndGivesNone) {
    engine::LogCapture log;
    EXPECT_EQ(hub_.ShowPopup("Popup_Nowhere"), nullptr);
    // The class is registered as a component, but no template file carries its name; Show() avoids
    // the need for one by parsing its own.
    EXPECT_EQ(hub_.ShowPopup<TestPopup>(), nullptr);  // a class without a template
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to ShowPopup(Popup_Nowhere)"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to ShowPopup(hub_testing::TestPopup)"));
    EXPECT_EQ(hub_.GetPopup<UIPopup>(), nullptr);
}

TEST_F(PopupStackTest, ATemplateWithoutAPopupIsRefusedAndItsInstanceDestroyed) {
    engine::LogCapture log;
    auto prefab = engine::Template::Parse(R"({"name": "Plain"})", "Plain");
    EXPECT_EQ(hub_.ShowPopupWithPrefab(*prefab), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Plain' carries no popup"));
    // The refused instance is removed during a frame, so the layer can be checked for leftovers
    // only after one.
    Frame();
    EXPECT_EQ(layer_.ChildCount(), 0u);
}

}  // namespace
}  // namespace hub_testing
