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
// "field/child": the child of that name below what the field refers to.
// Every field of the popup must refer to something.
struct PopupTemplate {
    const char* name;
    std::vector<std::string> lookups;
};

const PopupTemplate kTemplates[] = {
    {"Popup_SelectMode",
     {"cellTemplate/Cell", "cellTemplate/Help", "cellTemplate/UICursor", "cellTemplate/Name", "cellTemplate/Panel_Tickets",
      "cellTemplate/TicketIcon", "cellTemplate/Tickets", "cellTemplate/Panel_Explanation", "cellTemplate/Panel_OnFire",
      "cellTemplate/Break", "cellTemplate/Idle", "cellTemplate/Count", "cellTemplate/Playing",
      "cellTemplate/SoftFireABRed", "cellTemplate/Sparkles", "cellTemplate/Glow"}},
    {"Popup_Matching", {}},
    {"Popup_SelectChannel", {"cellTemplate/Name"}},
    {"Popup_Rooms", {"table/Name", "table/Desc", "table/Locked", "table/Level", "table/Master", "table/Mode"}},
    {"Popup_CreateRoom", {}},
    {"Popup_SinglePlayLobby", {"table/0", "table/1", "table/2", "table/3", "table/4"}},
    {"Popup_SelectWave", {}},
    {"Popup_SelectBoss", {}},
    {"Popup_Tutorial_Skip", {}},
    {"Popup_GameResult",
     {"opponentDeck/Best_ef", "myDeck/Best_ef", "myDeck2/Best_ef", "panel_heroExp/Panel_Count", "panel_heroExp/Level",
      "panel_heroExp/Text", "panel_heroExp/Fill_On", "rewardCellTemplate/Icon", "rewardCellTemplate/Count"}},
    {"Popup_GameResult_Statistics", {}},
    {"Popup_GameResult_SinglePlay", {"rewardCellTemplate/Icon", "rewardCellTemplate/Count"}},
    {"Popup_GotItems",
     {"cellTemplateNonCard/Cell_Card", "cellTemplateNonCard/Name", "cellTemplateNonCard/Count",
      "cellTemplateNonCard/Panel_Count", "cellTemplateNonCard/Fill"}},
    {"Popup_GotItems_Simple", {"cellTemplateNonCard/Count", "cellTemplateNonCard/Panel_Count"}},
    {"Popup_ModeLobby", {"myGroupSay/Text", "opponentGroupSay/Text"}},
    {"Popup_ModeHistory", {"table/Mode", "table/VS", "table/My", "table/Opponent"}},
    {"Popup_ModeRewardInfo", {"table/Wave", "table/RewardCell_0", "table/RewardCell_3", "table/Icon", "table/Count"}},
    // The social popups the lobby opens by name, their frame for now.
    {"Popup_Community", {"contents/Title", "contents/Close"}},
    {"Popup_ClanInfo", {"contents/Title", "contents/Close"}},
    {"Popup_PlayerInfo", {"contents/Title", "contents/Close"}},
    {"Popup_Mailbox", {"contents/Title", "contents/Close", "table/Name", "table/RewardIcon", "table/RewardName",
                       "table/Complete"}},
    {"Popup_MainMenu", {"contents/Notice", "contents/Attendance"}},
    {"Popup_Menu", {"panelLogin/Facebook", "panelLogin/Google", "panelLogin/Apple", "panelLogin/Text"}},
    {"Popup_CreateAccount", {}},
};

void PrintTo(const PopupTemplate& popup, std::ostream* out) { *out << popup.name; }

class RoomsTemplatesTest : public scene_test::SceneTest, public ::testing::WithParamInterface<PopupTemplate> {};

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

TEST_P(RoomsTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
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
        EXPECT_NE(part->Search(lookup.substr(slash + 1)), nullptr) << lookup;
    }
}

INSTANTIATE_TEST_SUITE_P(Popups, RoomsTemplatesTest, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<PopupTemplate>& info) { return std::string(info.param.name); });

}  // namespace
