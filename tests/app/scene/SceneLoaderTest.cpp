/*
 * Checks the scene loader's timing, fade and callbacks, and how packets are held while a scene
 * changes. The fixture starts in the lobby and notes each scene loaded after that; Receive feeds
 * packets in without a server. A load waits about half a second before the engine starts it, so
 * the tests step frames of chosen lengths across that point. Packets that arrive meanwhile collect
 * in WAITING_PACKETS and are handed on once the change is done or has failed.
 */
#include "app/SceneLoader.h"

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/Log.h"
#include "engine/widgets/Image.h"
#include "net/WorldClient.h"

namespace {

using scene_test::Journal;

class SceneLoaderTest : public scene_test::SceneTest {
protected:
    SceneLoaderTest() {
        Enter("Scene_Lobby");
        // Connected after the lobby has loaded, so loads_ starts empty.
        engine::Scenes::Get().Loaded.Connect([this](const std::string& name) { loads_.push_back(name); });
    }

    // A packet as the world connection's pump hands it out.
    void Receive(Packet::Type type) {
        auto packet = std::make_shared<Packet>();
        packet->type = type;
        // The handlers run inside this call, so a test can check at once, without a frame, whether
        // the packet was held or handled.
        WorldClient::Get().DispatchEvent(GameEventType::SOCKET_GOT_PACKET, Client::PacketPtr(packet));
    }

    float FadeAlpha() { return SceneLoader::Get().img->color.a; }

    std::vector<std::string> loads_;
};

TEST_F(SceneLoaderTest, TwoRequestsInARowMakeOneLoadWithOneFade) {
    int firstLoaded = 0;
    int secondLoaded = 0;
    SceneLoader& loader = SceneLoader::Get();
    ASSERT_NE(loader.img.Get(), nullptr);
    EXPECT_EQ(FadeAlpha(), 0);
    loader.LoadScene("Scene_Game", [&] { ++firstLoaded; }, true);
    // Ignored while the first request is running, along with its callback, which is why
    // secondLoaded stays 0.
    loader.LoadScene("Scene_Game", [&] { ++secondLoaded; }, true);
    EXPECT_TRUE(Current()->gatheringPackets);
    Frame(0.25f);
    // 0.25 + 0.26 = 0.51 seconds, just past the half second in which the screen turns opaque.
    Frame(0.26f);
    EXPECT_NEAR(FadeAlpha(), 1, 0.01);
    ASSERT_TRUE(FramesUntil([&] { return firstLoaded > 0; }));
    EXPECT_EQ(loads_, std::vector<std::string>{"Scene_Game"});
    EXPECT_FALSE(loader.IsLoadInProgress());
    Frame(0.6f);
    Frame(0.1f);
    EXPECT_NEAR(FadeAlpha(), 0, 0.01);
    EXPECT_EQ(secondLoaded, 0);
    EXPECT_EQ(&SceneLoader::Get(), &loader);  // the same loader after the change

    loader.LoadScene("Scene_Game", [&] { ++secondLoaded; }, true);  // already there
    EXPECT_FALSE(loader.IsLoadInProgress());
}

TEST_F(SceneLoaderTest, WithoutTheFadeTheLoadStillWaitsHalfASecond) {
    SceneLoader::Get().LoadScene("Scene_Game", nullptr, false);
    Frame(0.2f);
    Frame(0.2f);
    // After 0.4 seconds nothing has started; the next step makes it 0.6 and passes the limit.
    EXPECT_FALSE(engine::Scenes::Get().IsLoading());
    Frame(0.2f);
    Frame();
    EXPECT_TRUE(engine::Scenes::Get().IsLoading() || engine::Scenes::Get().ActiveName() == "Scene_Game");
    EXPECT_EQ(FadeAlpha(), 0);
}

TEST_F(SceneLoaderTest, ANotificationForAnotherSceneChangesNothing) {
    SceneLoader& loader = SceneLoader::Get();
    bool loaded = false;
    loader.LoadScene("Scene_Game", [&] { loaded = true; }, true);
    // Raised by hand with a name that was not asked for, so the loader must go on waiting for its
    // own scene.
    engine::Scenes::Get().Loaded.Raise("Scene_Login");
    EXPECT_TRUE(loader.IsLoadInProgress());
    EXPECT_FALSE(loaded);
}

TEST_F(SceneLoaderTest, AFailedLoadIsLoggedLeavesTheLoaderIdleAndGivesBackTheHeldPackets) {
    engine::LogCapture log;
    SceneLoader& loader = SceneLoader::Get();
    bool loaded = false;
    loader.LoadScene("Scene_Nowhere", [&] { loaded = true; }, true);
    Receive(Packet::Type::Alert);
    Receive(Packet::Type::SendCenterLabel);
    EXPECT_EQ(Scene_Base::WAITING_PACKETS.size(), 2u);
    // Removes earlier entries, so that what remains is just the two packets, given back in the
    // order they arrived.
    Journal().clear();
    Frame(0.3f);
    Frame(0.3f);
    Frame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Scene_Nowhere"));
    EXPECT_FALSE(loader.IsLoadInProgress());
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(Current()->gatheringPackets);
    EXPECT_TRUE(Scene_Base::WAITING_PACKETS.empty());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Scene_Lobby:packet 230", "Scene_Lobby:packet 125"}));
    Frame(0.6f);
    EXPECT_NEAR(FadeAlpha(), 0, 0.01);

    loader.LoadScene("Scene_Game", nullptr, true);  // the loader takes requests again
    EXPECT_TRUE(loader.IsLoadInProgress());
}

TEST_F(SceneLoaderTest, AnImmediateChangeHoldsPacketsUnlessItIsToTheLoadedScene) {
    // The lobby is already loaded and the change is not forced, so no new scene would come to take
    // held packets.
    Current()->GoScene("Scene_Lobby", false);
    EXPECT_FALSE(Current()->gatheringPackets);

    Journal().clear();
    Current()->GoScene("Scene_Lobby", true);  // forced: the lobby again
    Receive(Packet::Type::Alert);
    Frame();
    Frame();
    // Had the packet not been held, Receive would have logged it at once, ahead of both refreshes.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Scene_Lobby:refresh", "Scene_Lobby:packet 230",
                                                   "Scene_Lobby:refresh"}));

    Journal().clear();
    Current()->GatherPackets();
    Receive(Packet::Type::Alert);
    EXPECT_TRUE(Journal().empty());
    Current()->GoScene("Scene_Nowhere", false);  // no such scene: the packets come back at once
    EXPECT_FALSE(Current()->gatheringPackets);
    EXPECT_EQ(Journal(), std::vector<std::string>{"Scene_Lobby:packet 230"});
}

}  // namespace
