/*
 * Checks which events reach a component based on EventBehaviour, and during which part of its
 * life. Part writes its refreshes and the events it receives into one list, so their order can be
 * compared as well as their presence. The test raises one event from each publisher before the
 * first frame, after it and after the object is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubFixture.h"
#include "app/EventBehaviour.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"

namespace hub_testing {
namespace {

// Notes its refreshes and the events that reach it.
class Part : public EventBehaviour {
public:
    void Refresh() override { seen.push_back("refresh"); }
    void HandleEvent(GameEvent& e) override {
        switch (e.type) {
            case GameEventType::MY_PLAYER_UPDATED: seen.push_back("hub"); break;
            case GameEventType::SOCKET_CONNECTED: seen.push_back("world"); break;
            case GameEventType::EDGE_SOCKET_CONNECTED: seen.push_back("edge"); break;
            default: break;
        }
    }
    std::vector<std::string> seen;
};

// Turns the world connection off and inherits the recording, so only hub events should be left in
// its list.
class HubOnlyPart : public Part {
public:
    bool listenWorldEvents() const override { return false; }
};

class EventBehaviourTest : public HubTest {
protected:
    // One event from each publisher: the hub, the world and the edge connection.
    void RaiseOnEach() {
        hub_.DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
        WorldClient::Get().DispatchEvent(GameEventType::SOCKET_CONNECTED);
        EdgeClient::Get().DispatchEvent(GameEventType::EDGE_SOCKET_CONNECTED);
    }
};

TEST_F(EventBehaviourTest, ListensToTheHubAndTheWorldFromItsFirstFrameUntilItGoes) {
    engine::SceneObject& object = engine::SceneObject::Create("Part");
    Part& part = object.AddComponent<Part>();
    RaiseOnEach();  // before its first frame
    EXPECT_TRUE(part.seen.empty());

    Frame();
    RaiseOnEach();
    // Part would note an edge event as well; that none is listed shows that it does not listen to
    // that connection by default.
    EXPECT_EQ(part.seen, (std::vector<std::string>{"refresh", "hub", "world"}));

    HubOnlyPart& hubOnly = engine::SceneObject::Create("HubOnly").AddComponent<HubOnlyPart>();
    Frame();
    RaiseOnEach();
    EXPECT_EQ(hubOnly.seen, (std::vector<std::string>{"refresh", "hub"}));

    object.Destroy();
    Frame();
    // The first part is gone by now, so its list is not read again. This round shows that its
    // going leaves the other listener connected, which gains one more "hub" and no second refresh.
    RaiseOnEach();
    EXPECT_EQ(hubOnly.seen, (std::vector<std::string>{"refresh", "hub", "hub"}));
}

}  // namespace
}  // namespace hub_testing
