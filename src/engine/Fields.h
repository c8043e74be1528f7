#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace engine {

// A component's settable fields by name, as templates and clones see them.
// A component lists each field once, in Component::DescribeFields, and the
// same list serves reading a template and copying an object:
//
//   void DescribeFields(Fields& fields) override {
//       Base::DescribeFields(fields);
//       fields.Field("cancelable", cancelable);
//       fields.Field("contents", contents);   // a Handle<SceneObject>
//   }
//
// Plain values are anything nlohmann-json converts (numbers, strings, bools,
// enums as numbers, vectors and colours as arrays). References to objects and
// components are Handle<T>: in a template, the path of names from the
// template's root ("." for the root itself); in a clone, they follow the copy
// when they point into the copied tree. A value of the wrong type, or a
// number out of the field's range, is logged and leaves the field as it was.
//
// This header keeps the JSON library out of the many files that describe
// fields: plain values are read and written in Fields.cpp for the engine's
// value types, and in the file that defines a type's JSON form for the
// others (it includes engine/FieldValue.h and instantiates Field for it).
class Fields {
public:
    // Finds the object a reference in a data file stands for.
    using Resolver = std::function<SceneObject*(const nlohmann::json& reference)>;

    // Reads fields from `values`.
    Fields(const nlohmann::json& values, Resolver resolve, std::string context);
    // Writes fields into `values`; references become object ids.
    explicit Fields(nlohmann::json& values);

    template <class T>
    void Field(std::string_view name, T& value);
    // Enums go by their number.
    template <class T>
        requires std::is_enum_v<T>
    void Field(std::string_view name, T& value);
    template <class T>
    void Field(std::string_view name, Handle<T>& reference);
    template <class T>
    void Field(std::string_view name, std::vector<Handle<T>>& references);

private:
    // A reference as read: the object it leads to, and the path it was
    // written as when it was one.
    struct Reference {
        SceneObject* object = nullptr;
        std::optional<std::string> path;
    };

    const nlohmann::json* Value(std::string_view name) const;
    void ReportBadValue(std::string_view name, const std::exception& error) const;
    void ReportMissingReference(const std::string& path) const;
    // Empty when the field is absent.
    std::optional<Reference> ReadReference(std::string_view name) const;
    // Empty, logged when it is no list, when the field is absent.
    std::optional<std::vector<Reference>> ReadReferences(std::string_view name) const;
    Reference Resolve(const nlohmann::json& reference) const;
    void WriteReference(std::string_view name, const SceneObject* target);
    void WriteReferences(std::string_view name, const std::vector<const SceneObject*>& targets);
    template <class T>
    Handle<T> Found(const Reference& reference) const;
    template <class T>
    static const SceneObject* Target(const Handle<T>& reference);

    const nlohmann::json* input_ = nullptr;
    nlohmann::json* output_ = nullptr;
    Resolver resolve_;
    std::string context_;
};

template <class T>
    requires std::is_enum_v<T>
void Fields::Field(std::string_view name, T& value) {
    auto number = static_cast<std::underlying_type_t<T>>(value);
    Field(name, number);
    value = static_cast<T>(number);
}

template <class T>
Handle<T> Fields::Found(const Reference& reference) const {
    Handle<T> resolved;
    if constexpr (std::is_same_v<T, SceneObject>) {
        resolved = reference.object;
    } else {
        resolved = reference.object ? reference.object->GetComponent<T>() : nullptr;
    }
    // A path written in a template that leads nowhere is the template's fault.
    if (!resolved && reference.path) ReportMissingReference(*reference.path);
    return resolved;
}

template <class T>
const SceneObject* Fields::Target(const Handle<T>& reference) {
    const T* target = reference.Get();
    if constexpr (std::is_same_v<T, SceneObject>) {
        return target;
    } else {
        return target ? &target->Owner() : nullptr;
    }
}

template <class T>
void Fields::Field(std::string_view name, Handle<T>& reference) {
    if (output_) {
        WriteReference(name, Target(reference));
        return;
    }
    if (const std::optional<Reference> read = ReadReference(name)) reference = Found<T>(*read);
}

template <class T>
void Fields::Field(std::string_view name, std::vector<Handle<T>>& references) {
    if (output_) {
        std::vector<const SceneObject*> targets;
        for (const Handle<T>& reference : references) targets.push_back(Target(reference));
        WriteReferences(name, targets);
        return;
    }
    const std::optional<std::vector<Reference>> read = ReadReferences(name);
    if (!read) return;
    references.clear();
    for (const Reference& reference : *read) references.push_back(Found<T>(reference));
}

}  // namespace engine
