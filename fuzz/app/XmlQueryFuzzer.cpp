// The XML getters: the input's first line names the element, the rest is the
// document. Every getter answers or logs; nesting of any depth is read
// without exhausting the stack.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "app/core/UtilityXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    const std::string_view input = fuzz_support::Text(data, size);
    const std::size_t split = input.find('\n');
    if (split == std::string_view::npos || split > 64) return 0;
    const std::string key(input.substr(0, split));
    const std::string_view text = input.substr(split + 1);
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) return 0;
    Utility::GetChildText(document, key, "-");
    Utility::GetChildInt(document, key, 0);
    Utility::GetChildLong(document, key, 0);
    Utility::GetChildFloat(document, key, 0);
    Utility::GetChildBoolean(document, key, false);
    Utility::GetChildren(document, ".//" + key);
    Utility::InnerText(document);
    if (const pugi::xml_node root = document.document_element()) {
        Utility::GetAttributeInt(root, key, 0);
        Utility::GetAttributeFloat(root, key, 0);
    }
    return 0;
}
