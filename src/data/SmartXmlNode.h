#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/CaseInsensitive.h"
#include "data/TXMLElement.h"
#include "data/XmlStreamReader.h"

// One definition record read from the file: its attributes and its direct
// children indexed by name (ignoring case), so that the many lookups made
// while a record is built are map accesses. The record element's own name
// and any text directly inside it are not kept.
class SmartXmlNode : public TXMLElement {
public:
    // Reads the record whose start tag the reader is on, with everything
    // inside it; the reader is left on the record's last node.
    explicit SmartXmlNode(XmlStreamReader& reader);

    // The value of the attribute spelled exactly "ID"; none without one.
    std::optional<std::string> id;
    // The line of the record's start tag, for reports of a bad record.
    long line = 0;

    // Every child, name after name in the order the names were first met,
    // each name's children in document order.
    ElementList GetChildren() const override;
    ElementList GetChildren(std::string_view key) const override;
    ElementPtr GetChild(std::string_view key) const override;
    std::optional<std::string> GetAttributeText(std::string_view key,
                                                std::optional<std::string> fallback = std::nullopt) const override;

private:
    template <class Value>
    using NameIndex = std::unordered_map<std::string, Value, CaseInsensitive::Hash, CaseInsensitive::Equal>;

    void ReadChildren(XmlStreamReader& reader);
    ElementList& ChildrenNamed(const std::string& name);

    NameIndex<ElementList> _fastChildren;
    NameIndex<std::vector<std::string>> _fastAttributes;
    // The lists of _fastChildren in the order their names were first met.
    std::vector<const ElementList*> childOrder_;
};
