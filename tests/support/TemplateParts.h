#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace test_support {

// A template, the component on its root that the code drives, and the
// children that code finds at run time. A lookup is written "field/child"
// (a child of that name anywhere below what the field refers to),
// "field/a/b" (the child at that path below it) or "/child" (below the
// template's root). Every field of the component must refer to something.
struct TemplateParts {
    std::string path;  // e.g. "Popups/Popup_Friends"
    std::string component;
    std::vector<std::string> lookups = {};
    // Fields the template leaves empty on purpose; the caller says why.
    std::vector<std::string> emptyFields = {};
    // Component types the template names before they are built: the loader
    // skips them with an error, which is expected until they are registered.
    std::vector<std::string> laterTypes = {};
};

inline void PrintTo(const TemplateParts& parts, std::ostream* out) { *out << parts.path; }

// The name of a parameterised case: the component's.
inline std::string ComponentName(const ::testing::TestParamInfo<TemplateParts>& info) { return info.param.component; }

namespace template_parts_detail {

// Fields refer to objects or to components; either way, the object.
inline engine::SceneObject* ObjectOf(const nlohmann::json& reference) {
    if (!reference.is_number_unsigned()) return nullptr;
    engine::Object* found = engine::Object::Find(engine::ObjectId::FromRaw(reference.get<std::uint64_t>()));
    if (auto* object = dynamic_cast<engine::SceneObject*>(found)) return object;
    if (auto* component = dynamic_cast<engine::Component*>(found)) return &component->Owner();
    return nullptr;
}

inline engine::Component* RootComponent(const engine::SceneObject& root, const std::string& name) {
    for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
        engine::Component& component = root.GetComponentAt(i);
        if (engine::ComponentTypes::Get().NameOf(component) == name) return &component;
    }
    return nullptr;
}

inline bool NamesALaterType(const TemplateParts& expected, const std::string& line) {
    for (const std::string& type : expected.laterTypes) {
        if (line.find("no component type '" + type + "'") != std::string::npos) return true;
    }
    return false;
}

inline bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names) {
        if (each == name) return true;
    }
    return false;
}

inline engine::SceneObject* Find(engine::SceneObject& below, const std::string& rest) {
    return rest.find('/') == std::string::npos ? below.Search(rest) : below.FindChild(rest);
}

}  // namespace template_parts_detail

// Instantiates the template, lets `settle` run (frames, for what the parts
// say when they start), and checks that nothing warned, that every field
// refers to something and that every looked-up child is there. Gives back
// the root, or nullptr when the template or its component is missing.
inline engine::SceneObject* ExpectTemplateParts(const TemplateParts& expected,
                                                const std::function<void()>& settle = {}) {
    namespace detail = template_parts_detail;
    engine::LogCapture log;
    const auto loaded = engine::Template::Load(expected.path);
    EXPECT_TRUE(loaded) << expected.path;
    if (!loaded) return nullptr;
    engine::SceneObject& root = loaded->Instantiate();
    if (settle) settle();
    for (const auto& line : log.Lines()) {
        if (detail::NamesALaterType(expected, line.text)) continue;
        EXPECT_LT(line.level, engine::LogLevel::Warning) << expected.path << ": " << line.text;
    }
    engine::Component* component = detail::RootComponent(root, expected.component);
    EXPECT_NE(component, nullptr) << expected.path << " carries no " << expected.component;
    if (component == nullptr) return nullptr;
    nlohmann::json fields = nlohmann::json::object();
    engine::Fields writer(fields);
    component->DescribeFields(writer);
    for (const auto& [field, value] : fields.items()) {
        if (detail::Contains(expected.emptyFields, field)) continue;
        EXPECT_FALSE(value.is_null()) << expected.path << "." << field << " refers to nothing";
        if (!value.is_array()) continue;
        for (const auto& element : value) EXPECT_FALSE(element.is_null()) << expected.path << "." << field << " holds nothing";
    }
    for (const std::string& lookup : expected.lookups) {
        const std::size_t slash = lookup.find('/');
        engine::SceneObject* part = slash == 0 ? &root : detail::ObjectOf(fields[lookup.substr(0, slash)]);
        EXPECT_NE(part, nullptr) << expected.path << ": " << lookup;
        if (part == nullptr) continue;
        EXPECT_NE(detail::Find(*part, lookup.substr(slash + 1)), nullptr) << expected.path << ": " << lookup;
    }
    return &root;
}

}  // namespace test_support
