#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../app/scene/SceneTestSupport.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "net/WorldClient.h"

namespace {

// A clan template and the names its code finds at run time, each written
// "field/child": the child of that name below what the field refers to.
// Every field of the component must refer to something.
struct ClanTemplate {
    const char* name;
    const char* component;
    std::vector<std::string> lookups;
};

const ClanTemplate kTemplates[] = {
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

// Fields refer to objects or to components; either way, the object.
engine::SceneObject* ObjectOf(const nlohmann::json& reference) {
    if (!reference.is_number_unsigned()) return nullptr;
    engine::Object* found = engine::Object::Find(engine::ObjectId::FromRaw(reference.get<std::uint64_t>()));
    if (auto* object = dynamic_cast<engine::SceneObject*>(found)) return object;
    if (auto* component = dynamic_cast<engine::Component*>(found)) return &component->Owner();
    return nullptr;
}

class ClanTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<ClanTemplate> {};

TEST_P(ClanTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    const ClanTemplate& expected = GetParam();
    engine::LogCapture log;
    const auto layout = engine::Template::Load(expected.name);
    ASSERT_TRUE(layout) << expected.name;
    engine::SceneObject& root = layout->Instantiate();
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << expected.name << ": " << line.text;
    engine::Component* screen = nullptr;
    for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
        if (engine::ComponentTypes::Get().NameOf(root.GetComponentAt(i)) == expected.component) screen = &root.GetComponentAt(i);
    }
    ASSERT_NE(screen, nullptr) << expected.name;
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    screen->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        // The card requests find the clan page above them when placed alone;
        // the attendance mark is a picture of the template that no code uses.
        if (field == "parent" || field == "spriteAttendance") continue;
        EXPECT_FALSE(value.is_null()) << expected.name << "." << field << " refers to nothing";
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = ObjectOf(fields[lookup.substr(0, slash)]);
        ASSERT_NE(part, nullptr) << expected.name << ": " << lookup;
        EXPECT_NE(part->Search(lookup.substr(slash + 1)), nullptr) << expected.name << ": " << lookup;
    }
    root.Destroy();
    WorldClient::Get().CloseSilently();
}

INSTANTIATE_TEST_SUITE_P(Clans, ClanTemplatesTest, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<ClanTemplate>& info) { return std::string(info.param.component); });

}  // namespace
