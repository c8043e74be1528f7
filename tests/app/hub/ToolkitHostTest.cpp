/*
 * Checks what the hub answers when the toolkit asks it through ToolkitHost. Tutorial answers come
 * from functions installed in GameManager, art comes from GlobalData, and item tooltips go through
 * hooks that the popup installs. Functions and hooks are set through static calls and outlast a
 * test, so both are put back afterwards.
 */
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "app/components/GlobalData.h"
#include "engine/Log.h"
#include "popups/Popup_ItemTooltip.h"
#include "ui/ToolkitHost.h"

namespace hub_testing {
namespace {

class ToolkitHostTest : public HubTest {
protected:
    ~ToolkitHostTest() override { GameManager::SetTutorialQueries({}); }
};

TEST_F(ToolkitHostTest, TheHubAnswersTheToolkitWithTheInstalledTutorialQueriesAndTheSharedArt) {
    ToolkitHost* host = ToolkitHost::Get();
    ASSERT_NE(host, nullptr);
    // Nothing installed: no tutorial anywhere.
    EXPECT_FALSE(host->IsLobbyTutorialAvailable());
    EXPECT_FALSE(host->HasLobbyTutorial());
    EXPECT_FALSE(host->IsFirstCoopRewardTaken());

    GameManager::SetTutorialQueries({
        .isAvailable = [] { return true; },
        .inScene = [] { return false; },
        .firstCoopRewardTaken = [] { return true; },
    });
    // The free function must see newly installed queries just as the host does.
    EXPECT_TRUE(toolkit::LobbyTutorialAvailable());
    EXPECT_FALSE(host->HasLobbyTutorial());
    EXPECT_TRUE(host->IsFirstCoopRewardTaken());

    const GlobalData* art = GlobalData::Get();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(toolkit::GradeSprite(1).name, art->GetGradeSprite(1).name);
    EXPECT_FALSE(toolkit::GradeSprite(-1));
}

TEST_F(ToolkitHostTest, AnItemTooltipWithoutItsPopupIsReportedAndOpensNothing) {
    GameManager::SetItemTooltips({});
    engine::LogCapture log;
    ToolkitHost::Get()->ShowItemTooltip(TItem{}, engine::Vec2{10, 20});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to ShowPopup(Popup_ItemTooltip): the tooltip is not installed"));
    EXPECT_TRUE(hub_.popups.Live().empty());
    // The empty hooks set above would otherwise stay in place for later tests in the same process.
    Popup_ItemTooltip::InstallInHub();
}

}  // namespace
}  // namespace hub_testing
