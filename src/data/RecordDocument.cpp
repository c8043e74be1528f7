#include "data/RecordDocument.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

constexpr std::size_t kChunk = 64;

// The bits of a chunk's bytes below `count`.
std::uint64_t BitsBelow(std::size_t count) { return count >= kChunk ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1; }

// Of 64 bytes, a bit for each that asks for a closer look (one outside
// printable ASCII other than tab and line feed, or one that may start a
// reference or markup the parse lets through: "&", "?", "-", "]"), for
// each line feed, and for each byte that shapes the markup.
struct Chunk {
    std::uint64_t notable = 0;
    std::uint64_t lineFeeds = 0;
    std::uint64_t opens = 0;   // "<"
    std::uint64_t closes = 0;  // ">"
    std::uint64_t doubleQuotes = 0;
    std::uint64_t singleQuotes = 0;
};

// Sixteen bytes, compared all at once; signed, so that one comparison
// finds the control characters and every non-ASCII byte.
using Block = signed char __attribute__((vector_size(16)));

// A bit for each byte of the block whose lane is all ones.
std::uint64_t BitsOf(Block lanes) {
#if defined(__SSE2__)
    return static_cast<std::uint16_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(Block); ++i) bits |= std::uint64_t{lanes[i] != 0} << i;
    return bits;
#endif
}

Chunk Classify(const char* at) {
    Chunk chunk;
    for (std::size_t part = 0; part < kChunk; part += sizeof(Block)) {
        Block block;
        std::memcpy(&block, at + part, sizeof block);
        const Block lineFeed = block == '\n';
        const Block notable = ((block < 0x20) & ~(lineFeed | (block == '\t'))) | (block == '&') | (block == '?') |
                              (block == '-') | (block == ']');
        chunk.notable |= BitsOf(notable) << part;
        chunk.lineFeeds |= BitsOf(lineFeed) << part;
        chunk.opens |= BitsOf(block == '<') << part;
        chunk.closes |= BitsOf(block == '>') << part;
        chunk.doubleQuotes |= BitsOf(block == '"') << part;
        chunk.singleQuotes |= BitsOf(block == '\'') << part;
    }
    return chunk;
}

#if defined(__x86_64__)
// The same 32 bytes at a time, where the processor can.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Equal(__m256i block, char c) {
    return _mm256_cmpeq_epi8(block, _mm256_set1_epi8(c));
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t BitsOf(__m256i lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Chunk ClassifyWide(const char* at) {
    Chunk chunk;
    for (std::size_t part = 0; part < kChunk; part += sizeof(__m256i)) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + part));
        const __m256i lineFeed = Equal(block, '\n');
        const __m256i control =
            _mm256_andnot_si256(_mm256_or_si256(lineFeed, Equal(block, '\t')), _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), block));
        const __m256i notable = _mm256_or_si256(_mm256_or_si256(control, Equal(block, '&')),
                                                _mm256_or_si256(_mm256_or_si256(Equal(block, '?'), Equal(block, '-')), Equal(block, ']')));
        chunk.notable |= BitsOf(notable) << part;
        chunk.lineFeeds |= BitsOf(lineFeed) << part;
        chunk.opens |= BitsOf(Equal(block, '<')) << part;
        chunk.closes |= BitsOf(Equal(block, '>')) << part;
        chunk.doubleQuotes |= BitsOf(Equal(block, '"')) << part;
        chunk.singleQuotes |= BitsOf(Equal(block, '\'')) << part;
    }
    return chunk;
}
#endif

// Classifies `count` chunks from `at` into `chunks`: a call into the
// processor's widest comparisons is worth it only for many at a time.
void ClassifyPortable(const char* at, std::size_t count, Chunk* chunks) {
    for (std::size_t i = 0; i < count; ++i) chunks[i] = Classify(at + i * kChunk);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void ClassifyAvx2(const char* at, std::size_t count, Chunk* chunks) {
    for (std::size_t i = 0; i < count; ++i) chunks[i] = ClassifyWide(at + i * kChunk);
}
#endif

using ClassifyRun = void (*)(const char*, std::size_t, Chunk*);

ClassifyRun Classifier() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return ClassifyAvx2;
#endif
    return ClassifyPortable;
}

// What one pass over the text finds.
struct Scan {
    bool agrees = true;
    bool carriageReturns = false;
    bool cdataEnds = false;
    bool references = false;
};

// The closer look at one notable byte at `at`; how far to go on, 0 when
// the text cannot agree. The markup tests are those of SectionsAgree:
// "<?xml" past the start, "--" that neither opens nor closes a comment.
std::size_t LookCloser(std::string_view text, std::size_t at, Scan& scan) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char c = bytes[at];
    if (c >= 0x80) return SequenceLength(bytes + at, text.size() - at);
    switch (c) {
        case '\r':
            scan.carriageReturns = true;
            return 1;
        case '&':
            scan.references = true;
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
            return 0;
    }
}

// The text's chunks, classified a run at a time as a reader going forward
// asks for them, each run's notable bytes looked at closer and its line
// feeds kept as it is classified. Every chunk is classified once, in
// order, whatever the reader skips; a search never starts before where
// the one before ended, so only the latest run is held.
class Chunks {
public:
    Chunks(std::string_view text, std::vector<std::uint64_t>& lineFeeds, Scan& scan)
        : text_(text), count_((text.size() + kChunk - 1) / kChunk), lineFeeds_(lineFeeds), scan_(scan) {
        lineFeeds_.assign(text.size() / kChunk + 1, 0);
    }

    // Which of a chunk's bytes a search looks for.
    using Select = std::uint64_t (*)(const Chunk&);

    // The first byte at or after `from` (at most the text's size) that
    // `select` picks; past the text for none.
    template <Select select>
    [[gnu::always_inline]] std::size_t Next(std::size_t from) {
        std::size_t index = from / kChunk;
        std::uint64_t bits = select(At(index)) & ~BitsBelow(from % kChunk);
        // The chunk after the last picks every byte.
        while (bits == 0) bits = select(At(++index));
        return index * kChunk + static_cast<std::size_t>(std::countr_zero(bits));
    }

    // Whether a closer look found that the text cannot agree.
    bool Failed() const { return !scan_.agrees; }

    // Classifies what no search reached.
    void Finish() { At(count_); }

private:
    static constexpr std::size_t kRun = 32;
    static constexpr Chunk kEveryByte{0, 0, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};

    [[gnu::always_inline]] const Chunk& At(std::size_t index) {
        while (index >= runEnd_) ClassifyNextRun();
        return run_[index - runStart_];
    }

    void ClassifyNextRun() {
        static const ClassifyRun classify = Classifier();
        runStart_ = runEnd_;
        runEnd_ = runStart_ + kRun;
        const std::size_t base = runStart_ * kChunk;
        const std::size_t chunks = std::min(kRun, count_ - std::min(count_, runStart_));
        const std::size_t whole = std::min(chunks, (text_.size() - std::min(text_.size(), base)) / kChunk);
        run_[chunks] = kEveryByte;
        classify(text_.data() + base, whole, run_.data());
        if (whole < chunks) {
            // The last, short chunk, as if spaces followed the text.
            char padded[kChunk];
            std::memset(padded, ' ', sizeof padded);
            std::memcpy(padded, text_.data() + base + whole * kChunk, text_.size() - base - whole * kChunk);
            classify(padded, 1, run_.data() + whole);
        }
        for (std::size_t i = 0; i < chunks && scan_.agrees; ++i) LookCloserAt(base + i * kChunk, run_[i]);
    }

    void LookCloserAt(std::size_t base, const Chunk& chunk) {
        lineFeeds_[base / kChunk] = chunk.lineFeeds;
        for (std::uint64_t notable = chunk.notable & ~(next_ > base ? BitsBelow(next_ - base) : 0); notable != 0;) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(notable));
            const std::size_t step = LookCloser(text_, at, scan_);
            if (step == 0) {
                scan_.agrees = false;
                return;
            }
            next_ = at + step;
            notable &= ~BitsBelow(next_ - base);
        }
    }

    std::string_view text_;
    std::size_t count_;
    std::vector<std::uint64_t>& lineFeeds_;
    Scan& scan_;
    // Bytes before `next_` belong to what a closer look took in.
    std::size_t next_ = 0;
    std::size_t runStart_ = 0;
    std::size_t runEnd_ = 0;
    // With room for the chunk after the last.
    std::array<Chunk, kRun + 1> run_;
};

std::uint64_t Opens(const Chunk& chunk) { return chunk.opens; }
std::uint64_t Closes(const Chunk& chunk) { return chunk.closes; }
// A value's end, or a "<" in it.
std::uint64_t DoubleQuotesOrOpens(const Chunk& chunk) { return chunk.doubleQuotes | chunk.opens; }
std::uint64_t SingleQuotesOrOpens(const Chunk& chunk) { return chunk.singleQuotes | chunk.opens; }
std::uint64_t TagStops(const Chunk& chunk) { return chunk.closes | chunk.doubleQuotes | chunk.singleQuotes; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool AllSpace(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }

// The shape of the element tree the parse will build, followed from the
// markup bytes alone (the tree itself is several times the text's size,
// and walking it cost more than the parse): no node deeper than a record
// may hold, and attributes as the streaming reader takes them, names
// unique within the element and no "<" in a value, written raw or as
// "&lt;" (the parse lets both through). It judges only texts the parse
// takes; what it makes of the others does not matter, as they go to the
// streaming reader either way.
class Structure {
public:
    Structure(std::string_view text, Chunks& chunks, const Scan& scan) : text_(text), chunks_(chunks), scan_(scan) {}

    bool Agrees() {
        for (std::size_t from = 0;;) {
            const std::size_t open = chunks_.Next<Opens>(from);
            if (open >= text_.size() || chunks_.Failed()) return !chunks_.Failed();
            // The text before it is a node of its own unless it is all
            // white space; the elements open are its depth.
            if (open_ >= SmartXmlNode::kMaxDepth && !AllSpace(text_.substr(from, open - from))) return false;
            from = MarkupAt(open);
            if (from == std::string_view::npos) return false;
        }
    }

private:
    // The markup that opens at `at`; where the text after it starts, npos
    // when the text cannot agree.
    std::size_t MarkupAt(std::size_t at) {
        switch (at + 1 < text_.size() ? text_[at + 1] : '\0') {
            case '/':
                if (open_ == 0) return std::string_view::npos;
                --open_;
                return After(Found(chunks_.Next<Closes>(at)), 1);
            case '?':
                return After(text_.find("?>", at + 2), 2);
            case '!':
                return DeclarationAt(at);
            default:
                return open_ >= SmartXmlNode::kMaxDepth ? std::string_view::npos : StartTagAt(at);
        }
    }

    // What "<!" opens: a comment or a CDATA section; else a document type,
    // which the reader never takes, or what the parse refuses.
    std::size_t DeclarationAt(std::size_t at) const {
        const std::string_view rest = text_.substr(at);
        if (rest.starts_with("<!--")) return After(text_.find("-->", at + 4), 3);
        if (!rest.starts_with("<![CDATA[") || open_ >= SmartXmlNode::kMaxDepth) return std::string_view::npos;
        return After(text_.find("]]>", at + 9), 3);
    }

    static std::size_t After(std::size_t end, std::size_t length) {
        return end == std::string_view::npos ? end : end + length;
    }

    // npos for what a search found past the text.
    std::size_t Found(std::size_t at) const { return at < text_.size() ? at : std::string_view::npos; }

    std::size_t StartTagAt(std::size_t at) {
        valueQuotes_.clear();
        for (std::size_t from = at + 1;;) {
            const std::size_t stop = chunks_.Next<TagStops>(from);
            if (stop >= text_.size()) return std::string_view::npos;
            if (text_[stop] == '>') {
                if (text_[stop - 1] != '/') ++open_;
                if (valueQuotes_.size() > 1 && !NamesUnique()) return std::string_view::npos;
                return stop + 1;
            }
            const std::size_t end = text_[stop] == '"' ? chunks_.Next<DoubleQuotesOrOpens>(stop + 1)
                                                       : chunks_.Next<SingleQuotesOrOpens>(stop + 1);
            if (end >= text_.size() || text_[end] == '<') return std::string_view::npos;
            if (scan_.references && text_.substr(stop + 1, end - stop - 1).find("&lt;") != std::string_view::npos) {
                return std::string_view::npos;
            }
            valueQuotes_.push_back(stop);
            from = end + 1;
        }
    }

    // Where the name of the attribute whose value opens with the quote at
    // `quote` ends: before the "=" and the white space around it.
    std::size_t NameEnd(std::size_t quote) const {
        while (quote > 0 && (IsSpace(text_[quote - 1]) || text_[quote - 1] == '=')) --quote;
        return quote;
    }

    // What comes before a name: white space, or the end of the value before.
    static bool BeforeName(char c) { return IsSpace(c) || c == '"' || c == '\''; }

    // Whether the names ending at `one` and `other` are the same, compared
    // from their ends, where names mostly differ at once.
    bool SameName(std::size_t one, std::size_t other) const {
        for (;; --one, --other) {
            const bool oneStarts = one == 0 || BeforeName(text_[one - 1]);
            const bool otherStarts = other == 0 || BeforeName(text_[other - 1]);
            if (oneStarts || otherStarts) return oneStarts && otherStarts;
            if (text_[one - 1] != text_[other - 1]) return false;
        }
    }

    bool NamesUnique() {
        nameEnds_.clear();
        for (const std::size_t quote : valueQuotes_) {
            const std::size_t end = NameEnd(quote);
            for (const std::size_t earlier : nameEnds_) {
                if (SameName(earlier, end)) return false;
            }
            nameEnds_.push_back(end);
        }
        return true;
    }

    std::string_view text_;
    Chunks& chunks_;
    const Scan& scan_;
    // Elements open, each the depth of what it holds.
    std::size_t open_ = 0;
    // Of the start tag being read, where each attribute's value opens.
    std::vector<std::size_t> valueQuotes_;
    std::vector<std::size_t> nameEnds_;
};

// Whether the bytes are UTF-8 of XML characters with no reference but the
// five named entities, no markup the parse lets through (see SectionsAgree)
// and the shape the reader takes (see Structure); whether there is a
// carriage return or a reference; and the line feeds into `lineFeeds`. One
// pass of 64 bytes at a time, as almost all are plain.
Scan ScanText(std::string_view text, std::vector<std::uint64_t>& lineFeeds) {
    Scan scan;
    Chunks chunks(text, lineFeeds, scan);
    if (!Structure(text, chunks, scan).Agrees()) return Scan{.agrees = false};
    chunks.Finish();
    return scan;
}

// Where the text has carriage returns, a line ends at each, alone or
// before a line feed: the line feed after one ends none.
void MarkCarriageReturns(std::string_view text, std::vector<std::uint64_t>& lineEnds) {
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        lineEnds[at / kChunk] |= std::uint64_t{1} << (at % kChunk);
        if (at + 1 < text.size() && text[at + 1] == '\n') lineEnds[(at + 1) / kChunk] &= ~(std::uint64_t{1} << ((at + 1) % kChunk));
    }
}

// The bits set in positions [from, to) of the words; `words` has one past `to`.
long CountBits(const std::vector<std::uint64_t>& words, std::size_t from, std::size_t to) {
    std::size_t word = from / kChunk;
    std::uint64_t bits = words[word] & ~BitsBelow(from % kChunk);
    long count = 0;
    for (; word < to / kChunk; bits = words[++word]) count += std::popcount(bits);
    return count + std::popcount(bits & BitsBelow(to % kChunk));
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

bool RecordDocument::Parse(std::string& text) {
    size_ = text.size();
    textChanged_ = false;
    countedTo_ = 0;
    line_ = 1;
    const Scan scan = ScanText(text, lineEnds_);
    if (!scan.agrees || !SectionsAgree(text, scan)) return false;
    if (scan.carriageReturns) MarkCarriageReturns(text, lineEnds_);
    // As a fragment, so that text outside the document element is kept for
    // TreeAgrees to refuse rather than dropped. Without what the scan found
    // none of, the parse converts nothing and is faster for it.
    unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_fragment;
    if (!scan.carriageReturns) options &= ~pugi::parse_eol;
    if (!scan.references) options &= ~pugi::parse_escapes;
    textChanged_ = true;
    // With the string's closing null, as load_buffer would have copied it.
    if (!document_.load_buffer_inplace(text.data(), text.size() + 1, options, pugi::encoding_utf8)) return false;
    return TreeAgrees();
}

// One document element and nothing but comments and instructions beside
// it; what is inside it the scan has judged.
bool RecordDocument::TreeAgrees() {
    std::size_t elements = 0;
    for (pugi::xml_node node = document_.first_child(); node; node = node.next_sibling()) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element) ++elements;
        if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_doctype) return false;
    }
    return elements == 1;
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
    const std::size_t to = offset < 0 ? countedTo_ : std::min(static_cast<std::size_t>(offset), size_);
    if (to <= countedTo_) return line_;
    line_ += CountBits(lineEnds_, countedTo_, to);
    countedTo_ = to;
    return line_;
}
