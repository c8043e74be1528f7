#include "data/ResourceBase.h"

#include "data/EnumParse.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TextMemo.h"

void ResourceBase::ReadBase(std::int32_t recordId, const SmartXmlNode& node) {
    id = recordId;
    name = SmartXmlNodeExtensions::GetChildLocalizedText(node, "Name");
    desc = SmartXmlNodeExtensions::GetChildLocalizedText(node, "Desc");
    // The stored text, without the line-break escape of the lookups.
    node.ForEachChild("Tag", [this](const TXMLElement& tag) {
        thread_local TextMemo<Tag, 64> memo;
        tags.insert(memo.Get(1, tag.text, [](std::string_view text) { return ParseEnum<Tag>(text, Tag::UNKNOWN); }));
    });
}
