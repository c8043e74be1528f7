// A definition text read in pieces of a few bytes against the same text
// parsed whole: the pieces must be refused wherever the whole text is, and
// where they are taken they must give the same records, ids and lines.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/ParsedRecords.h"
#include "data/RecordDocument.h"

namespace {

std::string Describe(pugi::xml_node record, long line) {
    std::string seen = std::string(record.name()) + "|" + std::to_string(line);
    for (pugi::xml_attribute attribute = record.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        seen += std::string("|") + attribute.name() + "=" + attribute.value();
    }
    return seen + "|" + record.child_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the size of the pieces.
    const std::size_t pieceSize = 1 + data[0] % 64;
    const std::string text(fuzz_support::Text(data + 1, size - 1));
    // The whole parse changes its copy in place; the pieces copy the text.
    std::string wholeText = text;
    RecordDocument whole;
    const bool wholeTaken = whole.Parse(wholeText);
    ParsedRecords pieces;
    const bool piecesTaken = pieces.Parse(text, "Items", pieceSize);
    fuzz_support::Check(wholeTaken || !piecesTaken, "pieces taken where the whole text is refused");
    if (!wholeTaken || !piecesTaken) return 0;
    std::vector<std::string> expected;
    for (pugi::xml_node record = whole.FirstRecord("Items"); record; record = whole.NextRecord(record)) {
        expected.push_back(Describe(record, whole.LineOf(record)));
    }
    fuzz_support::Check(expected.size() == pieces.size(), "a different number of records");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        fuzz_support::Check(Describe(pugi::xml_node(pieces.Record(i)), pieces.LineOf(i)) == expected[i], "a different record");
    }
    return 0;
}
