/*
 * Runs one test for each template in a table, checking that it instantiates and has the child
 * paths listed for it. The fixture registers the screen types, then the test hands its table entry
 * to a shared checker.
 */
#include <gtest/gtest.h>

#include "../app/scene/SceneTestSupport.h"
#include "../support/TemplateParts.h"
#include "net/WorldClient.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Login.h"
#include "screens/ScreenTypes.h"

namespace {

using test_support::TemplateParts;

// The scenes and lobby pages, and the names their code finds.
const TemplateParts kTemplates[] = {
    {"Scenes/Scene_Login",
     "Scene_Login",
     {"panelLoginAndroid/GooglePlay", "panelLoginAndroid/Facebook", "panelLoginIOS/GameCenter", "panelLoginIOS/Apple"}},
    {"Scenes/Scene_Lobby",
     "Scene_Lobby",
     {"tabShop/Title"},
     {},
     {"Tab_Items"}},
    {"UI/Tab_Home",
     "Tab_Home",
     {"btPlay/OnFireEffect", "btSeasonPass/Level", "btSeasonPass/EXP", "btSeasonPass/Panel_EXP", "btSeasonPass/Lefetime",
      "objGuideQuests/Icon", "objGuideQuests/Name", "objGuideQuests/Text"}},
    {"UI/Tab_Rankings",
     "Tab_Rankings",
     {"cellPlayer/Rank", "cellPlayer/Name", "cellPlayer/RankEXP", "cellPlayer/Tier", "cellPlayer/Icon", "cellPlayer/Card_0",
      "cellPlayer/Card_4", "cellRanking/Rank", "cellRanking/Name", "cellRanking/RankEXP", "cellRanking/Icon",
      "tablePlayers/Panel_SeasonReward", "tablePlayers/Card_4", "tableRankings/Icon"}},
    {"Scenes/Scene_Shop", "Scene_Shop", {"table/Row", "table/Name", "table/Icon", "table/Price", "table/Equip", "table/Buy"}},
};

class ScreenTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<TemplateParts> {
protected:
    // Both are global settings, so they are made before the test body instantiates a template.
    ScreenTemplatesTest() {
        RegisterScreenTypes();
        LoginPatcher::Set(nullptr);
    }
};

TEST_P(ScreenTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    test_support::ExpectTemplateParts(GetParam());
    // The client is a singleton; closing it keeps a connection from lasting into the next
    // template's test.
    WorldClient::Get().CloseSilently();
}

// Each table entry becomes a test of its own, with ComponentName supplying the suffix, so a
// failure names the template concerned.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTemplatesTest, ::testing::ValuesIn(kTemplates), test_support::ComponentName);

}  // namespace
