#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TXMLAttribute {
    std::string name;
    std::string text;
};

class TXMLElement;
// Elements are shared: a levelled value keeps the elements of its field
// after the record that held them is gone, until it has read them.
using ElementPtr = std::shared_ptr<const TXMLElement>;
using ElementList = std::vector<ElementPtr>;

// One element of a definition record: name, text, attributes and children,
// all as written in the file. Lookups by name ignore letter case and take the
// first match; they never look below the direct children.
class TXMLElement {
public:
    TXMLElement() = default;
    TXMLElement(std::string name, std::string text, std::vector<TXMLAttribute> attributes);
    virtual ~TXMLElement() = default;
    TXMLElement(const TXMLElement&) = delete;
    TXMLElement& operator=(const TXMLElement&) = delete;

    // The name as written; empty on a record node.
    std::string name;
    // The last text or CDATA piece directly inside the element, "" for none;
    // the two characters backslash and n stay as they are here.
    std::string text;
    // In document order; empty when the element has none, and on the
    // elements a record reads straight from a parsed document, which answer
    // the attribute lookups from their nodes.
    std::vector<TXMLAttribute> attributes;

    void AddChildren(std::shared_ptr<TXMLElement> child);

    // The text of the first child of that name, with every backslash-n made a
    // line break; `fallback` when there is none. A child with empty text gives "".
    virtual std::optional<std::string> GetChildText(std::string_view key,
                                                    std::optional<std::string> fallback = std::nullopt) const;
    virtual ElementList GetChildren() const;
    virtual ElementList GetChildren(std::string_view key) const;
    virtual ElementPtr GetChild(std::string_view key) const;
    virtual bool HasChild(std::string_view key) const;
    // Each child of that name in document order. The element handed over may
    // live only for the call: a record node makes no lasting element of a
    // child that has none of its own, so a reader that keeps nothing of it
    // pays for no tree.
    virtual void ForEachChild(std::string_view key, const std::function<void(const TXMLElement&)>& visit) const;
    // For each child of that name in document order, FindAttributes of
    // `names` over it, handed over for the call only: readers of reward lines
    // and points need nothing else of the child, and a record node hands
    // them over without an element for the child.
    virtual void ForEachChildAttributes(std::string_view key, std::span<const std::string_view> names,
                                        const std::function<void(std::span<const std::optional<std::string_view>>)>& visit) const;
    // The value of the first attribute of that name with backslash-n made a
    // line break; `fallback` when there is none. An empty value gives "".
    virtual std::optional<std::string> GetAttributeText(std::string_view key,
                                                        std::optional<std::string> fallback = std::nullopt) const;
    // The value of the first attribute of that name as written, without the
    // line-break escape expanded, for as long as the element lives; none
    // when there is none.
    virtual std::optional<std::string_view> FindAttribute(std::string_view key) const;
    // FindAttribute of each of `names`, which differ ignoring case, into the
    // same place of `values`, which start empty, in one pass over the
    // attributes: a reader of many attributes scans them once.
    virtual void FindAttributes(std::span<const std::string_view> names,
                                std::span<std::optional<std::string_view>> values) const;
    // The text of the first child of that name as written, without the
    // line-break escape expanded, for as long as the element lives; none
    // when there is none. Empty exactly when GetChildText is.
    virtual std::optional<std::string_view> FindChildText(std::string_view key) const;
    bool HasAttribute(std::string_view key) const;

private:
    ElementList children_;
};

// The lookups' escape: every backslash followed by n becomes a line feed.
std::string ExpandLineBreaks(std::string_view text);
// The same without a copy when there is nothing to expand: the text itself,
// else its expansion into `buffer`.
std::string_view WithLineBreaks(std::string_view text, std::string& buffer);

// `value` into the place in `values` of the one of `names` (which differ
// ignoring case) that `name` is, unless that place is taken: fed the
// attributes in document order, the first of each name answers, as in the
// lookups.
void TakeAttribute(std::string_view name, std::string_view value, std::span<const std::string_view> names,
                   std::span<std::optional<std::string_view>> values);
