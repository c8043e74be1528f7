#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class SmartXmlNode;

// One child of a record that a levelled value is read from: the value K, a
// list K + "List" or the repeat K + "Repeat", with its text and the
// attributes the tables read, all as written in the record. The views live
// as long as the record.
struct LevelledPart {
    enum class Kind : std::uint8_t { Value, List, Repeat };

    Kind kind = Kind::Value;
    std::string_view text;
    std::optional<std::string_view> level, grade, increment, type, maxGrade;

    // The record's child at `child` read as a part of that kind.
    static LevelledPart Of(const SmartXmlNode& record, std::size_t child, Kind kind);

    // The parts of the value `key` among the record's children, in document
    // order, found by name ignoring case.
    static std::vector<LevelledPart> Gather(const SmartXmlNode& record, std::string_view key);
};
