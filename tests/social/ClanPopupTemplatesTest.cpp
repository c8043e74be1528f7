/*
 * Checks that the clan popups and pages can be built from their templates and hold the parts that
 * code looks up by name, so that a part renamed in a layout fails here. The table lists a
 * template, its component and its part paths, and each entry runs as one parameterised test. A
 * second fixture checks the text limits of the two clan forms.
 */
#include <gtest/gtest.h>

#include "../app/scene/SceneTestSupport.h"
#include "../support/TemplateParts.h"
#include "engine/Template.h"
#include "engine/widgets/InputField.h"

namespace {

using test_support::TemplateParts;

// The clan popups and pages, and the names their code finds.
const TemplateParts kTemplates[] = {
    {"Popups/Popup_ClanInfo", "Popup_ClanInfo",
     {"tableMembers/Rank", "tableMembers/Name", "tableMembers/RankEXP", "tableMembers/Status", "tableMembers/RoleIcon",
      "tableMembers/Role", "tableMembers/Icon", "contents/EditDesc"}},
    {"Popups/Popup_ClanFilter", "Popup_ClanFilter", {}},
    {"Popups/Popup_CreateClan", "Popup_CreateClan", {}},
    {"Popups/Popup_EditClan", "Popup_EditClan", {"contents/Dissolve"}},
    {"Popups/Popup_ClanMenu", "Popup_ClanMenu", {"panelButtons/Use", "panelButtons/Info"}},
    {"UI/Tab_Teams_Members", "Tab_Teams_Members", {"table/Rank", "table/Name", "table/RankEXP"}},
    {"UI/Tab_Teams_Search", "Tab_Teams_Search",
     {"tableSearchTeams/Icon", "tableSearchTeams/Name", "tableSearchTeams/MinLevel", "tableSearchTeams/Members",
      "tableSearchTeams/RankEXP"}},
    {"UI/Tab_Team_Shop", "Tab_Team_Shop", {}},
};

class ClanPopupTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<TemplateParts> {};

TEST_P(ClanPopupTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) { test_support::ExpectTemplateParts(GetParam()); }

// Each entry of kTemplates becomes a test named by ComponentName, so covering another template
// takes only another entry.
INSTANTIATE_TEST_SUITE_P(ClanPopups, ClanPopupTemplatesTest, ::testing::ValuesIn(kTemplates), test_support::ComponentName);

// Takes no parameter, since its test loops over the two forms itself.
class ClanFormTemplatesTest : public scene_test::SceneTest {};

TEST_F(ClanFormTemplatesTest, NamesTakeTwelveCharactersAndDescriptionsOneHundredTwentyEight) {
    // Creating and editing must agree on the limits, so that a name accepted by one form also fits
    // the other.
    for (const char* form : {"Popups/Popup_CreateClan", "Popups/Popup_EditClan"}) {
        SCOPED_TRACE(form);
        const auto loaded = engine::Template::Load(form);
        ASSERT_TRUE(loaded);
        engine::SceneObject& root = loaded->Instantiate();
        EXPECT_EQ(root.Search("Name")->GetComponent<engine::InputField>()->CharacterLimit(), 12);
        EXPECT_EQ(root.Search("Desc")->GetComponent<engine::InputField>()->CharacterLimit(), 128);
        // The first form is taken down before the second is built in the same scene.
        root.Destroy();
    }
}

}  // namespace
