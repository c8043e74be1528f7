/*
 * Instantiates five community popup templates and checks that each contains the child paths listed
 * for it. An entry holds the template's path, its component name and those child paths, and
 * becomes one parameterized test run inside a test scene.
 */
#include <gtest/gtest.h>

#include "../app/scene/SceneTestSupport.h"
#include "../support/TemplateParts.h"

namespace {

using test_support::TemplateParts;

// The community popups, and the rows and children their code finds.
const TemplateParts kTemplates[] = {
    {"Popups/Popup_Community", "Popup_Community",
     {"table/Plain/Name", "table/Plain/Body", "table/Plain/CreatedAt", "table/Plain/Profile", "table/Party/Join",
      "table/Party/Body", "table/Mine/Body", "table/Mine/Name", "table/Mine/CreatedAt", "table/Others/Profile",
      "table/Others/Body", "table/NoChats/Text"}},
    {"Popups/Popup_Friends", "Popup_Friends",
     {"table/Friend/Profile", "table/Friend/Level", "table/Friend/Name", "table/Friend/RankTier", "table/Friend/Status",
      "table/Friend/Info", "table/Recommend/Info", "table/Follower/AddFriend", "table/Follower/RemoveFriend"}},
    {"Popups/Popup_SelectPlayer", "Popup_SelectPlayer", {"table/Row/Name", "table/Row/Emblem", "table/Row/RankEXP", "table/Row/Status", "table/Row/Select"}},
    {"Popups/Popup_PlayerInfo", "Popup_PlayerInfo", {"groupSay/Text"}},
    {"Popups/Popup_PlayerMenu", "Popup_PlayerMenu", {"panelButtons/Profile"}},
};

// Joins the scene set-up with gtest's parameter: each entry gets a fixture of its own, and
// GetParam returns that entry.
class CommunityTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<TemplateParts> {};

TEST_P(CommunityTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) { test_support::ExpectTemplateParts(GetParam()); }

// The component name becomes part of the test's name, so a single popup can be picked with a
// filter. gtest needs these names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Popups, CommunityTemplatesTest, ::testing::ValuesIn(kTemplates), test_support::ComponentName);

}  // namespace
