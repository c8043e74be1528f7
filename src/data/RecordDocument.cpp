#include "data/RecordDocument.h"

#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>

#include "data/SmartXmlNode.h"

namespace {

bool NamedEntityAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (rest.starts_with(entity)) return true;
    }
    return false;
}

bool Continues(const unsigned char* at, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if ((at[i] & 0xC0) != 0x80) return false;
    }
    return true;
}

// The length of the well-formed UTF-8 sequence of an XML character at
// `at`, 0 for none (overlong forms, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF).
std::size_t SequenceLength(const unsigned char* at, std::size_t left) {
    const unsigned char lead = at[0];
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && Continues(at + 1, 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !Continues(at + 1, 2)) return 0;
        if (lead == 0xE0 && at[1] < 0xA0) return 0;
        if (lead == 0xED && at[1] > 0x9F) return 0;
        if (lead == 0xEF && at[1] == 0xBF && at[2] >= 0xBE) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !Continues(at + 1, 3)) return 0;
        if (lead == 0xF0 && at[1] < 0x90) return 0;
        if (lead == 0xF4 && at[1] > 0x8F) return 0;
        return 4;
    }
    return 0;
}

// Sixteen bytes, compared all at once where the compiler can.
using Block = unsigned char __attribute__((vector_size(16)));

// Where the first of the sixteen bytes is that asks for a closer look (one
// outside printable ASCII other than tab and line feed, or one that may
// start a reference or markup the parse lets through: "&", "?", "-", "]"),
// sizeof(Block) for none.
std::size_t FirstNotable(const unsigned char* at) {
    Block block;
    std::memcpy(&block, at, sizeof block);
    const auto notable = ((block < 0x20) & (block != '\t') & (block != '\n')) | (block >= 0x80) | (block == '&') |
                         (block == '?') | (block == '-') | (block == ']');
    std::uint64_t halves[2];
    std::memcpy(halves, &notable, sizeof halves);
    if constexpr (std::endian::native != std::endian::little) return (halves[0] | halves[1]) != 0 ? 0 : sizeof(Block);
    if (halves[0] != 0) return static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
    if (halves[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
    return sizeof(Block);
}

// What one pass over the text finds.
struct Scan {
    bool agrees = true;
    bool carriageReturns = false;
    bool cdataEnds = false;
};

// The closer look at one notable byte at `at`; how far to go on, 0 when
// the text cannot agree. The markup tests are those of MarkupAgrees:
// "<?xml" past the start, "--" that neither opens nor closes a comment.
std::size_t LookCloser(std::string_view text, std::size_t at, Scan& scan) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char c = bytes[at];
    if (c >= 0x80) return SequenceLength(bytes + at, text.size() - at);
    switch (c) {
        case '\t':
        case '\n':
            return 1;
        case '\r':
            scan.carriageReturns = true;
            return 1;
        case '&':
            return NamedEntityAt(text, at) ? 1 : 0;
        case '?':
            return at <= 1 || text[at - 1] != '<' || text.substr(at, 4) != "?xml" ? 1 : 0;
        case '-':
            if (text.substr(at, 2) != "--") return 1;
            return (at >= 2 && text.substr(at - 2, 2) == "<!") || text.substr(at + 2, 1) == ">" ? 1 : 0;
        case ']':
            if (text.substr(at, 3) == "]]>") scan.cdataEnds = true;
            return 1;
        default:
            return c < 0x20 ? 0 : 1;
    }
}

// Whether the bytes are UTF-8 of XML characters with no reference but the
// five named entities and no markup the parse lets through (see
// MarkupAgrees), and whether there is a carriage return, in one pass of
// sixteen bytes at a time, as almost all are plain.
Scan ScanText(std::string_view text) {
    Scan scan;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        if (size - at >= sizeof(Block)) {
            const std::size_t plain = FirstNotable(bytes + at);
            at += plain;
            if (plain == sizeof(Block)) continue;
        }
        const std::size_t step = LookCloser(text, at, scan);
        if (step == 0) {
            scan.agrees = false;
            return scan;
        }
        at += step;
    }
    return scan;
}

std::size_t Occurrences(std::string_view text, std::string_view pattern) {
    std::size_t count = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) ++count;
    return count;
}

// Markup the parse lets through: a declaration or instruction named "xml"
// past the start, "--" that neither opens nor closes a comment, "]]>" past
// what the CDATA sections account for. Over-cautious where the rules allow
// it, which only costs the slower reader. The first two are found by the
// scan; this counts the sections when it met a "]]>".
bool SectionsAgree(std::string_view text, const Scan& scan) {
    return !scan.cdataEnds || Occurrences(text, "<![CDATA[") == Occurrences(text, "]]>");
}

// Names unique within the element and no raw "<" in a value: the parse
// lets both through. (With no character references left, a "<" in a
// value can only have been written raw.)
bool AttributesAgree(pugi::xml_node element) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (std::strchr(attribute.value(), '<')) return false;
        for (pugi::xml_attribute other = attribute.next_attribute(); other; other = other.next_attribute()) {
            if (std::strcmp(attribute.name(), other.name()) == 0) return false;
        }
    }
    return true;
}

pugi::xml_node NextElementSibling(pugi::xml_node node) {
    for (node = node.next_sibling(); node && node.type() != pugi::node_element; node = node.next_sibling()) {
    }
    return node;
}

pugi::xml_node FirstElementChild(pugi::xml_node node) {
    pugi::xml_node child = node.first_child();
    return !child || child.type() == pugi::node_element ? child : NextElementSibling(child);
}

// The first element after the end of `node`, in document order.
pugi::xml_node NextElementAfter(pugi::xml_node node) {
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_node next = NextElementSibling(node)) return next;
    }
    return {};
}

// The next element in document order: the first inside, or the first after.
pugi::xml_node NextElement(pugi::xml_node node) {
    const pugi::xml_node child = FirstElementChild(node);
    return child ? child : NextElementAfter(node);
}

}  // namespace

bool RecordDocument::Parse(std::string_view text) {
    text_ = text;
    countedTo_ = 0;
    line_ = 1;
    const Scan scan = ScanText(text);
    carriageReturns_ = scan.carriageReturns;
    if (!scan.agrees || !SectionsAgree(text, scan)) return false;
    // As a fragment, so that text outside the document element is kept for
    // TreeAgrees to refuse rather than dropped.
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_fragment;
    if (!document_.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) return false;
    return TreeAgrees();
}

// One document element and nothing but comments and instructions beside it;
// no element deeper than a record may hold; attributes as the reader
// takes them.
bool RecordDocument::TreeAgrees() {
    std::size_t elements = 0;
    for (pugi::xml_node node = document_.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) ++elements;
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata || node.type() == pugi::node_doctype) {
            return false;
        }
    }
    if (elements != 1) return false;
    // The parse's own walk, which visits each node with a single call.
    struct Walker : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node& node) override {
            // The document element is at depth 0.
            agrees = static_cast<std::size_t>(depth()) < SmartXmlNode::kMaxDepth &&
                     (!node.first_attribute() || AttributesAgree(node));
            return agrees;
        }
        bool agrees = true;
    } walker;
    document_.traverse(walker);
    return walker.agrees;
}

pugi::xml_node RecordDocument::FirstRecord(std::string_view root) const {
    for (pugi::xml_node node = FirstElementChild(document_); node; node = NextElement(node)) {
        if (node.name() == root) return NextElement(node);
    }
    return {};
}

pugi::xml_node RecordDocument::NextRecord(pugi::xml_node record) const { return NextElementAfter(record); }

long RecordDocument::LineOf(pugi::xml_node element) {
    const std::ptrdiff_t offset = element.offset_debug();
    const std::size_t to = offset < 0 ? countedTo_ : std::min(static_cast<std::size_t>(offset), text_.size());
    if (to <= countedTo_) return line_;
    const char* at = text_.data() + countedTo_;
    const char* const end = text_.data() + to;
    if (!carriageReturns_) {
        while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
            ++line_;
            ++at;
        }
    } else {
        // A carriage return ends a line, alone or before a line feed.
        for (; at < end; ++at) {
            if (*at == '\r' || (*at == '\n' && (at == text_.data() || at[-1] != '\r'))) ++line_;
        }
    }
    countedTo_ = to;
    return line_;
}
