/*
 * Drives the debug panel end to end: a click passes through the panel and the edge client to a
 * loopback server, whose received packets show what was sent. The fixture supplies its own state
 * host, so a test decides whether there is a room and whether it plays; the development flag in
 * Constants is the second gate for commands. Clicks that must send nothing are proved by counting
 * packets.
 */
#include "app/components/DebugMode.h"

#include <gtest/gtest.h>

#include "app/core/Constants.h"
#include "app/core/EventPublisher.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/widgets/InputField.h"
#include "net/EdgeClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/Room.h"
#include "state/RoomState.h"
#include "state/StateHost.h"

namespace {

using namespace std::chrono_literals;

// Acts as the global host for as long as it lives. It does not own current; the fixture does,
// through room_.
class RoomHost : public StateHost {
public:
    RoomHost() { StateHost::Set(this); }
    ~RoomHost() { StateHost::Set(nullptr); }
    EventPublisher& Events() override { return events; }
    Room* room() override { return current; }
    MyPlayer* myPlayer() override { return nullptr; }
    void LoadScene(std::string_view) override {}
    void PlayMusic(std::string_view) override {}
    UIPopup* GetPopup(std::string_view) override { return nullptr; }

    EventPublisher events;
    Room* current = nullptr;
};

class DebugModeTest : public ::testing::Test {
protected:
    DebugModeTest() {
        edge_.emplace(loopback::LoopbackServer::Settings{.role = loopback::LoopbackServer::Role::Edge});
        EdgeClient::Get().Connect("127.0.0.1", edge_->port());
        engine::SceneObject& root = engine::SceneObject::Create("DebugMode");
        contents_ = &engine::SceneObject::Create("Contents", &root);
        panel_ = &root.AddComponent<DebugMode>();
        input_ = &engine::SceneObject::Create("Input", contents_).AddComponent<engine::InputField>();
        panel_->inputField = *input_;
    }
    ~DebugModeTest() override {
        EdgeClient::Get().CloseSilently();
        Constants::SetDevelopmentRun(false);
    }

    void Play(int state) {
        TRoom room;
        room.state = state;
        // Assigning room_ destroys the previous Room, so the host's plain pointer has to be set
        // again right after it.
        room_ = std::make_unique<Room>(std::move(room), TRoomConfig{}, TPlayer{});
        host_.current = room_.get();
    }

    // The count is a total since the start of the test, not since the last call, which is why the
    // callers ask for 3 and then for 4.
    std::vector<std::string> Said(std::size_t count) {
        std::vector<std::string> texts;
        for (const auto& packet : edge_->WaitForPackets(Packet::Type::Say, count, 2s)) {
            texts.push_back(Utility::Get<Say>(*packet)->text);
        }
        return texts;
    }

    engine::Engine engine_;
    RoomHost host_;
    std::optional<loopback::LoopbackServer> edge_;
    std::unique_ptr<Room> room_;
    engine::SceneObject* contents_ = nullptr;
    DebugMode* panel_ = nullptr;
    engine::InputField* input_ = nullptr;
};

TEST_F(DebugModeTest, CommandsGoAsSayOnlyInDevelopmentRunsWhileTheRoomPlays) {
    Constants::SetDevelopmentRun(true);
    panel_->ClickButton(0);  // no room
    Play(RoomState::IDLE);
    panel_->ClickButton(0);  // not playing
    Play(RoomState::PLAYING);
    panel_->ClickButton(0);
    // The field was empty for the first command, hence "/buff " ending in a space. Of 19, 20 and
    // -2 only one sends a command.
    input_->SetText("12");
    panel_->ClickButton(13);
    panel_->ClickButton(19);
    panel_->ClickButton(20);
    panel_->ClickButton(-2);
    EXPECT_EQ(Said(3), (std::vector<std::string>{"/buff ", "/timer 12", "/BotIsDebugMode"}));

    Constants::SetDevelopmentRun(false);
    panel_->ClickButton(2);
    Constants::SetDevelopmentRun(true);
    // This command closes the sequence: had the click before it sent something, the server would
    // hold 5 packets by now, not 4.
    panel_->ClickButton(16);
    EXPECT_EQ(Said(4).back(), "/win");  // "/end" was never sent
    EXPECT_EQ(edge_->ReceivedPackets().size(), 4u);
}

TEST_F(DebugModeTest, TheToggleWorksOnlyWhileTheRoomPlays) {
    panel_->ClickButton(-1);
    EXPECT_TRUE(contents_->ActiveSelf());
    Play(RoomState::PLAYING);
    panel_->ClickButton(-1);
    EXPECT_FALSE(contents_->ActiveSelf());
    panel_->ClickButton(-1);
    EXPECT_TRUE(contents_->ActiveSelf());
}

TEST_F(DebugModeTest, ThePanelShowsOnlyInDevelopmentRuns) {
    for (const bool development : {false, true}) {
        // Set before the holder is activated, since the canvas is read right after that with no
        // frame in between.
        Constants::SetDevelopmentRun(development);
        engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
        engine::SceneObject& holder = engine::SceneObject::Create("Holder");
        holder.SetActive(false);
        holder.AddComponent<DebugMode>().canvas = canvas;
        holder.SetActive(true);  // created once active, its fields set
        EXPECT_EQ(canvas.ActiveSelf(), development);
    }
}

}  // namespace
