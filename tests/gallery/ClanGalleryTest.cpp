#include "GalleryFixture.h"
#include "net/WorldClient.h"
#include "screens/Scene_Lobby.h"
#include "social/Popup_Clan_CardRequest.h"
#include "social/Tab_Teams.h"
#include "state/StateHost.h"

namespace gallery {
namespace {

// The clan page of a member of the first seeded clan of the development
// world: its header, card requests and chat, and the card picker.
TEST_P(GalleryTest, TheClanPageOfAMember) {
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    bool joined = false;
    JoinClan join;
    join.id = 2001;
    WorldClient::Get().SendPacket(Packet::Type::JoinClan, join, [&joined](const Client::PacketPtr& reply) { joined = reply != nullptr; }, false);
    ASSERT_TRUE(StepUntil([&] { return joined; }));
    ShowPage(*lobby, Scene_Lobby::TAB_CLAN);
    Tab_Teams* page = lobby->Owner().GetComponentInChildren<Tab_Teams>(true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(StepUntil([&] { return page->tabJoined && page->tabJoined->ActiveSelf() && !page->messages.empty(); }));
    Settle();
    Shoot("clan-member", {&page->Owner()});

    page->tab->SetSelected(0);
    Settle();
    Shoot("clan-member-members", {&page->Owner()});
    page->tab->SetSelected(Tab_Teams::TAB_CARD_REQUESTS);
    Settle();
    auto* picker = GameManager::Get().ShowPopup<Popup_Clan_CardRequest>();
    ASSERT_NE(picker, nullptr);
    Settle();
    Shoot("Popup_Clan_CardRequest-member", *picker);
}


}  // namespace
}  // namespace gallery
