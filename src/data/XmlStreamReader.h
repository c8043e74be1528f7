#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/TXMLElement.h"

// A forward-only reader over an XML text: it yields start tags with their
// attributes and whether they close themselves, text, CDATA sections and end
// tags in document order, with the predefined and character entities
// expanded. Only the nodes of the block of text being read are held, so a
// large data file is never kept as a tree.
class XmlStreamReader {
public:
    enum class NodeType {
        None,        // before the first Read and after the end
        Element,     // a start tag; a self-closing one has no EndElement
        Text,
        CData,
        Whitespace,  // text of white space only
        EndElement,
        Other,       // comments and processing instructions
    };

    // The reader reads `text` in place: it must outlive the reader.
    explicit XmlStreamReader(std::string_view text);
    ~XmlStreamReader();
    XmlStreamReader(const XmlStreamReader&) = delete;
    XmlStreamReader& operator=(const XmlStreamReader&) = delete;

    // Moves to the next node; false at the end of the document. A text that
    // is not well-formed XML raises DataFormatError with the place of the fault.
    bool Read();

    NodeType nodeType() const { return current_.type; }
    // The tag name of an Element or EndElement.
    const std::string& name() const { return current_.name; }
    // The text of a Text, CData or Whitespace node.
    const std::string& value() const { return current_.value; }
    bool isEmptyElement() const { return current_.selfClosing; }
    const std::vector<TXMLAttribute>& attributes() const { return current_.attributes; }
    // The line of the node's start in the text, from 1.
    long line() const { return current_.line; }

private:
    struct Node {
        NodeType type = NodeType::None;
        std::string name;
        std::string value;
        std::vector<TXMLAttribute> attributes;
        bool selfClosing = false;
        long line = 0;
    };
    struct Parser;

    std::unique_ptr<Parser> parser_;
    Node current_;
};
