#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace {

// A popup template and the names its code finds by name at run time, each
// written "field/child": the child of that name below the object the popup's
// field refers to. Every field of the popup must refer to something.
struct PopupTemplate {
    const char* name;
    std::vector<std::string> lookups;
};

const PopupTemplate kTemplates[] = {
    {"Popup_Alert", {}},
    {"Popup_Input", {"btOK/Text"}},
    {"Popup_Select", {"prefabButton/Text"}},
    {"Popup_ChangeColor", {"btOK/Text", "prefabCell/Preview"}},
    {"Popup_GotInvite", {}},
    {"Popup_Loading", {}},
    {"Popup_Toast", {}},
    {"Popup_CenterLabel", {}},
    {"Popup_CenterToast", {}},
};

void PrintTo(const PopupTemplate& popup, std::ostream* out) { *out << popup.name; }

class PopupTemplatesTest : public ui::testing::PopupTest, public ::testing::WithParamInterface<PopupTemplate> {};

engine::SceneObject* Referenced(const nlohmann::json& reference) {
    if (!reference.is_number_unsigned()) return nullptr;
    return dynamic_cast<engine::SceneObject*>(
        engine::Object::Find(engine::ObjectId::FromRaw(reference.get<std::uint64_t>())));
}

// A template's root component that the code drives, by its registered name.
engine::Component* RootComponent(const engine::SceneObject& root, const std::string& name) {
    for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
        engine::Component& component = root.GetComponentAt(i);
        if (engine::ComponentTypes::Get().NameOf(component) == name) return &component;
    }
    return nullptr;
}

// Instantiates the template and checks that every field of its root component
// refers to something and that every looked-up child is there.
void ExpectComplete(const std::string& folder, const PopupTemplate& expected) {
    engine::LogCapture log;
    const auto loaded = engine::Template::Load(folder + expected.name);
    ASSERT_TRUE(loaded) << expected.name;
    engine::SceneObject& root = loaded->Instantiate();
    for (const auto& line : log.Lines()) {
        EXPECT_LT(line.level, engine::LogLevel::Warning) << expected.name << ": " << line.text;
    }
    engine::Component* component = RootComponent(root, expected.name);
    ASSERT_NE(component, nullptr) << expected.name;
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    component->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        EXPECT_FALSE(value.is_null()) << expected.name << "." << field << " refers to nothing";
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = slash == 0 ? &root : Referenced(fields[lookup.substr(0, slash)]);
        ASSERT_NE(part, nullptr) << expected.name << ": " << lookup;
        EXPECT_NE(part->Search(lookup.substr(slash + 1)), nullptr) << expected.name << ": " << lookup;
    }
}

// The widget templates of "UI/": a lookup "/Name" is a child the code finds
// by name below the template's root.
const PopupTemplate kWidgetTemplates[] = {
    {"Cell_Card", {}},
    {"UICursor", {"/Hand"}},
};

class WidgetTemplatesTest : public ui::testing::PopupTest, public ::testing::WithParamInterface<PopupTemplate> {};

TEST_P(WidgetTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    ExpectComplete("UI/", GetParam());
    Frame();
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetTemplatesTest, ::testing::ValuesIn(kWidgetTemplates),
                         [](const ::testing::TestParamInfo<PopupTemplate>& info) { return std::string(info.param.name); });

TEST_P(PopupTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    const PopupTemplate& expected = GetParam();
    engine::LogCapture log;
    const auto popupTemplate = engine::Template::Load(std::string("Popups/") + expected.name);
    ASSERT_TRUE(popupTemplate) << expected.name;
    engine::SceneObject& root = popupTemplate->Instantiate();
    Frame();
    for (const auto& line : log.Lines()) {
        EXPECT_LT(line.level, engine::LogLevel::Warning) << expected.name << ": " << line.text;
    }

    auto* popup = root.GetComponent<UIPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(engine::ComponentTypes::Get().NameOf(*popup), expected.name);
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    popup->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        EXPECT_FALSE(value.is_null()) << expected.name << "." << field << " refers to nothing";
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = Referenced(fields[lookup.substr(0, slash)]);
        ASSERT_NE(part, nullptr) << expected.name << ": " << lookup;
        EXPECT_NE(part->Search(lookup.substr(slash + 1)), nullptr) << expected.name << ": " << lookup;
    }
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupTemplatesTest, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<PopupTemplate>& info) { return std::string(info.param.name); });

}  // namespace
