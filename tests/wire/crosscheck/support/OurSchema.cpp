/*
 * Loads the JSON description of our schema into plain structures and answers lookups by name or
 * number. Get builds the one shared instance on first use from the path in WIRE_SCHEMA_JSON, and
 * the constructor does all the parsing, so the lookups only read. Those that find nothing return
 * null, which callers have to expect.
 */
#include "OurSchema.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace crosscheck {

const OurField* OurClass::Field(uint32_t number) const {
    auto found = std::find_if(fields.begin(), fields.end(), [number](const OurField& f) { return f.number == number; });
    return found == fields.end() ? nullptr : &*found;
}

bool OurEnum::IsMember(int32_t value) const {
    return std::any_of(members.begin(), members.end(), [value](const auto& member) { return member.second == value; });
}

// The map iterates by name, so the numbers are sorted here: members A = 2 and B = 0 give 0, 2. A
// number shared by two names appears twice.
std::vector<int32_t> OurEnum::Values() const {
    std::vector<int32_t> values;
    for (const auto& [name, value] : members) {
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    return values;
}

const OurSchema& OurSchema::Get() {
    // Built once, even with several threads calling. If the constructor throws, the next call
    // tries again.
    static const OurSchema schema(WIRE_SCHEMA_JSON);
    return schema;
}

// Members read with at() are required and throw when they are missing.
OurSchema::OurSchema(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    const nlohmann::json description = nlohmann::json::parse(in);
    keys_ = description.at("keys").get<std::vector<std::string>>();
    keyed_ = description.at("keyed").get<std::vector<std::string>>();
    for (const auto& [name, entry] : description.at("classes").items()) {
        OurClass& cls = classes_[name];
        cls.key = entry.at("key").get<int32_t>();
        for (const nlohmann::json& field : entry.at("fields")) {
            // This reference is valid only until the next emplace_back, so it must not be kept
            // beyond this pass.
            OurField& f = cls.fields.emplace_back();
            f.number = field.at("number").get<uint32_t>();
            f.name = field.at("name").get<std::string>();
            f.type = field.at("type").get<std::string>();
            f.kind = field.at("kind").get<std::string>();
            f.repeated = field.at("repeated").get<bool>();
            // Optional in the JSON: a field that does not mention these two flags gets false.
            f.always = field.value("always", false);
            f.nullable = field.value("nullable", false);
            // Left empty when the JSON names no default, which keeps "none given" apart from a
            // default of 0.
            if (field.contains("default")) {
                f.defaultValue = field.at("default").get<double>();
            }
        }
    }
    for (const auto& [name, entry] : description.at("enums").items()) {
        OurEnum& e = enums_[name];
        e.key = entry.at("key").get<int32_t>();
        e.members = entry.at("members").get<std::map<std::string, int32_t>>();
    }
}

// Searches the separate "keyed" list, not the classes.
bool OurSchema::IsKeyedOnly(const std::string& name) const {
    return std::find(keyed_.begin(), keyed_.end(), name) != keyed_.end();
}

const OurClass* OurSchema::FindClass(const std::string& name) const {
    auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : &found->second;
}

const OurEnum* OurSchema::FindEnum(const std::string& name) const {
    auto found = enums_.find(name);
    return found == enums_.end() ? nullptr : &found->second;
}

}  // namespace crosscheck
