#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/RecordDocument.h"

// The records of a definition text read from its parsed tree: the whole
// text parsed as one document, or a large one cut between records into
// pieces that are parsed at once on several threads, each as a document of
// its own with the root's tags around it. Each piece is a copy that its
// parse changes in place, so that the text stays as it was for the
// streaming reader. A piece cut anywhere but between
// two records cannot parse (an element, comment or section is left open),
// and any piece the parse does not take sends the whole text to the
// streaming reader: the records are those of the whole text either way.
class ParsedRecords {
public:
    ParsedRecords() = default;
    ParsedRecords(const ParsedRecords&) = delete;
    ParsedRecords& operator=(const ParsedRecords&) = delete;

    // Where a text is cut, at most: one piece per thread, of no less than
    // this, so that a small file is parsed whole.
    static constexpr std::size_t kPieceSize = 256 * 1024;

    // Parses `text`, which must outlive this; false when the text must go
    // to the streaming reader, as RecordDocument::Parse decides for the
    // whole text. Tests cut smaller pieces.
    bool Parse(std::string_view text, std::string_view root, std::size_t pieceSize = kPieceSize);

    // The records below the root in document order.
    std::size_t size() const { return records_.size(); }
    pugi::xml_node_struct* Record(std::size_t index) const { return records_[index].node; }

    // The line of the record's start tag in the whole text, counted as the
    // streaming reader counts; asked in document order, it costs one pass.
    long LineOf(std::size_t index);

private:
    struct Piece {
        // The piece's own text, with the root's tags around it unless it is
        // the whole text.
        std::string text;
        RecordDocument document;
        // Where the piece starts in the whole text, and the lines before it.
        std::size_t start = 0;
        long linesBefore = 0;
    };
    struct Located {
        std::uint32_t piece;
        pugi::xml_node_struct* node;
    };

    std::string_view text_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::vector<Located> records_;
};

// Where a definition text can be cut into `wanted` pieces of about the same
// size: just after an end tag of the name of the first record, the root's
// start and end tags outside every piece but the first and the last. Fewer
// cuts, or none, where the text has no such places.
std::vector<std::size_t> RecordCuts(std::string_view text, std::string_view root, std::size_t wanted);

// The line breaks in the text as the streaming reader counts them: a
// carriage return, a line feed, or the two together.
long CountLineBreaks(std::string_view text);
