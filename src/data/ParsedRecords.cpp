/*
 * Turns a definition text into a flat list of record nodes, parsing a large text in pieces on
 * several threads. Parse gets cut positions from RecordCuts, wraps each piece in the root's tags,
 * parses the pieces together and then joins their records in piece order. The cuts come from plain
 * text searches, so it is the parse of each piece that decides whether they hold. LineOf works on
 * the result of a successful Parse and should be asked in document order, because each document
 * counts its lines forward only.
 */
#include "data/ParsedRecords.h"

#include <algorithm>
#include <atomic>

#include "engine/ParallelBlocks.h"

namespace {

bool EndsName(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// The name of the first element after `from`, past comments and
// instructions; empty where there is none or the text is not that plain.
std::string_view FirstElementName(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (at + 1 >= text.size()) return {};
        const char next = text[at + 1];
        if (next == '?' || next == '!') {
            const std::size_t end = text.find(next == '?' ? "?>" : ">", at);
            if (end == std::string_view::npos) return {};
            at = end;
            continue;
        }
        // An end tag before any start tag means the root holds no element, so there is no record
        // name to cut by.
        if (next == '/') return {};
        std::size_t end = at + 1;
        while (end < text.size() && !EndsName(text[end])) ++end;
        return text.substr(at + 1, end - at - 1);
    }
    return {};
}

// Where the start tag of the first element named `root` ends, npos for none.
std::size_t RootStartEnd(std::string_view text, std::string_view root) {
    const std::string open = "<" + std::string(root);
    for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        // The name must end here, so that root "Item" does not match "<Items>".
        if (after < text.size() && EndsName(text[after]) && text[after] != '/') {
            const std::size_t end = text.find('>', after);
            // A self-closing root holds no records and gives no place to cut.
            return end == std::string_view::npos || text[end - 1] == '/' ? std::string_view::npos : end + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<std::size_t> RecordCuts(std::string_view text, std::string_view root, std::size_t wanted) {
    std::vector<std::size_t> cuts;
    const std::size_t rootStartEnd = RootStartEnd(text, root);
    if (rootStartEnd == std::string_view::npos) return cuts;
    const std::string_view record = FirstElementName(text, rootStartEnd);
    const std::size_t rootEnd = text.rfind("</" + std::string(root));
    if (record.empty() || rootEnd == std::string_view::npos || rootEnd < rootStartEnd) return cuts;
    const std::string endTag = "</" + std::string(record) + ">";
    std::size_t last = rootStartEnd;
    for (std::size_t piece = 1; piece < wanted; ++piece) {
        // Starting no earlier than the last cut keeps the cuts ascending when a record is long.
        // With 1000 bytes and 4 pieces the targets are 250, 500 and 750; if the first cut falls at
        // 620, the second search starts there, not at 500.
        const std::size_t target = std::max(last, text.size() / wanted * piece);
        const std::size_t found = text.find(endTag, target);
        // An end tag that reaches past the root's own end tag is no place to cut, and later
        // targets would find nothing better.
        if (found == std::string_view::npos || found + endTag.size() > rootEnd) break;
        last = found + endTag.size();
        cuts.push_back(last);
    }
    return cuts;
}

long CountLineBreaks(std::string_view text) {
    long breaks = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A line feed right after a carriage return is skipped, so "a\r\nb\nc" has two breaks.
        if (text[at] == '\r' || (text[at] == '\n' && (at == 0 || text[at - 1] != '\r'))) ++breaks;
    }
    return breaks;
}

bool ParsedRecords::Parse(std::string_view text, std::string_view root, std::size_t pieceSize) {
    text_ = text;
    pieces_.clear();
    records_.clear();
    // A text of 1 MiB with pieces of 256 KiB asks for 4, or fewer if there are fewer threads.
    // Below 2 the text stays whole.
    const std::size_t wanted = std::min(engine::ParallelBlocks::MaxThreads(), text.size() / std::max<std::size_t>(pieceSize, 1));
    const std::vector<std::size_t> cuts = wanted > 1 ? RecordCuts(text, root, wanted) : std::vector<std::size_t>();
    // There is one piece more than there are cuts, so without cuts a single piece covers the whole
    // text.
    for (std::size_t piece = 0; piece <= cuts.size(); ++piece) {
        auto made = std::make_unique<Piece>();
        made->start = piece == 0 ? 0 : cuts[piece - 1];
        pieces_.push_back(std::move(made));
    }
    const std::string open = "<" + std::string(root) + ">";
    const std::string close = "</" + std::string(root) + ">";
    // Atomic because several workers may clear it at once. They also use the locals above by
    // reference, so WaitAll must come before the result is read or the function returns.
    std::atomic<bool> agrees{true};
    engine::ParallelBlocks parse(pieces_.size(), 1, [&](std::size_t index, std::size_t) {
        Piece& piece = *pieces_[index];
        const std::size_t end = index + 1 < pieces_.size() ? pieces_[index + 1]->start : text.size();
        const bool first = index == 0;
        const bool last = index + 1 == pieces_.size();
        piece.text.reserve((first ? 0 : open.size()) + (end - piece.start) + (last ? 0 : close.size()));
        if (!first) piece.text += open;
        piece.text += text.substr(piece.start, end - piece.start);
        if (!last) piece.text += close;
        // The document is parsed in place and its nodes point into piece.text, which must not
        // change from here on.
        if (!piece.document.Parse(piece.text)) agrees = false;
    });
    parse.WaitAll();
    if (!agrees) return false;
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        RecordDocument& document = pieces_[index]->document;
        for (pugi::xml_node record = document.FirstRecord(root); record; record = document.NextRecord(record)) {
            // These raw node pointers last only as long as pieces_, which the next Parse clears.
            records_.push_back({static_cast<std::uint32_t>(index), record.internal_object()});
        }
    }
    return true;
}

long ParsedRecords::LineOf(std::size_t index) {
    Piece& piece = *pieces_[records_[index].piece];
    const long line = piece.document.LineOf(pugi::xml_node(records_[index].node));
    if (piece.start == 0) return line;
    // The root's start tag before the piece's text holds no line break.
    if (piece.linesBefore == 0) piece.linesBefore = CountLineBreaks(text_.substr(0, piece.start)) + 1;
    return piece.linesBefore + line - 1;
}
