#include "data/XmlStreamReader.h"

#include <expat.h>

#include <algorithm>

#include "data/DataFormatError.h"

namespace {

// Expat reads blocks of this size at a time, so its buffer stays small
// whatever the size of the file.
constexpr std::size_t kChunkSize = 64 * 1024;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Expat pushes; the reader pulls. The handlers queue the nodes they
// complete, and Read hands expat the next block of the text once the queue is
// empty, so the queue never holds more than one block's nodes. Character
// data arrives in pieces and is only complete when the next markup comes, so
// it is queued then.
struct XmlStreamReader::Parser {
    explicit Parser(std::string_view text) : text(text), expat(XML_ParserCreate("UTF-8")) {
        if (!expat) throw DataFormatError("out of memory for the XML parser");
        XML_SetUserData(expat, this);
        XML_SetElementHandler(expat, &Parser::OnStart, &Parser::OnEnd);
        XML_SetCharacterDataHandler(expat, &Parser::OnCharacters);
        XML_SetCdataSectionHandler(expat, &Parser::OnCdataStart, &Parser::OnCdataEnd);
        XML_SetCommentHandler(expat, &Parser::OnComment);
        XML_SetProcessingInstructionHandler(expat, &Parser::OnProcessingInstruction);
    }
    ~Parser() { XML_ParserFree(expat); }

    // Fills the queue with at least one node; false at the end of the text.
    // A fault is raised once the nodes before it have been read.
    bool Pump() {
        while (queue.empty()) {
            if (!fault.empty()) throw DataFormatError(fault);
            if (finished) return false;
            const std::size_t size = std::min(kChunkSize, text.size() - fed);
            finished = fed + size == text.size();
            if (XML_Parse(expat, text.data() + fed, static_cast<int>(size), finished) == XML_STATUS_ERROR) {
                fault = "malformed XML at line " + std::to_string(XML_GetCurrentLineNumber(expat)) + ", column " +
                        std::to_string(XML_GetCurrentColumnNumber(expat) + 1) + ": " +
                        XML_ErrorString(XML_GetErrorCode(expat));
                finished = true;
            }
            fed += size;
        }
        return true;
    }

    void FlushText() {
        if (!inCdata && textStarted) {
            Node node;
            node.type = std::all_of(pending.begin(), pending.end(), IsXmlSpace) ? NodeType::Whitespace : NodeType::Text;
            node.value = std::move(pending);
            node.line = pendingLine;
            queue.push_back(std::move(node));
            pending.clear();
            textStarted = false;
        }
    }

    void Push(Node node) {
        FlushText();
        node.line = XML_GetCurrentLineNumber(expat);
        queue.push_back(std::move(node));
    }

    // Expat reports an empty element as a start and an end; only the raw
    // start tag tells whether it was written self-closing.
    bool StartTagClosesItself() const {
        const XML_Index start = XML_GetCurrentByteIndex(expat);
        const int count = XML_GetCurrentByteCount(expat);
        return start >= 0 && count >= 2 && static_cast<std::size_t>(start + count) <= text.size() &&
               text[static_cast<std::size_t>(start + count - 2)] == '/';
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& self = *static_cast<Parser*>(data);
        Node node;
        node.type = NodeType::Element;
        node.name = name;
        for (const XML_Char** at = attributes; *at; at += 2) node.attributes.push_back({at[0], at[1]});
        node.selfClosing = self.StartTagClosesItself();
        self.Push(std::move(node));
    }

    static void OnEnd(void* data, const XML_Char* name) {
        auto& self = *static_cast<Parser*>(data);
        // The end of a self-closing tag has no bytes of its own.
        if (XML_GetCurrentByteCount(self.expat) == 0) return;
        Node node;
        node.type = NodeType::EndElement;
        node.name = name;
        self.Push(std::move(node));
    }

    static void OnCharacters(void* data, const XML_Char* characters, int length) {
        auto& self = *static_cast<Parser*>(data);
        if (!self.inCdata && !self.textStarted) {
            self.textStarted = true;
            self.pendingLine = XML_GetCurrentLineNumber(self.expat);
        }
        self.pending.append(characters, static_cast<std::size_t>(length));
    }

    static void OnCdataStart(void* data) {
        auto& self = *static_cast<Parser*>(data);
        self.FlushText();
        self.inCdata = true;
        self.pendingLine = XML_GetCurrentLineNumber(self.expat);
    }

    static void OnCdataEnd(void* data) {
        auto& self = *static_cast<Parser*>(data);
        self.inCdata = false;
        Node node;
        node.type = NodeType::CData;
        node.value = std::move(self.pending);
        self.pending.clear();
        node.line = self.pendingLine;
        self.queue.push_back(std::move(node));
    }

    static void OnComment(void* data, const XML_Char*) { PushOther(data); }
    static void OnProcessingInstruction(void* data, const XML_Char*, const XML_Char*) { PushOther(data); }
    static void PushOther(void* data) {
        Node node;
        node.type = NodeType::Other;
        static_cast<Parser*>(data)->Push(std::move(node));
    }

    std::string_view text;
    std::size_t fed = 0;
    bool finished = false;
    std::string fault;
    XML_Parser expat;
    std::deque<Node> queue;
    std::string pending;
    long pendingLine = 0;
    bool textStarted = false;
    bool inCdata = false;
};

XmlStreamReader::XmlStreamReader(std::string_view text) : parser_(std::make_unique<Parser>(text)) {}

XmlStreamReader::~XmlStreamReader() = default;

bool XmlStreamReader::Read() {
    if (!parser_->Pump()) {
        current_ = Node{};
        return false;
    }
    current_ = std::move(parser_->queue.front());
    parser_->queue.pop_front();
    return true;
}
