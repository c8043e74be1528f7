/*
 * Fills the part that all definition records share.
 */
#include "data/ResourceBase.h"

#include "data/CaseInsensitive.h"
#include "data/EnumParse.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TextMemo.h"

void ResourceBase::ReadBase(std::int32_t recordId, const SmartXmlNode& node) {
    // Runs after the field binder, so these replace what it put into id, name and desc.
    id = recordId;
    name = SmartXmlNodeExtensions::GetChildLocalizedText(node, "Name");
    desc = SmartXmlNodeExtensions::GetChildLocalizedText(node, "Desc");
    // The stored text, without the line-break escape of the lookups.
    thread_local TextMemo<Tag, 64> memo;
    for (std::size_t at = 0; at < node.ChildCount(); ++at) {
        if (!CaseInsensitive::Equal{}(node.ChildName(at), "Tag")) continue;
        // A text that names no known tag is stored as UNKNOWN, not dropped.
        tags.insert(memo.Get(1, node.ChildText(at), [](std::string_view text) { return ParseEnum<Tag>(text, Tag::UNKNOWN); }));
    }
}
