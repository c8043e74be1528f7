#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "../app/scene/SceneTestSupport.h"
#include "../support/PointerReach.h"
#include "DevRunClient.h"
#include "../support/RecordingUrlOpener.h"
#include "app/components/SceneComponentTypes.h"
#include "app/core/Constants.h"
#include "data/ResourceItem.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Input.h"
#include "engine/Scenes.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/Template.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "platform/PlatformServices.h"
#include "platform/PurchaseManager.h"
#include "platform/ScriptedServices.h"
#include "popups/Popup_BuyItem.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Lobby.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Shop.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "ui/TabView.h"
#include "update_server/UpdateServer.h"

namespace {

using loopback::LoopbackServer;

constexpr int kCoins1000 = 6001;  // the coin section's first offer, paid in rubies

// The first road a player walks, with every server on loopback at ports the
// system chose: the update server, and the development world behind the
// world and edge servers. The game's own login and lobby scenes run frame
// by frame from an empty data folder.
class FirstRunTest : public scene_test::SceneTest {
protected:
    FirstRunTest()
        // The world's records live outside the client's data folder, which starts empty.
        : playersFile_(userData_.path().string() + "_players.json"),
          players_(playersFile_, *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml")),
          edge_({.role = LoopbackServer::Role::Edge}),
          dev_(players_, {.edgePort = edge_.port()}) {
        PlatformServices services = scripted::MakeServices(e2e::DevRunScript());
        services.urlOpener = std::make_unique<test_support::RecordingUrlOpener>(opened_);
        e2e::SetUpDevRunClient(world_.port(), updates_.UrlPrefix(), std::move(services));
        // The lobby tutorial would keep the shop out of reach; it has tests of its own.
        e2e::FirstGuestPastTheTutorial(players_);
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        edge_.SetHandler([this](const Packet& request) { return dev_.AnswerEdge(request); });
    }
    ~FirstRunTest() override {
        e2e::LetTheDevRunClientGo(world_, edge_);
        Frame();
        e2e::ResetDevRunClient();
        std::filesystem::remove(playersFile_);
    }

    Scene_Lobby* Lobby() { return dynamic_cast<Scene_Lobby*>(GameManager::Get().scene()); }

    int PacketsOfType(LoopbackServer& server, Packet::Type type) {
        int count = 0;
        for (const auto& packet : server.ReceivedPackets()) count += packet->type == type;
        return count;
    }

    static engine::Vec2 Centre(engine::SceneObject& object) { return test_support::Centre(object); }
    static bool Under(engine::SceneObject& object) { return test_support::Reachable(object); }
    // A finger drawn up over the object in steps of a frame.
    void SwipeUp(engine::SceneObject& object, float distance) {
        engine::Input& input = engine::Input::Get();
        const engine::Vec2 start = Centre(object);
        input.PointerDown(start);
        Frame();
        for (float moved = 0; moved < distance; moved += distance / 10) {
            input.PointerMove(start + engine::Vec2{0, moved});
            Frame();
        }
        input.PointerUp(start + engine::Vec2{0, distance});
        Frame();
    }
    void Tap(engine::SceneObject& object) { engine::Input::Get().Click(Centre(object)); }

    bool Fetched(const std::string& suffix) const {
        for (const auto& request : updates_.Requests()) {
            if (request.path.ends_with(suffix)) return true;
        }
        return false;
    }

    std::filesystem::path playersFile_;
    devworld::PlayerStore players_;
    LoopbackServer world_;
    LoopbackServer edge_;
    devworld::DevWorld dev_;
    loopback::UpdateServer updates_;
    std::vector<std::string> opened_;
};

engine::SceneObject* OfferNamed(engine::SceneObject& templateCell, const std::string& name) {
    for (engine::SceneObject* cell : templateCell.Parent()->Children()) {
        if (cell == &templateCell || !cell->ActiveSelf()) continue;
        engine::SceneObject* label = cell->Search("Name");
        if (label && label->GetComponent<engine::Label>() && label->GetComponent<engine::Label>()->text == name) return cell;
    }
    return nullptr;
}

TEST_F(FirstRunTest, AnEmptyDataFolderPatchesSignsInAsAGuestReachesTheShopAndBuysOneItem) {
    ASSERT_TRUE(std::filesystem::is_empty(userData_.path()));
    Enter("Scene_Login");
    ASSERT_TRUE(FramesUntil([&] { return Lobby() != nullptr && !GameManager::Get().isLoading(); }));
    // The lobby's first frame asks for the friends list: from then on its pages are set up.
    ASSERT_TRUE(FramesUntil([&] { return PacketsOfType(world_, Packet::Type::GetFriends) > 0; }));
    EXPECT_TRUE(Fetched("Commons.pack"));
    EXPECT_EQ(PacketsOfType(world_, Packet::Type::Login), 1);
    EXPECT_EQ(PacketsOfType(edge_, Packet::Type::LoginEdge), 1);
    ASSERT_TRUE(WorldClient::Get().connected());
    ASSERT_TRUE(EdgeClient::Get().connected());
    ASSERT_NE(MyPlayer::Get(), nullptr);
    const auto coins = [] { return MyPlayer::Get()->tplayer().private_->gameMoney; };
    const auto rubies = [] { return MyPlayer::Get()->tplayer().private_->cashMoney; };
    const int coinsBefore = coins();
    const int rubiesBefore = rubies();
    ASSERT_GE(rubiesBefore, 30) << "the starter purse pays for the coins";

    // To the shop page with a tap on the tab bar.
    Scene_Lobby& lobby = *Lobby();
    ASSERT_TRUE(lobby.tab && lobby.tabShop);
    ASSERT_GT(lobby.tab->buttons.size(), static_cast<std::size_t>(Scene_Lobby::TAB_SHOP));
    engine::Button* shopButton = lobby.tab->buttons[Scene_Lobby::TAB_SHOP].Get();
    ASSERT_NE(shopButton, nullptr);
    Tap(shopButton->Owner());
    ASSERT_TRUE(FramesUntil([&] { return lobby.tab->selected() == Scene_Lobby::TAB_SHOP; }));
    Tab_Shop* shop = lobby.tabShop->GetComponent<Tab_Shop>();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->cell3);
    engine::SceneObject* offer = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        offer = OfferNamed(*shop->cell3, ResourceItem::Get(kCoins1000)->name.value_or(""));
        return offer != nullptr;
    }));

    // Once the page has glided in: the coins sit below the fold, so a swipe
    // up brings them.
    ASSERT_TRUE(FramesUntil([&] { return !lobby.tab->lerp; }));
    ASSERT_TRUE(shop->scrollRect);
    ASSERT_TRUE(FramesUntil([&] {
        SwipeUp(shop->scrollRect->Owner(), 300);
        return Under(*offer);
    }));
    Tap(*offer);
    Popup_BuyItem* confirm = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (confirm = GameManager::Get().GetPopup<Popup_BuyItem>()) != nullptr; }));
    confirm->OnOK();
    // The world charges the 30 rubies and pays the 1,000 coins; the rewards show the coins.
    ASSERT_TRUE(FramesUntil([&] { return coins() == coinsBefore + 1000 && !GameManager::Get().isLoading(); }));
    EXPECT_EQ(rubies(), rubiesBefore - 30);
    EXPECT_FALSE(MyPlayer::Get()->HasItem(kCoins1000)) << "the offer is not an item of the bag";
    EXPECT_EQ(PacketsOfType(world_, Packet::Type::BuyCashItem), 1);
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
