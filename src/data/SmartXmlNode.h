#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/CaseInsensitive.h"
#include "data/TXMLElement.h"
#include "data/XmlStreamReader.h"

namespace pugi {
struct xml_node_struct;
}

// One definition record read from the file: its attributes and its direct
// children, looked up by name ignoring case. The record element's own name
// and any text directly inside it are not kept.
//
// A record read from a parsed document answers from the document's nodes,
// which must outlive it, and makes an element of a child only when one is
// asked for: most fields are read as texts and need none.
class SmartXmlNode : public TXMLElement {
public:
    // Reads the record whose start tag the reader is on, with everything
    // inside it; the reader is left on the record's last node.
    explicit SmartXmlNode(XmlStreamReader& reader);
    // The record of a parsed document's element that starts on `line`.
    // Elements nested more than kMaxDepth below it must have been refused.
    SmartXmlNode(pugi::xml_node_struct* record, long line);
    ~SmartXmlNode() override;

    // The most levels of elements a record may hold below itself.
    static constexpr std::size_t kMaxDepth = 64;

    // The value of the attribute spelled exactly "ID"; none without one.
    std::optional<std::string> id;
    // The line of the record's start tag, for reports of a bad record.
    long line = 0;

    std::optional<std::string> GetChildText(std::string_view key,
                                            std::optional<std::string> fallback = std::nullopt) const override;
    // Every child, name after name in the order the names were first met,
    // each name's children in document order.
    ElementList GetChildren() const override;
    ElementList GetChildren(std::string_view key) const override;
    ElementPtr GetChild(std::string_view key) const override;
    bool HasChild(std::string_view key) const override;
    void ForEachChild(std::string_view key, const std::function<void(const TXMLElement&)>& visit) const override;
    std::optional<std::string_view> FindAttribute(std::string_view key) const override;
    void FindAttributes(std::span<const std::string_view> names,
                        std::span<std::optional<std::string_view>> values) const override;
    void ForEachChildAttributes(std::string_view key, std::span<const std::string_view> names,
                                const std::function<void(std::span<const std::optional<std::string_view>>)>& visit)
        const override;
    std::optional<std::string_view> FindChildText(std::string_view key) const override;

    // The direct children by place in document order, for readers that
    // visit each child once instead of looking their names up.
    std::size_t ChildCount() const { return children_.size(); }
    std::string_view ChildName(std::size_t at) const { return children_[at].name; }
    // The child's last text piece as written, the line-break escape not expanded.
    std::string_view ChildText(std::size_t at) const;
    // For each of `names`, which differ ignoring case, the value as written of the child's first
    // attribute of that name ignoring case, into the same place of
    // `values`, which start empty; names it lacks stay empty.
    void ChildAttributes(std::size_t at, std::span<const std::string_view> names,
                         std::span<std::optional<std::string_view>> values) const;

private:
    struct Child {
        std::string_view name;
        // Of a document's node, read once: its last text piece and whether
        // it holds elements.
        std::string_view text;
        bool hasElements = false;
        // One of the two: the document's node, or the element read from a reader.
        pugi::xml_node_struct* node = nullptr;
        mutable ElementPtr element;
    };
    struct Attribute {
        std::string_view name;
        std::string_view text;
    };

    void ReadChildren(XmlStreamReader& reader);
    const Child* Find(std::string_view key) const;
    const ElementPtr& ElementOf(const Child& child) const;

    // In document order.
    std::vector<Child> children_;
    // The child Find found last, which is the first of its name.
    mutable const Child* lastFound_ = nullptr;
    // Of the first children, a word of each name's length and first and
    // last letters ignoring case: a lookup compares names only where these
    // agree, and reads a few cache lines instead of one per child.
    static constexpr std::size_t kSigned = 32;
    std::array<std::uint32_t, kSigned> signatures_;

    // Two bits per child name's signature: most lookups are of fields a
    // record leaves out, and are answered here without a scan.
    std::array<std::uint64_t, 2> namesSeen_{};

    static std::uint32_t Signature(std::string_view name) {
        if (name.empty()) return 0;
        return (static_cast<std::uint32_t>(name.size()) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(CaseInsensitive::ToLower(name.front()))) << 8) |
               static_cast<unsigned char>(CaseInsensitive::ToLower(name.back()));
    }
    static std::array<std::uint64_t, 2> SeenBits(std::uint32_t signature) {
        const std::uint64_t mixed = std::uint64_t{signature} * 0x9E3779B97F4A7C15ull;
        // Selected without indexing, which would keep the pair in memory.
        const std::uint64_t first = std::uint64_t{1} << ((mixed >> 57) & 63);
        const std::uint64_t second = std::uint64_t{1} << ((mixed >> 44) & 63);
        const std::uint64_t firstHigh = 0 - ((mixed >> 63) & 1);
        const std::uint64_t secondHigh = 0 - ((mixed >> 50) & 1);
        return {(first & ~firstHigh) | (second & ~secondHigh), (first & firstHigh) | (second & secondHigh)};
    }
    bool MayHave(std::uint32_t signature) const {
        const std::array<std::uint64_t, 2> bits = SeenBits(signature);
        return (namesSeen_[0] & bits[0]) == bits[0] && (namesSeen_[1] & bits[1]) == bits[1];
    }
    void AddChild(Child child);
    // Whether child `index` may have the name of that signature.
    bool MayBe(std::size_t index, std::uint32_t signature) const {
        return index >= kSigned || signatures_[index] == signature;
    }
    // The document's node of a record read from a parsed document, whose
    // attributes are read from it; else the attributes, in document order.
    pugi::xml_node_struct* record_ = nullptr;
    std::vector<Attribute> attributes_;
    // What the attributes of a record read from a reader view.
    std::vector<TXMLAttribute> ownAttributes_;
};
