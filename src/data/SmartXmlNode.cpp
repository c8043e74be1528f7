#include "data/SmartXmlNode.h"

#include <memory>

#include "data/DataFormatError.h"

namespace {

// Element trees are freed recursively, so a record nested without bound
// would exhaust the stack; real records nest three deep.
constexpr std::size_t kMaxDepth = 64;

}  // namespace

SmartXmlNode::SmartXmlNode(XmlStreamReader& reader) : line(reader.line()) {
    // Taken before the attributes are looked at: a self-closing record has
    // no children whatever attributes it carries.
    const bool selfClosing = reader.isEmptyElement();
    for (const TXMLAttribute& attribute : reader.attributes()) {
        if (attribute.name == "ID") id = attribute.text;
        _fastAttributes[attribute.name].push_back(attribute.text);
    }
    if (!selfClosing) ReadChildren(reader);
}

void SmartXmlNode::ReadChildren(XmlStreamReader& reader) {
    std::vector<TXMLElement*> open;
    while (reader.Read()) {
        switch (reader.nodeType()) {
            case XmlStreamReader::NodeType::Element: {
                auto element = std::make_shared<TXMLElement>(reader.name(), std::string(), reader.attributes());
                TXMLElement* raw = element.get();
                if (open.empty()) {
                    ChildrenNamed(reader.name()).push_back(std::move(element));
                } else {
                    open.back()->AddChildren(std::move(element));
                }
                if (!reader.isEmptyElement()) open.push_back(raw);
                if (open.size() > kMaxDepth) {
                    throw DataFormatError("elements nested deeper than " + std::to_string(kMaxDepth) + " at line " +
                                          std::to_string(reader.line()));
                }
                break;
            }
            case XmlStreamReader::NodeType::Text:
            case XmlStreamReader::NodeType::CData:
                if (!open.empty()) open.back()->text = reader.value();
                break;
            case XmlStreamReader::NodeType::EndElement:
                if (open.empty()) return;
                open.pop_back();
                break;
            default:
                break;
        }
    }
}

ElementList& SmartXmlNode::ChildrenNamed(const std::string& name) {
    auto [entry, added] = _fastChildren.try_emplace(name);
    if (added) childOrder_.push_back(&entry->second);
    return entry->second;
}

ElementList SmartXmlNode::GetChildren() const {
    ElementList all;
    for (const ElementList* list : childOrder_) all.insert(all.end(), list->begin(), list->end());
    return all;
}

ElementList SmartXmlNode::GetChildren(std::string_view key) const {
    const auto found = _fastChildren.find(key);
    return found == _fastChildren.end() ? ElementList() : found->second;
}

ElementPtr SmartXmlNode::GetChild(std::string_view key) const {
    const auto found = _fastChildren.find(key);
    return found == _fastChildren.end() || found->second.empty() ? nullptr : found->second.front();
}

std::optional<std::string> SmartXmlNode::GetAttributeText(std::string_view key,
                                                          std::optional<std::string> fallback) const {
    const auto found = _fastAttributes.find(key);
    return found == _fastAttributes.end() ? fallback : std::optional(ExpandLineBreaks(found->second.front()));
}
