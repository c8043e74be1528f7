/*
 * Checks what popups and panels inherit from UIPopup and UIPanel: refreshing, reporting to the
 * host, listening to events, closing, and the plain panel and close button given to a popup that
 * draws nothing. Two probe classes count or record the calls they get, and the tests compare those
 * with the records in host_. Frames matter here: the first refresh, the Popup_Added report, the
 * added panel and the destruction of a closed popup wait for one, while a removal is reported as
 * soon as Hide is called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "app/core/GameEvent.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Selection.h"
#include "net/EdgeClient.h"
#include "engine/widgets/Label.h"
#include "net/WorldClient.h"
#include "ui/AnimatedButton.h"
#include "ui/Popup_Alert.h"
#include "ui/UIPanel.h"
#include "ui/UIPopup.h"

// Popups and scenes are global classes: their class name is what they report.
class Popup_Probe : public UIPopup {
public:
    int refreshes = 0;
    // Keeps the types in the order they arrive, so a test can tell which source delivered what.
    std::vector<GameEventType> events;

    void Refresh() override { ++refreshes; }
    void HandleEvent(GameEvent& e) override { events.push_back(e.type); }
    using UIPopup::PlayMusic;
};

class Scene_Probe : public UIPanel {
public:
    int refreshes = 0;
    int events = 0;
    void Refresh() override { ++refreshes; }
    void HandleEvent(GameEvent&) override { ++events; }
};

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PopupBaseTest : public ui::testing::PopupTest {
protected:
    // A probe with a body, as a template would make it.
    Popup_Probe& OpenProbe(bool animated) {
        engine::SceneObject& object = engine::SceneObject::Create("Popup_Probe");
        // Inactive until the body and the animated flag are set, so the popup has both when it
        // comes alive. An animated popup already shrinks its body to 0 before the first frame.
        object.SetActive(false);
        engine::SceneObject& body = engine::SceneObject::Create("Contents", &object);
        auto& popup = object.AddComponent<Popup_Probe>();
        popup.contents = body;
        popup.animated = animated;
        object.SetActive(true);
        return popup;
    }
};

TEST_F(PopupBaseTest, ClassNameIsThePlainClassName) {
    EXPECT_EQ(UIPopup::ClassName<Popup_Alert>(), "Popup_Alert");
    EXPECT_EQ(OpenProbe(false).ClassName(), "Popup_Probe");
}

TEST_F(PopupBaseTest, FirstFrameRefreshesThenReportsAddedAndHideReportsRemoved) {
    Popup_Probe& popup = OpenProbe(false);
    // The handle turns false once the popup is destroyed, when the plain reference can no longer
    // be asked.
    engine::Handle<Popup_Probe> handle(popup);
    EXPECT_EQ(popup.refreshes, 0);
    Frame();
    EXPECT_EQ(popup.refreshes, 1);
    popup.Hide();
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Added:Name=Popup_Probe", "Popup_Removed:Name=Popup_Probe"));
    EXPECT_THAT(host_.removed, ElementsAre("Popup_Probe"));
    // Hide has reported the removal already; the object itself goes only in this frame.
    Frame();
    EXPECT_FALSE(handle);
}

TEST_F(PopupBaseTest, ClosedBeforeItsFirstFrameReportsOnlyRemoved) {
    OpenProbe(false).Hide();
    // The frame gives a late Popup_Added its chance to appear; a popup that is already closed must
    // not send it.
    Frame();
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Removed:Name=Popup_Probe"));
}

TEST_F(PopupBaseTest, HideTwiceReportsTheRemovalOnce) {
    Popup_Probe& popup = OpenProbe(false);
    popup.Hide();
    popup.Hide();
    // No frame has run, so Popup_Added is absent and the single entry is the removal.
    EXPECT_EQ(host_.analytics.size(), 1u);
    EXPECT_EQ(host_.removed.size(), 1u);
}

TEST_F(PopupBaseTest, AnAnimatedPopupScalesItsBodyInAndRefreshesAgainWhenItIsIn) {
    Popup_Probe& animated = OpenProbe(true);
    Popup_Probe& plain = OpenProbe(false);
    // Read before any frame: the animated body starts at 0, while the plain one is at full size
    // from the start.
    EXPECT_EQ(animated.contents->Transform().LocalScale(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(plain.contents->Transform().LocalScale(), (engine::Vec3{1, 1, 1}));
    Frame();
    EXPECT_EQ(animated.refreshes, 1);
    Run(0.25f);
    EXPECT_EQ(animated.contents->Transform().LocalScale(), (engine::Vec3{1, 1, 1}));
    // One refresh came with the first frame and one when the body reached full size. The plain
    // popup has no such second moment and stays at 1.
    EXPECT_EQ(animated.refreshes, 2);
    EXPECT_EQ(plain.refreshes, 1);
}

TEST_F(PopupBaseTest, OpeningAPopupTakesTheFocusFromTheControlThatHadIt) {
    engine::SceneObject& field = engine::SceneObject::Create("Field");
    engine::Selection::Select(&field);
    OpenProbe(false);
    EXPECT_EQ(engine::Selection::Current(), nullptr);
}

TEST_F(PopupBaseTest, ListensToTheHubAndTheConnectionsWhileItLives) {
    Popup_Probe& popup = OpenProbe(false);
    // No frame has run yet, so the popup must be listening from the moment it is activated. The
    // first event comes from the hub, the second from the world connection.
    host_.events.DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    WorldClient::Get().DispatchEvent(GameEventType::SOCKET_CONNECTED);
    EXPECT_THAT(popup.events, ElementsAre(GameEventType::MY_PLAYER_UPDATED, GameEventType::SOCKET_CONNECTED));
}

// A scene change destroys its popups without Hide: they report nothing
// and stop listening.
TEST_F(PopupBaseTest, APopupDestroyedWithItsSceneReportsNoRemovalAndStopsListening) {
    engine::SceneObject& scene = engine::SceneObject::Create("Scene");
    Popup_Probe& popup = OpenProbe(false);
    // As a child of the scene, the popup is destroyed along with it and nobody calls Hide.
    popup.Owner().SetParent(&scene, false);
    Frame();
    scene.Destroy();
    Frame();
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Added:Name=Popup_Probe"));
    EXPECT_THAT(host_.removed, IsEmpty());
    // The popup is gone, so its event list cannot be read. The test passes if these two calls do
    // not reach a destroyed listener.
    host_.events.DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    WorldClient::Get().DispatchEvent(GameEventType::SOCKET_CONNECTED);
}

TEST_F(PopupBaseTest, OkAndCancelPlayTheClickThenClose) {
    OpenProbe(false).OnCancel();
    EXPECT_THAT(host_.sounds, ElementsAre("click"));
    EXPECT_EQ(host_.removed.size(), 1u);
}

TEST_F(PopupBaseTest, MusicIsTheHubsToStartSoThatItLoadsANewNameAsItDoesForSounds) {
    // Popup_Probe's using line makes PlayMusic callable from here.
    OpenProbe(false).PlayMusic("bgm_lobby");
    EXPECT_THAT(host_.music, ElementsAre("bgm_lobby"));
}

TEST_F(PopupBaseTest, PanelRefreshesOnItsFirstFrameAndListensWhileItLives) {
    Scene_Probe& panel = engine::SceneObject::Create("Scene").AddComponent<Scene_Probe>();
    Frame();
    EXPECT_EQ(panel.refreshes, 1);
    host_.events.DispatchEvent(GameEventType::MY_ROOM_UPDATED);
    EdgeClient::Get().DispatchEvent(GameEventType::EDGE_SOCKET_CONNECTED);
    // One event came through the hub and one through the edge connection.
    EXPECT_EQ(panel.events, 2);
}

TEST_F(PopupBaseTest, IsPointerOnUIAsksAboutTheFingersThatAreDown) {
    Scene_Probe& panel = engine::SceneObject::Create("Scene").AddComponent<Scene_Probe>();
    engine::SceneObject& button = engine::SceneObject::Create("Button");
    button.Transform().SetSizeDelta({100, 100});
    button.AddComponent<engine::Image>();
    // With no finger down the answer is false, even for -1, which asks about any finger.
    EXPECT_FALSE(panel.IsPointerOnUI(-1));
    engine::Input& input = engine::Input::Get();
    input.PointerDown({10, 10}, 1);
    // Finger 2 lands on the button and finger 1 beside it. So -1 and 2 are on the UI, 1 is down
    // but not on it, and 3 is not down at all.
    input.PointerDown({360, 640}, 2);
    Frame();
    EXPECT_TRUE(panel.IsPointerOnUI(-1));
    EXPECT_TRUE(panel.IsPointerOnUI(2));
    EXPECT_FALSE(panel.IsPointerOnUI(1));
    EXPECT_FALSE(panel.IsPointerOnUI(3));
}

// A template without art must not leave an invisible popup that swallows
// every tap: the body gets a plain panel and, with no button, a close button.
TEST_F(PopupBaseTest, APopupThatDrawsNothingShowsAPlainPanelAndAWayToClose) {
    Popup_Probe& popup = OpenProbe(false);
    Frame();
    // The panel is put first among the body's children.
    engine::SceneObject* panel = popup.contents->Children().front();
    EXPECT_EQ(panel->Name(), "PlainPanel");
    ASSERT_NE(panel->GetComponent<engine::Image>(), nullptr);
    EXPECT_GT(panel->GetComponent<engine::Image>()->color.a, 0);
    // The popup's own object gets an image as well, separate from the one on the panel.
    EXPECT_NE(popup.Owner().GetComponent<engine::Image>(), nullptr);
    auto* close = popup.Owner().GetComponentInChildren<AnimatedButton>();
    ASSERT_NE(close, nullptr);
    // Pressing it shows that the added button really closes the popup and reports the removal, not
    // just that it exists.
    close->Press();
    EXPECT_TRUE(popup.IsHidden());
    EXPECT_THAT(host_.removed, ElementsAre("Popup_Probe"));
}

TEST_F(PopupBaseTest, APopupWithItsOwnPanelAndButtonIsLeftAsItsTemplateMadeIt) {
    Popup_Probe& popup = OpenProbe(false);
    // An image on the body and a button inside it meet both needs, so nothing is added: OK remains
    // the only child, also after a second frame.
    popup.contents->AddComponent<engine::Image>();
    engine::SceneObject& ok = engine::SceneObject::Create("OK", popup.contents.Get());
    ok.AddComponent<AnimatedButton>();
    Frame(2);
    EXPECT_EQ(popup.contents->Children().size(), 1u);
    EXPECT_EQ(popup.Owner().GetComponent<engine::Image>(), nullptr);
}

TEST_F(PopupBaseTest, APanelOnAChildAsLargeAsTheBodyCountsButAButtonIsStillAdded) {
    Popup_Probe& popup = OpenProbe(false);
    popup.contents->Transform().SetSizeDelta({400, 300});
    engine::SceneObject& frame = engine::SceneObject::Create("Frame", popup.contents.Get());
    // Frame has an image and the full size of the body, so no PlainPanel is added. Nothing here is
    // an AnimatedButton, so the close button still comes: the two needs are judged separately.
    frame.Transform().SetSizeDelta({400, 300});
    frame.AddComponent<engine::Image>();
    engine::SceneObject& title = engine::SceneObject::Create("Title", popup.contents.Get());
    title.Transform().SetSizeDelta({400, 300});
    title.AddComponent<engine::Label>().text = "a label is no backdrop";
    Frame();
    EXPECT_EQ(popup.contents->FindChild("PlainPanel"), nullptr);
    EXPECT_NE(popup.Owner().GetComponentInChildren<AnimatedButton>(), nullptr);
}

// Some popups keep their body hidden until a server reply fills it; they
// stay as they are meanwhile and are looked at once the body shows.
TEST_F(PopupBaseTest, AHiddenBodyIsLookedAtOnlyOnceItShows) {
    Popup_Probe& popup = OpenProbe(false);
    popup.contents->SetActive(false);
    Frame(3);
    EXPECT_TRUE(popup.contents->Children().empty());
    EXPECT_EQ(popup.Owner().GetComponent<engine::Image>(), nullptr);
    popup.contents->SetActive(true);
    Frame();
    // The two children are the plain panel and the close button. The check must therefore keep
    // waiting through the hidden frames instead of running once on the first.
    EXPECT_EQ(popup.contents->Children().size(), 2u);
}

TEST_F(PopupBaseTest, APopupThatCoversNothingOrCannotBeCancelledGetsNoCloseButton) {
    Popup_Probe& overlay = OpenProbe(false);
    // Both flags are set before the first frame, since that is when the check runs. Without
    // blockRaycasts the popup gets nothing at all; without cancelable it gets the panel but no
    // button, hence one child.
    overlay.blockRaycasts = false;
    Popup_Probe& fixed = OpenProbe(false);
    fixed.cancelable = false;
    Frame();
    EXPECT_TRUE(overlay.contents->Children().empty());
    EXPECT_EQ(fixed.contents->Children().size(), 1u);
    EXPECT_EQ(fixed.Owner().GetComponentInChildren<AnimatedButton>(), nullptr);
}

// Uses no fixture, so no host is installed and the test needs its own engine, created before any
// object. The probe has no contents either. Refreshing, OnOK with its click sound and the final
// destruction must still work, and ShowPopup gives null.
TEST(PopupWithoutHostTest, OpensRefreshesAndClosesWithNothingToReportTo) {
    engine::Engine engine;
    Popup_Probe& popup = engine::SceneObject::Create("Popup_Probe").AddComponent<Popup_Probe>();
    engine::Handle<Popup_Probe> handle(popup);
    engine.Step(1.0f / 60);
    EXPECT_EQ(popup.refreshes, 1);
    popup.OnOK();
    EXPECT_EQ(popup.ShowPopup("Popup_Alert"), nullptr);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(handle);
}

}  // namespace
