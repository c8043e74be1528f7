#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "RoomsFixture.h"
#include "app/core/Constants.h"
#include "devmatch/Match.h"
#include "devmatch/Rooms.h"
#include "devmatch/Scenario.h"
#include "devworld/DevEdge.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Preferences.h"
#include "popups/Popup_SelectMode.h"
#include "state/Room.h"

namespace rooms_test {
namespace {

// The road of a development run from the mode picker into the scripted
// match: the development world answers on the world connection, its rooms
// and the scripted match on the edge one, dispatched as the program does.
class PlayRoadTest : public RoomsTest {
protected:
    PlayRoadTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("playroad_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          store_(folder_ / "players.json",
                 *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml",
                                                      devworld::PlayerStore::kSingleDeckSize)),
          dev_(store_, {}),
          match_(*devmatch::Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json"), [] { return 0.0; }),
          rooms_([](std::int32_t) { return std::vector<Packet>{}; }) {
        PlatformServices services;
        services.video = std::make_unique<WatchedVideo>();
        PlatformServices::Install(std::move(services));
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        edge_.SetHandler([this](const Packet& request) { return devEdge_.Answer(request); });
        // The world's sign-in, as the login scene hands it to the hub.
        Login login;
        std::vector<Packet> answer = dev_.AnswerWorld(scene_test::MakePacket(Packet::Type::Login, login));
        std::optional<LoginResult> signedIn = Utility::Get<LoginResult>(answer.at(0));
        snsID_ = signedIn->snsID;
        // The edge sign-in names the player by the id the sign-in stored.
        engine::Preferences::Get().SetString(Constants::Key::SNS_ID, snsID_);
        GameManager::Get().HandleLoginResult(std::move(*signedIn));
    }
    ~PlayRoadTest() override {
        PlatformServices::Reset();
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    devworld::PlayerStore store_;
    devworld::DevWorld dev_;
    devmatch::Match match_;
    devmatch::DevRooms rooms_;
    devworld::DevEdge devEdge_{store_, dev_, match_, &rooms_};
    std::string snsID_;
};

TEST_F(PlayRoadTest, AModePickedInTheLobbyLeadsIntoTheScriptedMatch) {
    struct Case {
        int mode;
        bool video;  // no ticket: bought with a watched video first
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.mode);
        if (Current()->Name() != "Scene_Lobby") Enter("Scene_Lobby");
        // The play button opens the picker with no arguments.
        auto* picker = dynamic_cast<Popup_SelectMode*>(GameManager::Get().ShowPopup("Popup_SelectMode"));
        ASSERT_NE(picker, nullptr);
        Frame();
        picker->OnCell(c.mode);
        if (c.video) {
            ASSERT_TRUE(AlertText().has_value());
            GameManager::Get().GetPopup<Popup_Alert>()->OnOK();
        }
        ASSERT_TRUE(FramesUntil([this] { return Current() && Current()->Name() == "Scene_Game"; }));
        ASSERT_NE(GameManager::Get().room(), nullptr);
        EXPECT_EQ(GameManager::Get().GetPopup<Popup_SelectMode>(), nullptr);
        if (c.video) {
            EXPECT_EQ(store_.Player(snsID_)->privateBag->items.back().dataID, Popup_SelectMode::TICKET_COOPERATIVE);
        }
    }
}

}  // namespace
}  // namespace rooms_test
