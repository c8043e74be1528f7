#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

// A definition file parsed whole in one pass, for reading its records
// straight from the parsed nodes. It only takes texts on which the parse
// and the strict streaming reader agree; the rest (anything malformed, a
// document type, character or unknown entity references, elements nested
// beyond the records' bound) is left to the streaming reader, which reports
// every fault with its place.
class RecordDocument {
public:
    // Parses `text` in place, so that a file is held once: the nodes view
    // it from then on, and it must outlive the document. False when the
    // text must go to the streaming reader; TextChanged() then tells whether
    // the parse had begun, which leaves the text changed, so that the
    // streaming reader needs a copy made before.
    bool Parse(std::string& text);
    bool TextChanged() const { return textChanged_; }

    // The records below the first element named exactly `root`: every
    // element that follows its start tag and is not inside an earlier
    // record, as the streaming loader takes them. None at the end.
    pugi::xml_node FirstRecord(std::string_view root) const;
    pugi::xml_node NextRecord(pugi::xml_node record) const;

    // The line of the element's start tag, from 1, counted as the streaming
    // reader counts in the text as it was before the parse; asked in
    // document order, it costs one pass in all.
    long LineOf(pugi::xml_node element);

private:
    bool TreeAgrees();

    pugi::xml_document document_;
    std::size_t size_ = 0;
    bool textChanged_ = false;
    // A bit for each byte of the text that ends a line, a word for each 64
    // bytes and one more: what LineOf counts, as the parse overwrites some
    // line feeds (those that end a name, or stand in an attribute value).
    std::vector<std::uint64_t> lineEnds_;
    std::size_t countedTo_ = 0;
    long line_ = 1;
};
