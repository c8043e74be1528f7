#include "data/RecordDocument.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "data/SmartXmlNode.h"

namespace {

constexpr std::uint64_t kEveryByte(std::uint8_t value) { return 0x0101010101010101ull * value; }

// Whether any of the eight bytes is below `limit` (at most 0x80) or has
// its top bit set: the word-wide test of the scan's quick path.
constexpr bool AnyBelow(std::uint64_t word, std::uint8_t limit) {
    return ((word - kEveryByte(limit)) & ~word & kEveryByte(0x80)) != 0;
}
constexpr bool AnyEqual(std::uint64_t word, std::uint8_t value) { return AnyBelow(word ^ kEveryByte(value), 1); }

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

// Whether the bytes are UTF-8 of XML characters with no reference but the
// five named entities. Eight plain ASCII bytes at a time, as almost all are.
bool CharactersAgree(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        if (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            if (!AnyBelow(word, 0x20) && (word & kEveryByte(0x80)) == 0 && !AnyEqual(word, '&')) {
                at += 8;
                continue;
            }
        }
        const unsigned char c = bytes[at];
        if (c >= 0x80) {
            const std::size_t length = SequenceLength(bytes + at, size - at);
            if (length == 0) return false;
            at += length;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        if (c == '&' && !NamedEntityAt(text, at)) return false;
        ++at;
    }
    return true;
}

// Whether every occurrence of `pattern` satisfies `fits(at)`.
template <class Fits>
bool EveryOccurrence(std::string_view text, std::string_view pattern, Fits fits) {
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) {
        if (!fits(at)) return false;
    }
    return true;
}

std::size_t Occurrences(std::string_view text, std::string_view pattern) {
    std::size_t count = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) ++count;
    return count;
}

// Markup the parse lets through: a declaration or instruction named "xml"
// past the start, "--" that neither opens nor closes a comment, "]]>" past
// what the CDATA sections account for. Over-cautious where the rules allow
// it, which only costs the slower reader.
bool MarkupAgrees(std::string_view text) {
    const bool declarations = EveryOccurrence(text, "?xml", [&](std::size_t at) { return at <= 1 || text[at - 1] != '<'; });
    const bool comments = EveryOccurrence(text, "--", [&](std::size_t at) {
        return (at >= 2 && text.substr(at - 2, 2) == "<!") || text.substr(at + 2, 1) == ">";
    });
    if (!declarations || !comments) return false;
    if (text.find("]]>") == std::string_view::npos) return true;
    return Occurrences(text, "<![CDATA[") == Occurrences(text, "]]>");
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
    carriageReturns_ = text.find('\r') != std::string_view::npos;
    if (!CharactersAgree(text) || !MarkupAgrees(text)) return false;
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
