#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crosscheck {

// One declared field of a class of our schema, as WireSchema.json gives it.
struct OurField {
    uint32_t number = 0;
    std::string name;
    std::string type;  // int32 ... double, string, bytes, or a class or enumeration name
    std::string kind;  // scalar, string, bytes, enum or record
    bool repeated = false;
    bool always = false;    // written even at its default
    bool nullable = false;  // a string that is written unless null, so "" is written too
    std::optional<double> defaultValue;

    // The value that the field is left out at; 0 unless the schema says otherwise.
    double OmittedAt() const { return defaultValue.value_or(0.0); }
};

struct OurClass {
    int32_t key = -1;
    std::vector<OurField> fields;

    const OurField* Field(uint32_t number) const;
};

struct OurEnum {
    int32_t key = -1;
    std::map<std::string, int32_t> members;

    bool IsMember(int32_t value) const;
    std::vector<int32_t> Values() const;
};

// Our wire schema as the generator describes it in WireSchema.json: the type
// keys, the classes written so far and the enumerations.
class OurSchema {
public:
    // Loaded once, from the description in the build tree.
    static const OurSchema& Get();

    // Every wire type name in key order, with or without a class so far.
    const std::vector<std::string>& Keys() const { return keys_; }
    // Names that own a key but have no class in our schema yet.
    bool IsKeyedOnly(const std::string& name) const;
    const std::map<std::string, OurClass>& Classes() const { return classes_; }
    const std::map<std::string, OurEnum>& Enums() const { return enums_; }
    const OurClass* FindClass(const std::string& name) const;
    const OurEnum* FindEnum(const std::string& name) const;

private:
    explicit OurSchema(const std::string& path);

    std::vector<std::string> keys_;
    std::vector<std::string> keyed_;
    std::map<std::string, OurClass> classes_;
    std::map<std::string, OurEnum> enums_;
};

}  // namespace crosscheck
