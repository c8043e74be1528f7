#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Json.h"
#include "engine/JsonLimits.h"
#include "engine/Log.h"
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
    template <class T>
    void Field(std::string_view name, Handle<T>& reference);
    template <class T>
    void Field(std::string_view name, std::vector<Handle<T>>& references);

private:
    template <class T>
    static T Read(const nlohmann::json& json);
    const nlohmann::json* Value(std::string_view name) const;
    void ReportBadValue(std::string_view name, const std::exception& error) const;
    void ReportMissingReference(const std::string& path) const;
    template <class T>
    Handle<T> Resolve(const nlohmann::json& reference) const;
    template <class T>
    static nlohmann::json Reference(const Handle<T>& reference);

    const nlohmann::json* input_ = nullptr;
    nlohmann::json* output_ = nullptr;
    Resolver resolve_;
    std::string context_;
};

template <class T>
void Fields::Field(std::string_view name, T& value) {
    if (output_) {
        (*output_)[std::string(name)] = value;
        return;
    }
    const nlohmann::json* json = Value(name);
    if (!json) return;
    try {
        value = Read<T>(*json);
    } catch (const std::exception& error) {
        ReportBadValue(name, error);
    }
}

template <class T>
T Fields::Read(const nlohmann::json& json) {
    // Numbers are range-checked: nlohmann's own conversion is a plain cast.
    // Anything else converts as nlohmann does (a bool to 0 or 1, a text to
    // an error).
    if (json.is_number()) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(CheckedNumber<std::underlying_type_t<T>>(json));
        } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            return CheckedNumber<T>(json);
        }
    }
    return json.get<T>();
}

template <class T>
Handle<T> Fields::Resolve(const nlohmann::json& reference) const {
    SceneObject* object = reference.is_null() ? nullptr : resolve_(reference);
    Handle<T> resolved;
    if constexpr (std::is_same_v<T, SceneObject>) {
        resolved = object;
    } else {
        resolved = object ? object->GetComponent<T>() : nullptr;
    }
    // A path written in a template that leads nowhere is the template's fault.
    if (!resolved && reference.is_string()) ReportMissingReference(reference.get<std::string>());
    return resolved;
}

template <class T>
nlohmann::json Fields::Reference(const Handle<T>& reference) {
    const T* target = reference.Get();
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
        return target->Id().Raw();
    } else {
        return target->Owner().Id().Raw();
    }
}

template <class T>
void Fields::Field(std::string_view name, Handle<T>& reference) {
    if (output_) {
        (*output_)[std::string(name)] = Reference(reference);
        return;
    }
    if (const nlohmann::json* json = Value(name)) reference = Resolve<T>(*json);
}

template <class T>
void Fields::Field(std::string_view name, std::vector<Handle<T>>& references) {
    if (output_) {
        nlohmann::json list = nlohmann::json::array();
        for (const Handle<T>& reference : references) list.push_back(Reference(reference));
        (*output_)[std::string(name)] = std::move(list);
        return;
    }
    const nlohmann::json* json = Value(name);
    if (!json) return;
    if (!json->is_array()) {
        ReportBadValue(name, std::invalid_argument("expected an array of references"));
        return;
    }
    references.clear();
    for (const nlohmann::json& reference : *json) references.push_back(Resolve<T>(reference));
}

}  // namespace engine
