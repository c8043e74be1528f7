#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../app/scene/SceneTestSupport.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "net/WorldClient.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Login.h"
#include "screens/ScreenTypes.h"

namespace {

// A screen template and the names its code finds at run time, each written
// "field/child": the child of that name below what the field refers to.
// Every field of the screen must refer to something.
struct ScreenTemplate {
    const char* name;
    const char* component;
    std::vector<std::string> lookups;
    // Component types the template names before they are built: the loader
    // skips them with an error, which is expected until they are registered.
    std::vector<std::string> laterTypes = {};
};

bool NamesALaterType(const ScreenTemplate& expected, const std::string& line) {
    for (const std::string& type : expected.laterTypes) {
        if (line.find("no component type '" + type + "'") != std::string::npos) return true;
    }
    return false;
}

const ScreenTemplate kTemplates[] = {
    {"Scenes/Scene_Login",
     "Scene_Login",
     {"panelLoginAndroid/GooglePlay", "panelLoginAndroid/Facebook", "panelLoginIOS/GameCenter", "panelLoginIOS/Apple"}},
    {"Scenes/Scene_Lobby",
     "Scene_Lobby",
     {"tabShop/Title"},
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

// Fields refer to objects or to components; either way, the object.
engine::SceneObject* ObjectOf(const nlohmann::json& reference) {
    if (!reference.is_number_unsigned()) return nullptr;
    engine::Object* found = engine::Object::Find(engine::ObjectId::FromRaw(reference.get<std::uint64_t>()));
    if (auto* object = dynamic_cast<engine::SceneObject*>(found)) return object;
    if (auto* component = dynamic_cast<engine::Component*>(found)) return &component->Owner();
    return nullptr;
}

class ScreenTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<ScreenTemplate> {
protected:
    ScreenTemplatesTest() {
        RegisterScreenTypes();
        LoginPatcher::Set(nullptr);
    }
};

TEST_P(ScreenTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    const ScreenTemplate& expected = GetParam();
    engine::LogCapture log;
    const auto layout = engine::Template::Load(expected.name);
    ASSERT_TRUE(layout) << expected.name;
    engine::SceneObject& root = layout->Instantiate();
    for (const auto& line : log.Lines()) {
        if (NamesALaterType(expected, line.text)) continue;
        EXPECT_LT(line.level, engine::LogLevel::Warning) << expected.name << ": " << line.text;
    }
    engine::Component* screen = nullptr;
    for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
        if (engine::ComponentTypes::Get().NameOf(root.GetComponentAt(i)) == expected.component) screen = &root.GetComponentAt(i);
    }
    ASSERT_NE(screen, nullptr) << expected.name;
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    screen->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        EXPECT_FALSE(value.is_null()) << expected.name << "." << field << " refers to nothing";
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = ObjectOf(fields[lookup.substr(0, slash)]);
        ASSERT_NE(part, nullptr) << expected.name << ": " << lookup;
        EXPECT_NE(part->Search(lookup.substr(slash + 1)), nullptr) << expected.name << ": " << lookup;
    }
    WorldClient::Get().CloseSilently();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTemplatesTest, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<ScreenTemplate>& info) {
                             std::string name = info.param.component;
                             return name;
                         });

}  // namespace
