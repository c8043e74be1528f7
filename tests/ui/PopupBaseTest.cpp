#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakePopupHost.h"
#include "app/core/GameEvent.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "net/WorldClient.h"
#include "ui/Popup_Alert.h"
#include "ui/UIPanel.h"
#include "ui/UIPopup.h"

// Popups and scenes are global classes: their class name is what they report.
class Popup_Probe : public UIPopup {
public:
    int refreshes = 0;
    std::vector<GameEventType> events;

    void Refresh() override { ++refreshes; }
    void HandleEvent(GameEvent& e) override { events.push_back(e.type); }
};

namespace {

using ::testing::ElementsAre;
using ui::testing::FakePopupHost;

class PopupBaseTest : public ::testing::Test {
protected:
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine_.Step(1.0f / 60);
    }
    template <class T>
    T& Open() {
        return engine::SceneObject::Create(UIPopup::ClassName<T>()).template AddComponent<T>();
    }

    engine::Engine engine_;
    FakePopupHost host_;
};

TEST_F(PopupBaseTest, ClassNameIsThePlainClassName) {
    EXPECT_EQ(UIPopup::ClassName<Popup_Alert>(), "Popup_Alert");
    EXPECT_EQ(Open<Popup_Probe>().ClassName(), "Popup_Probe");
}

TEST_F(PopupBaseTest, FirstFrameRefreshesThenReportsAddedAndHideReportsRemoved) {
    Popup_Probe& popup = Open<Popup_Probe>();
    engine::Handle<Popup_Probe> handle(popup);
    EXPECT_EQ(popup.refreshes, 0);
    Frame();
    EXPECT_EQ(popup.refreshes, 1);
    popup.Hide();
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Added:Name=Popup_Probe", "Popup_Removed:Name=Popup_Probe"));
    EXPECT_THAT(host_.removed, ElementsAre("Popup_Probe"));
    Frame();
    EXPECT_FALSE(handle);
}

TEST_F(PopupBaseTest, ClosedBeforeItsFirstFrameReportsOnlyRemoved) {
    Open<Popup_Probe>().Hide();
    Frame();
    EXPECT_THAT(host_.AnalyticsLines(), ElementsAre("Popup_Removed:Name=Popup_Probe"));
}

TEST_F(PopupBaseTest, HideTwiceReportsTheRemovalOnce) {
    Popup_Probe& popup = Open<Popup_Probe>();
    popup.Hide();
    popup.Hide();
    EXPECT_EQ(host_.analytics.size(), 1u);
    EXPECT_EQ(host_.removed.size(), 1u);
}

TEST_F(PopupBaseTest, ListensToTheHubAndTheConnectionsWhileItLives) {
    Popup_Probe& popup = Open<Popup_Probe>();
    host_.events.DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    WorldClient::Get().DispatchEvent(GameEventType::SOCKET_CONNECTED);
    EXPECT_THAT(popup.events, ElementsAre(GameEventType::MY_PLAYER_UPDATED, GameEventType::SOCKET_CONNECTED));
    popup.Hide();
    Frame();
    // Gone: a dispatch reaches nobody and nothing dangles.
    host_.events.DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    WorldClient::Get().DispatchEvent(GameEventType::SOCKET_CONNECTED);
}

TEST_F(PopupBaseTest, OkAndCancelPlayTheClickThenClose) {
    Open<Popup_Probe>().OnCancel();
    EXPECT_THAT(host_.sounds, ElementsAre("click"));
    EXPECT_EQ(host_.removed.size(), 1u);
}

TEST_F(PopupBaseTest, AlertAnswersOnceWhateverIsPressed) {
    std::vector<int> results;
    Popup_Alert& alert = Open<Popup_Alert>();
    alert.Initialize(Popup_Alert::Type::YES_NO, "Sure?", [&](int r) { results.push_back(r); }, -1, -1);
    alert.OnOK();
    alert.OnOK();
    alert.OnNo();
    EXPECT_THAT(results, ElementsAre(1));
}

TEST_F(PopupBaseTest, BackKeyOnAnAlertReportsNo) {
    std::vector<int> results;
    Popup_Alert& alert = Open<Popup_Alert>();
    alert.Initialize(Popup_Alert::Type::OK, "Done", [&](int r) { results.push_back(r); }, -1, -1);
    alert.OnCancel();
    EXPECT_THAT(results, ElementsAre(0));
}

class Scene_Probe : public UIPanel {
public:
    int refreshes = 0;
    int events = 0;
    void Refresh() override { ++refreshes; }
    void HandleEvent(GameEvent&) override { ++events; }
};

TEST_F(PopupBaseTest, PanelRefreshesOnItsFirstFrameAndListensWhileItLives) {
    Scene_Probe& panel = engine::SceneObject::Create("Scene").AddComponent<Scene_Probe>();
    Frame();
    EXPECT_EQ(panel.refreshes, 1);
    host_.events.DispatchEvent(GameEventType::MY_ROOM_UPDATED);
    EXPECT_EQ(panel.events, 1);
}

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
