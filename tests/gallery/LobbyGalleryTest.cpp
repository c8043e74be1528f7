#include "GalleryFixture.h"
#include "screens/Scene_Lobby.h"

namespace gallery {
namespace {

TEST_P(GalleryTest, LoginAndTheLobbyPages) {
    Enter("Scene_Login");
    Shoot("login");
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    Shoot("home");
    const std::pair<int, const char*> pages[] = {{Scene_Lobby::TAB_SHOP, "shop"},
                                                 {Scene_Lobby::TAB_ITEMS, "cards"},
                                                 {Scene_Lobby::TAB_RANKINGS, "rankings"},
                                                 {Scene_Lobby::TAB_CLAN, "clan"}};
    for (const auto& [page, name] : pages) {
        ShowPage(*lobby, page);
        Shoot(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GalleryTest, ::testing::ValuesIn(Sizes()), SizeName);

}  // namespace
}  // namespace gallery
