#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/JsonLimits.h"

namespace engine {

// How Fields reads and writes a plain value. Included only where a type's
// JSON form is defined, which instantiates Field for that type:
//
//   template void Fields::Field<Sprite>(std::string_view, Sprite&);
namespace field_value {

template <class T>
T Read(const nlohmann::json& json) {
    // Numbers are range-checked: nlohmann's own conversion is a plain cast.
    // Anything else converts as nlohmann does (a bool to 0 or 1, a text to
    // an error).
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        if (json.is_number()) return CheckedNumber<T>(json);
    }
    return json.get<T>();
}

}  // namespace field_value

template <class T>
void Fields::Field(std::string_view name, T& value) {
    if (output_) {
        (*output_)[std::string(name)] = value;
        return;
    }
    const nlohmann::json* json = Value(name);
    if (!json) return;
    try {
        value = field_value::Read<T>(*json);
    } catch (const std::exception& error) {
        ReportBadValue(name, error);
    }
}

}  // namespace engine
