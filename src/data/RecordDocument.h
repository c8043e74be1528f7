#pragma once

#include <cstddef>
#include <string_view>

#include <pugixml.hpp>

// A definition file parsed whole in one pass, for reading its records
// straight from the parsed nodes. It only takes texts on which the parse
// and the strict streaming reader agree; the rest (anything malformed, a
// document type, character or unknown entity references, elements nested
// beyond the records' bound) is left to the streaming reader, which reports
// every fault with its place.
class RecordDocument {
public:
    // Parses `text`, which must outlive the document; false when the text
    // must go to the streaming reader.
    bool Parse(std::string_view text);

    // The records below the first element named exactly `root`: every
    // element that follows its start tag and is not inside an earlier
    // record, as the streaming loader takes them. None at the end.
    pugi::xml_node FirstRecord(std::string_view root) const;
    pugi::xml_node NextRecord(pugi::xml_node record) const;

    // The line of the element's start tag, from 1, counted as the streaming
    // reader counts; asked in document order, it costs one pass in all.
    long LineOf(pugi::xml_node element);

private:
    bool TreeAgrees();

    pugi::xml_document document_;
    std::string_view text_;
    bool carriageReturns_ = false;
    std::size_t countedTo_ = 0;
    long line_ = 1;
};
