#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"

// The first record of `<Root>` + records + `</Root>`, as the loader builds it.
inline std::unique_ptr<SmartXmlNode> ReadRecord(std::string_view records) {
    const std::string text = "<Root>" + std::string(records) + "</Root>";
    XmlStreamReader reader(text);
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    return std::make_unique<SmartXmlNode>(reader);
}
