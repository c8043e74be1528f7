/*
 * Checks popup templates against the names the popup code looks up: a row of kTemplates gives a
 * resource path, the component expected there and the named parts, written as parent and child,
 * such as table/Name. GoogleTest turns each row into a test of its own, which hands the row to
 * ExpectTemplateParts inside a scene fixture. A row with an empty part list names only the
 * template and its component. Renaming a part in a template or in the code that finds it means
 * changing its row here as well.
 */
#include <gtest/gtest.h>

#include "../app/scene/SceneTestSupport.h"
#include "../support/TemplateParts.h"

namespace {

using test_support::TemplateParts;

// The popups of rooms, modes and results, and the names their code finds.
const TemplateParts kTemplates[] = {
    {"Popups/Popup_SelectMode", "Popup_SelectMode",
     {"cellTemplate/Cell", "cellTemplate/Help", "cellTemplate/UICursor", "cellTemplate/Name", "cellTemplate/Panel_Tickets",
      "cellTemplate/TicketIcon", "cellTemplate/Tickets", "cellTemplate/Panel_Explanation", "cellTemplate/Panel_OnFire",
      "cellTemplate/Break", "cellTemplate/Idle", "cellTemplate/Count", "cellTemplate/Playing",
      "cellTemplate/SoftFireABRed", "cellTemplate/Sparkles", "cellTemplate/Glow"}},
    {"Popups/Popup_Matching", "Popup_Matching", {}},
    {"Popups/Popup_SelectChannel", "Popup_SelectChannel", {"cellTemplate/Name"}},
    {"Popups/Popup_Rooms", "Popup_Rooms", {"table/Name", "table/Desc", "table/Locked", "table/Level", "table/Master", "table/Mode"}},
    {"Popups/Popup_CreateRoom", "Popup_CreateRoom", {}},
    {"Popups/Popup_SinglePlayLobby", "Popup_SinglePlayLobby", {"table/0", "table/1", "table/2", "table/3", "table/4"}},
    {"Popups/Popup_SelectWave", "Popup_SelectWave", {}},
    {"Popups/Popup_SelectBoss", "Popup_SelectBoss", {}},
    {"Popups/Popup_Tutorial_Skip", "Popup_Tutorial_Skip", {}},
    {"Popups/Popup_GameResult", "Popup_GameResult",
     {"opponentDeck/Best_ef", "myDeck/Best_ef", "myDeck2/Best_ef", "panel_heroExp/Panel_Count", "panel_heroExp/Level",
      "panel_heroExp/Text", "panel_heroExp/Fill_On", "rewardCellTemplate/Icon", "rewardCellTemplate/Count"}},
    {"Popups/Popup_GameResult_Statistics", "Popup_GameResult_Statistics", {}},
    {"Popups/Popup_GameResult_SinglePlay", "Popup_GameResult_SinglePlay", {"rewardCellTemplate/Icon", "rewardCellTemplate/Count"}},
    {"Popups/Popup_GotItems", "Popup_GotItems",
     {"cellTemplateNonCard/Cell_Card", "cellTemplateNonCard/Name", "cellTemplateNonCard/Count",
      "cellTemplateNonCard/Panel_Count", "cellTemplateNonCard/Fill"}},
    {"Popups/Popup_GotItems_Simple", "Popup_GotItems_Simple", {"cellTemplateNonCard/Count", "cellTemplateNonCard/Panel_Count"}},
    {"Popups/Popup_ModeLobby", "Popup_ModeLobby", {"myGroupSay/Text", "opponentGroupSay/Text"}},
    {"Popups/Popup_ModeHistory", "Popup_ModeHistory", {"table/Mode", "table/VS", "table/My", "table/Opponent"}},
    {"Popups/Popup_ModeRewardInfo", "Popup_ModeRewardInfo", {"table/Wave", "table/RewardCell_0", "table/RewardCell_3", "table/Icon", "table/Count"}},
    // The social popups the lobby opens by name, their frame for now.
    {"Popups/Popup_Community", "Popup_Community", {"contents/Title", "contents/Close"}},
    {"Popups/Popup_ClanInfo", "Popup_ClanInfo", {"contents/Title", "contents/Close"}},
    {"Popups/Popup_PlayerInfo", "Popup_PlayerInfo", {"contents/Title", "contents/Close"}},
    {"Popups/Popup_Mailbox", "Popup_Mailbox", {"contents/Title", "contents/Close", "table/Name", "table/RewardIcon", "table/RewardName",
                       "table/Complete"}},
    {"Popups/Popup_MainMenu", "Popup_MainMenu", {"contents/Notice", "contents/Attendance"}},
    {"Popups/Popup_Menu", "Popup_Menu", {"panelLogin/Facebook", "panelLogin/Google", "panelLogin/Apple", "panelLogin/Text"}},
    {"Popups/Popup_CreateAccount", "Popup_CreateAccount", {}},
};

// SceneTest supplies the scene and the ::testing::Test base, and WithParamInterface adds only
// GetParam. TestWithParam would bring in a second ::testing::Test base, which makes the fixture
// ambiguous.
class RoomsTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<TemplateParts> {};

// Runs once per row in a fresh fixture, so a row that fails does not keep the rows after it from
// being checked.
TEST_P(RoomsTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) { test_support::ExpectTemplateParts(GetParam()); }

// The last argument builds the test names from the rows. GoogleTest wants them unique and made of
// letters, digits and underscores, so a second row that yields the same name is rejected at
// start-up.
INSTANTIATE_TEST_SUITE_P(Popups, RoomsTemplatesTest, ::testing::ValuesIn(kTemplates), test_support::ComponentName);

}  // namespace
