#include "data/ResourceBase.h"

#include "data/EnumParse.h"
#include "data/SmartXmlNodeExtensions.h"

void ResourceBase::ReadBase(std::int32_t recordId, const SmartXmlNode& node) {
    id = recordId;
    name = SmartXmlNodeExtensions::GetChildLocalizedText(node, "Name");
    desc = SmartXmlNodeExtensions::GetChildLocalizedText(node, "Desc");
    // The stored text, without the line-break escape of the lookups.
    node.ForEachChild("Tag", [this](const TXMLElement& tag) { tags.insert(ParseEnum<Tag>(std::string_view(tag.text), Tag::UNKNOWN)); });
}
