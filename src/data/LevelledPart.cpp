/*
 * Collects the children of a record that belong to one levelled value. Gather walks the children
 * in order, splits each name into key and suffix, and lets Of read the matching ones into parts.
 */
#include "data/LevelledPart.h"

#include <array>

#include "data/CaseInsensitive.h"
#include "data/SmartXmlNode.h"

LevelledPart LevelledPart::Of(const SmartXmlNode& record, std::size_t child, Kind kind) {
    static constexpr std::array<std::string_view, 5> names{"Level", "Grade", "Increment", "Type", "MaxGrade"};
    std::array<std::optional<std::string_view>, names.size()> values;
    // Results are read back by position, so the order of `names` and the assignments below must
    // change together.
    record.ChildAttributes(child, names, values);
    LevelledPart part;
    part.kind = kind;
    part.text = record.ChildText(child);
    part.level = values[0];
    part.grade = values[1];
    part.increment = values[2];
    part.type = values[3];
    part.maxGrade = values[4];
    return part;
}

std::vector<LevelledPart> LevelledPart::Gather(const SmartXmlNode& record, std::string_view key) {
    std::vector<LevelledPart> parts;
    const CaseInsensitive::Equal equal;
    for (std::size_t child = 0; child < record.ChildCount(); ++child) {
        const std::string_view name = record.ChildName(child);
        // The length test keeps the next substr in range. For key "Armor", "ArmorList" leaves
        // "List", while "ArmorType" passes here but matches no kind and is dropped.
        if (name.size() < key.size() || !equal(name.substr(0, key.size()), key)) continue;
        const std::string_view suffix = name.substr(key.size());
        if (suffix.empty()) {
            parts.push_back(Of(record, child, Kind::Value));
        } else if (equal(suffix, "List")) {
            parts.push_back(Of(record, child, Kind::List));
        } else if (equal(suffix, "Repeat")) {
            parts.push_back(Of(record, child, Kind::Repeat));
        }
    }
    return parts;
}
