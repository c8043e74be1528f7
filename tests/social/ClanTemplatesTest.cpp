#include <gtest/gtest.h>

#include "../app/scene/SceneTestSupport.h"
#include "../support/TemplateParts.h"
#include "net/WorldClient.h"

namespace {

using test_support::TemplateParts;

// The clan page and its card requests, and the names their code finds.
const TemplateParts kTemplates[] = {
    {"UI/Tab_Teams",
     "Tab_Teams",
     {"tableJoinTeams/Rank", "tableJoinTeams/Name", "tableJoinTeams/Members", "tableJoinTeams/RankEXP",
      "tableJoinTeams/MinLevel", "tableJoinTeams/Icon", "tableTeamChats/Other", "tableTeamChats/System",
      "tableTeamChats/Mine", "tableTeamChats/RequestOther", "tableTeamChats/RequestMine", "tableTeamChats/Spacer",
      "tableTeamChats/Chat", "tableTeamChats/Name", "tableTeamChats/CreatedAt", "tableTeamChats/Profile",
      "tableTeamChats/Cell_Card", "tabJoined/Requests"}},
    {"UI/Tab_Team_CardRequests",
     "Tab_Team_CardRequests",
     {"table/PlayerName", "table/ItemIcon", "table/ItemName", "table/CreatedAt", "table/Completed", "table/Allow",
      "table/AllowCount"}},
    {"Popups/Popup_Clan_CardRequest",
     "Popup_Clan_CardRequest",
     {"table/0", "table/1", "table/2", "table/3", "table/4", "table/Cell_Card"}},
};

class ClanTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<TemplateParts> {};

TEST_P(ClanTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    TemplateParts expected = GetParam();
    // The card requests find the clan page above them when placed alone;
    // the attendance mark is a picture of the template that no code uses.
    expected.emptyFields = {"parent", "spriteAttendance"};
    if (engine::SceneObject* root = test_support::ExpectTemplateParts(expected)) root->Destroy();
    WorldClient::Get().CloseSilently();
}

INSTANTIATE_TEST_SUITE_P(Clans, ClanTemplatesTest, ::testing::ValuesIn(kTemplates), test_support::ComponentName);

}  // namespace
