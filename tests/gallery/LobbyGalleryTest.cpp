/*
 * Walks the login screen, the lobby pages and a shop purchase, taking a named picture at each
 * stop. Each test enters the lobby anew, asserts that an object exists before it touches it, and
 * steps the game on after an input so that the result can show.
 */
#include "GalleryFixture.h"
#include "popups/Popup_BuyItem.h"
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
    // The loop ended on the clan page, while the emotions are looked up with the cards page shown.
    ShowPage(*lobby, Scene_Lobby::TAB_ITEMS);
    engine::SceneObject* emotions = lobby->Owner().Search("Emotions");
    ASSERT_NE(emotions, nullptr);
    Tap(*emotions);
    Steps(30);
    Shoot("cards-emotions");
}

// A box of the shop: its purchase confirmation, and what the purchase brings.
TEST_P(GalleryTest, TheShopsPurchase) {
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    ShowPage(*lobby, Scene_Lobby::TAB_SHOP);
    engine::SceneObject* gacha = lobby->Owner().Search("GachaCells");
    // GetChild(1) takes the second child, so one child alone is not enough.
    ASSERT_TRUE(gacha && gacha->ChildCount() > 1);
    Press(gacha->GetChild(1));
    Step();
    Popup_BuyItem* confirm = WaitForPopup<Popup_BuyItem>();
    ASSERT_NE(confirm, nullptr);
    Shoot("Popup_BuyItem", *confirm);
    engine::SceneObject* buy = confirm->Owner().Search("YesBuy");
    ASSERT_NE(buy, nullptr);
    Press(*buy);
    Step();
    StepUntil([] {
        const auto open = GameManager::Get().popups.All<UIPopup>();
        return std::ranges::any_of(open, [](UIPopup* p) { return p->Owner().Name().starts_with("Popup_GotItems"); });
    });
    Steps(200);
    for (UIPopup* popup : GameManager::Get().popups.All<UIPopup>()) {
        // The suffix keeps this picture apart from the one the popup gallery takes under the bare
        // name: Popup_GotItems becomes Popup_GotItems-purchase.
        if (popup->Owner().Name().starts_with("Popup_GotItems")) Shoot(popup->Owner().Name() + "-purchase", *popup);
    }
}

// One instantiation serves every GalleryTest case linked into the program, so a test added to the
// suite needs none of its own.
INSTANTIATE_TEST_SUITE_P(Sizes, GalleryTest, ::testing::ValuesIn(Sizes()), SizeName);

}  // namespace
}  // namespace gallery
