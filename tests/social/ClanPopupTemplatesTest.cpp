#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../app/scene/SceneTestSupport.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/InputField.h"

namespace {

// A clan template and the names its code finds at run time, each written
// "field/child": the child of that name below what the field refers to.
// Every field of its component must refer to something.
struct ClanTemplate {
    const char* path;
    const char* component;
    std::vector<std::string> lookups;
};

const ClanTemplate kTemplates[] = {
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

void PrintTo(const ClanTemplate& t, std::ostream* out) { *out << t.path; }

class ClanPopupTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<ClanTemplate> {};

engine::SceneObject* ObjectOf(const nlohmann::json& reference) {
    if (!reference.is_number_unsigned()) return nullptr;
    engine::Object* found = engine::Object::Find(engine::ObjectId::FromRaw(reference.get<std::uint64_t>()));
    if (auto* object = dynamic_cast<engine::SceneObject*>(found)) return object;
    if (auto* component = dynamic_cast<engine::Component*>(found)) return &component->Owner();
    return nullptr;
}

engine::Component* RootComponent(const engine::SceneObject& root, const std::string& name) {
    for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
        engine::Component& component = root.GetComponentAt(i);
        if (engine::ComponentTypes::Get().NameOf(component) == name) return &component;
    }
    return nullptr;
}

TEST_P(ClanPopupTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    const ClanTemplate& expected = GetParam();
    engine::LogCapture log;
    const auto loaded = engine::Template::Load(expected.path);
    ASSERT_TRUE(loaded);
    engine::SceneObject& root = loaded->Instantiate();
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
    engine::Component* component = RootComponent(root, expected.component);
    ASSERT_NE(component, nullptr);
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    component->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        EXPECT_FALSE(value.is_null()) << field << " refers to nothing";
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = ObjectOf(fields[lookup.substr(0, slash)]);
        ASSERT_NE(part, nullptr) << lookup;
        EXPECT_NE(part->Search(lookup.substr(slash + 1)), nullptr) << lookup;
    }
}

INSTANTIATE_TEST_SUITE_P(ClanPopups, ClanPopupTemplatesTest, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<ClanTemplate>& info) {
                             return std::string(info.param.component);
                         });

class ClanFormTemplatesTest : public scene_test::SceneTest {};

TEST_F(ClanFormTemplatesTest, NamesTakeTwelveCharactersAndDescriptionsOneHundredTwentyEight) {
    for (const char* form : {"Popups/Popup_CreateClan", "Popups/Popup_EditClan"}) {
        SCOPED_TRACE(form);
        const auto loaded = engine::Template::Load(form);
        ASSERT_TRUE(loaded);
        engine::SceneObject& root = loaded->Instantiate();
        EXPECT_EQ(root.Search("Name")->GetComponent<engine::InputField>()->CharacterLimit(), 12);
        EXPECT_EQ(root.Search("Desc")->GetComponent<engine::InputField>()->CharacterLimit(), 128);
        root.Destroy();
    }
}

}  // namespace
