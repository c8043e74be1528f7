/*
 * Opens each remaining popup template over the lobby, shoots it, and clears it away before the
 * next.
 */
#include "GalleryFixture.h"
#include "PopupFill.h"

namespace gallery {
namespace {

TEST_P(GalleryTest, EveryOtherPopupOverTheLobby) {
    ASSERT_NE(EnterLobby(), nullptr);
    for (const std::string& name : PopupTemplates()) {
        if (OpenedOnARoad().contains(name)) continue;
        SCOPED_TRACE(name);
        UIPopup* popup = OpenFilled(name);
        ASSERT_NE(popup, nullptr) << name;
        // A popup may close itself while the game settles; the handle then turns false and the raw
        // pointer is not touched.
        engine::Handle<UIPopup> handle(popup);
        Settle();
        if (handle) Shoot(name, *popup);
        GameManager::Get().HideAllPopups(name);
        if (handle) handle->Owner().Destroy();
        Steps(10);
    }
}

}  // namespace
}  // namespace gallery
