#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "app/GameManager.h"
#include "data/GameData.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformServices.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"

namespace rooms_test {

using namespace std::chrono_literals;
using loopback::LoopbackServer;

// A rewarded video that is always ready and always watched to the end.
class WatchedVideo : public RewardedVideoService {
public:
    bool IsSupported() const override { return true; }
    void Initialize(std::string_view) override {}
    bool IsReady(std::string_view) const override { return true; }
    void Show(std::string_view, std::function<void(Result)> finished) override { finished(Result::Finished); }
};

// The mode picker, the matchmaking wait and the room screens in the lobby
// scene over loopback world and edge servers, with the built-in data set.
class RoomsTest : public scene_test::SceneTest {
protected:
    RoomsTest() {
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
        GameData::Get().EnsureLoaded();
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        EXPECT_TRUE(world_.WaitForClients(1, 2s));
        EXPECT_TRUE(edge_.WaitForClients(1, 2s));
        EXPECT_TRUE(FramesUntil([] { return WorldClient::Get().connected() && EdgeClient::Get().connected(); }));
        Enter("Scene_Lobby");
    }
    ~RoomsTest() override {
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        GameManager::Get().DestroyMyPlayer();
    }

    // A player of that rank and level with `items` in the bag.
    static void SignIn(std::vector<TItem> items, int rankEXP = 500, int level = 10) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = 77;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->name = "Player";
        lr.player->public_->rankEXP = rankEXP;
        lr.player->public_->level = level;
        lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
        lr.player->privateBag->items = std::move(items);
        GameManager::Get().HandleLoginResult(std::move(lr));
    }

    static TItem Item(int dataID, int count = 1, std::int64_t id = 0) {
        TItem item;
        item.dataID = dataID;
        item.id = id != 0 ? id : dataID;
        item.count = count;
        item.level = 1;
        return item;
    }

    // The edge server's packets of that type once there are `count`.
    std::vector<std::shared_ptr<const Packet>> EdgeGot(Packet::Type type, std::size_t count) {
        std::vector<std::shared_ptr<const Packet>> got;
        FramesUntil([&] {
            got = edge_.WaitForPackets(type, count, 0s);
            return got.size() >= count;
        });
        return got;
    }

    // Everything the client sent to the edge server before now has arrived
    // once the server has a marker sent after it (the connection keeps order).
    void EdgeRoundTrip() {
        const std::size_t before = edge_.WaitForPackets(Packet::Type::TrackScene, 1000, 0s).size();
        EdgeClient::Get().SendPacket(Packet::Type::TrackScene, TrackScene{});
        EdgeGot(Packet::Type::TrackScene, before + 1);
    }

    template <class T>
    static T Body(const std::shared_ptr<const Packet>& packet) {
        return *Utility::Get<T>(*packet);
    }

    template <class T>
    static bool IsOpen() {
        T* popup = GameManager::Get().GetPopup<T>();
        return popup != nullptr && !popup->IsHidden();
    }

    LoopbackServer world_;
    LoopbackServer edge_{{.role = LoopbackServer::Role::Edge}};
};

}  // namespace rooms_test
