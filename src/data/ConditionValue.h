#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TXMLElement.h"
#include "engine/Log.h"

// How the levelled tables read and extrapolate their values.
template <class T>
struct ConditionValueTraits;

template <>
struct ConditionValueTraits<std::int32_t> {
    static std::optional<std::int32_t> Parse(std::string_view text) { return Utility::ParseInt32(text); }
    // Halves go to the even neighbour; a result beyond 32 bits is no value.
    static std::optional<std::int32_t> FromDouble(double value) {
        const double rounded = std::nearbyint(value);
        if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(rounded);
    }
};

template <>
struct ConditionValueTraits<float> {
    static std::optional<float> Parse(std::string_view text) { return InvariantParse::Float(text); }
    static std::optional<float> FromDouble(double value) { return static_cast<float>(value); }
};

// A property that varies with the level (and grade) of what it describes,
// read from the children K, K + "List" and K + "Repeat" of a record element
// and answered by Get with a fixed rule for the levels the data does not
// list. The elements are only collected when the record is read; they are
// converted at the first Get.
template <class T>
class ConditionValue {
public:
    ConditionValue() = default;

    // Collects the parent's elements of the key; raises DataFormatError when
    // the repeat element's MaxGrade does not parse.
    ConditionValue(const TXMLElement& parent, std::string_view key, T fallback)
        : key_(key),
          _default(fallback),
          _nodes(parent.GetChildren(key)),
          _listNodes(parent.GetChildren(std::string(key) + "List")) {
        if (const ElementPtr repeat = parent.GetChild(std::string(key) + "Repeat")) {
            repeatMaxGrade = SmartXmlNodeExtensions::GetAttributeInt(*repeat, "MaxGrade", -1);
        }
    }

    // Wraps around like the 32-bit arithmetic it is, whatever the data holds.
    static constexpr std::int32_t GetKey(std::int32_t level, std::int32_t grade) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + static_cast<std::uint32_t>(grade) * 1000u);
    }
    static constexpr std::int32_t GetLevel(std::int32_t key) { return key % 1000; }
    static constexpr std::int32_t GetGrade(std::int32_t key) { return key / 1000; }

    // Converts the collected elements once. A value that does not parse
    // raises DataFormatError the first time only: what was converted before
    // it stays, the rest is never read.
    bool Init() const {
        if (_inited) return true;
        _inited = true;
        ConvertValues();
        _nodes.clear();
        ConvertLists();
        _listNodes.clear();
        return true;
    }

    // The value for a level and grade. A table whose data turns out to be
    // bad is reported once and answers from what it could read.
    T Get(std::int32_t level, std::int32_t grade) const {
        try {
            Init();
        } catch (const DataFormatError& error) {
            engine::Log::Error("Levelled value " + key_ + ": " + error.what());
        }
        const std::int32_t key = GetKey(level, grade);
        if (const auto exact = _dict.find(key); exact != _dict.end()) return exact->second;
        if (_dict.empty() || grade < _minGrade) return _default;
        if (level < 1) return _dict.begin()->second;
        const auto& [lastKey, lastValue] = *_dict.rbegin();
        if (_increment != 0) return Extrapolate(level, lastKey, lastValue);
        const auto above = _dict.upper_bound(key);
        if (above == _dict.begin()) return above->second;
        if (above != _dict.end()) return std::prev(above)->second;
        return GetGrade(lastKey) == grade ? lastValue : T{};
    }

    // The number of stored entries; 0 until the first Get converts the data.
    int count() const { return static_cast<int>(_dict.size()); }

private:
    using Traits = ConditionValueTraits<T>;

    void ConvertValues() const {
        for (const ElementPtr& node : _nodes) {
            const T value = Parse(Utility::Trim(node->text));
            const std::int32_t level = SmartXmlNodeExtensions::GetAttributeInt(*node, "Level", 1);
            _increment = SmartXmlNodeExtensions::GetAttributeDouble(*node, "Increment", 0);
            if (repeatMaxGrade < 0) {
                const std::int32_t grade = SmartXmlNodeExtensions::GetAttributeInt(*node, "Grade", 0);
                if (grade < _minGrade) _minGrade = grade;
                _dict[GetKey(level, grade)] = value;
            } else {
                _minGrade = 0;
                for (std::int32_t grade = 0; grade <= repeatMaxGrade; ++grade) _dict[GetKey(level, grade)] = value;
            }
        }
    }

    void ConvertLists() const {
        for (const ElementPtr& node : _listNodes) {
            const std::int32_t level = SmartXmlNodeExtensions::GetAttributeInt(*node, "Level", 1);
            std::int32_t grade = SmartXmlNodeExtensions::GetAttributeInt(*node, "Grade", 0);
            if (const auto type = node->GetAttributeText("Type")) {
                if (Utility::EqualsIgnoringCase(*type, "out")) grade = 0;
                if (Utility::EqualsIgnoringCase(*type, "in")) grade = 1;
            }
            _increment = SmartXmlNodeExtensions::GetAttributeDouble(*node, "Increment", 0);
            if (grade < _minGrade) _minGrade = grade;
            std::string_view rest = node->text;
            for (std::int32_t item = 0;; ++item) {
                const std::size_t comma = rest.find(',');
                const auto itemLevel = static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + static_cast<std::uint32_t>(item));
                _dict[GetKey(itemLevel, grade)] = Parse(rest.substr(0, comma));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
    }

    T Parse(std::string_view text) const {
        const std::optional<T> value = Traits::Parse(text);
        if (!value) throw DataFormatError("bad value \"" + std::string(text) + "\"");
        return *value;
    }

    T Extrapolate(std::int32_t level, std::int32_t lastKey, T lastValue) const {
        const double steps = static_cast<double>(level) - GetLevel(lastKey);
        const double result = _increment * steps + static_cast<double>(static_cast<float>(lastValue));
        const std::optional<T> value = Traits::FromDouble(result);
        if (value) return *value;
        engine::Log::Error("Levelled value " + key_ + ": level " + std::to_string(level) + " is out of range");
        return _default;
    }

    std::string key_;
    mutable std::map<std::int32_t, T> _dict;
    T _default{};
    mutable double _increment = 0;
    mutable bool _inited = false;
    mutable ElementList _nodes;
    mutable ElementList _listNodes;
    std::int32_t repeatMaxGrade = -1;
    mutable std::int32_t _minGrade = 3;
};
