#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../app/scene/SceneTestSupport.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace {

// A popup template and the names its code finds at run time, each written
// "field/path": the child at that path below what the field refers to.
// Every field of the popup must refer to something.
struct PopupTemplate {
    const char* name;
    std::vector<std::string> lookups;
};

const PopupTemplate kTemplates[] = {
    {"Popup_Community",
     {"table/Plain/Name", "table/Plain/Body", "table/Plain/CreatedAt", "table/Plain/Profile", "table/Party/Join",
      "table/Party/Body", "table/Mine/Body", "table/Mine/Name", "table/Mine/CreatedAt", "table/Others/Profile",
      "table/Others/Body", "table/NoChats/Text"}},
    {"Popup_Friends",
     {"table/Friend/Profile", "table/Friend/Level", "table/Friend/Name", "table/Friend/RankTier", "table/Friend/Status",
      "table/Friend/Info", "table/Recommend/Info", "table/Follower/AddFriend", "table/Follower/RemoveFriend"}},
    {"Popup_SelectPlayer", {"table/Row/Name", "table/Row/Emblem", "table/Row/RankEXP", "table/Row/Status", "table/Row/Select"}},
    {"Popup_PlayerInfo", {"groupSay/Text"}},
    {"Popup_PlayerMenu", {"panelButtons/Profile"}},
};

void PrintTo(const PopupTemplate& popup, std::ostream* out) { *out << popup.name; }

class CommunityTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<PopupTemplate> {};

// Fields refer to objects or to components; either way, the object.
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

TEST_P(CommunityTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    const PopupTemplate& expected = GetParam();
    engine::LogCapture log;
    const auto loaded = engine::Template::Load(std::string("Popups/") + expected.name);
    ASSERT_TRUE(loaded);
    engine::SceneObject& root = loaded->Instantiate();
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
    engine::Component* component = RootComponent(root, expected.name);
    ASSERT_NE(component, nullptr);
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    component->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        EXPECT_FALSE(value.is_null()) << field << " refers to nothing";
        if (value.is_array()) {
            for (const auto& element : value) EXPECT_FALSE(element.is_null()) << field << " holds nothing";
        }
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = ObjectOf(fields[lookup.substr(0, slash)]);
        ASSERT_NE(part, nullptr) << lookup;
        EXPECT_NE(part->FindChild(lookup.substr(slash + 1)), nullptr) << lookup;
    }
}

INSTANTIATE_TEST_SUITE_P(Popups, CommunityTemplatesTest, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<PopupTemplate>& info) { return std::string(info.param.name); });

}  // namespace
