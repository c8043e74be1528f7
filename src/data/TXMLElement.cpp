/*
 * Keeps an element's children and attributes in plain lists and answers lookups by scanning them
 * from the front. The other lookups are built on a few virtual ones: child texts and HasChild go
 * through GetChild, attribute texts and HasAttribute through FindAttribute, so overriding those
 * changes the rest as well. Texts are stored as written; the lookups that return strings expand
 * line breaks, and those that return views do not.
 */
#include "data/TXMLElement.h"

#include <algorithm>

#include "data/CaseInsensitive.h"

TXMLElement::TXMLElement(std::string name, std::string text, std::vector<TXMLAttribute> attributes)
    : name(std::move(name)), text(std::move(text)), attributes(std::move(attributes)) {}

// Appends, so children must be added in document order for the first match to be the first in the
// file. The child must not be null, since the lookups read its name without a test.
void TXMLElement::AddChildren(std::shared_ptr<TXMLElement> child) { children_.push_back(std::move(child)); }

std::optional<std::string> TXMLElement::GetChildText(std::string_view key, std::optional<std::string> fallback) const {
    const ElementPtr child = GetChild(key);
    return child ? std::optional(ExpandLineBreaks(child->text)) : fallback;
}

// The list is a copy but the elements in it are shared, so they stay alive for as long as the
// caller holds them.
ElementList TXMLElement::GetChildren() const { return children_; }

ElementList TXMLElement::GetChildren(std::string_view key) const {
    ElementList found;
    for (const ElementPtr& child : children_) {
        if (CaseInsensitive::Equal{}(child->name, key)) found.push_back(child);
    }
    return found;
}

ElementPtr TXMLElement::GetChild(std::string_view key) const {
    for (const ElementPtr& child : children_) {
        if (CaseInsensitive::Equal{}(child->name, key)) return child;
    }
    return nullptr;
}

bool TXMLElement::HasChild(std::string_view key) const { return GetChild(key) != nullptr; }

void TXMLElement::ForEachChild(std::string_view key, const std::function<void(const TXMLElement&)>& visit) const {
    for (const ElementPtr& child : children_) {
        if (CaseInsensitive::Equal{}(child->name, key)) visit(*child);
    }
}

std::optional<std::string> TXMLElement::GetAttributeText(std::string_view key,
                                                         std::optional<std::string> fallback) const {
    const std::optional<std::string_view> value = FindAttribute(key);
    return value ? std::optional(ExpandLineBreaks(*value)) : fallback;
}

std::optional<std::string_view> TXMLElement::FindAttribute(std::string_view key) const {
    for (const TXMLAttribute& attribute : attributes) {
        if (CaseInsensitive::Equal{}(attribute.name, key)) return attribute.text;
    }
    return std::nullopt;
}

// `values` needs at least as many places as `names`, since a match is written to the same index.
void TXMLElement::FindAttributes(std::span<const std::string_view> names,
                                 std::span<std::optional<std::string_view>> values) const {
    for (const TXMLAttribute& attribute : attributes) TakeAttribute(attribute.name, attribute.text, names, values);
}

void TXMLElement::ForEachChildAttributes(
    std::string_view key, std::span<const std::string_view> names,
    const std::function<void(std::span<const std::optional<std::string_view>>)>& visit) const {
    std::vector<std::optional<std::string_view>> values(names.size());
    ForEachChild(key, [&](const TXMLElement& child) {
        // TakeAttribute leaves a filled place alone, so without this reset a child lacking an
        // attribute would show the value of the child before it.
        std::fill(values.begin(), values.end(), std::nullopt);
        child.FindAttributes(names, values);
        // The same array serves each child, so `visit` must copy what it wants to keep.
        visit(values);
    });
}

// A class whose GetChild returns elements it does not keep has to override this too, or the view
// would outlive its text.
std::optional<std::string_view> TXMLElement::FindChildText(std::string_view key) const {
    // The child is kept by this element, and so is its text.
    const ElementPtr child = GetChild(key);
    if (!child) return std::nullopt;
    return std::string_view(child->text);
}

void TakeAttribute(std::string_view name, std::string_view value, std::span<const std::string_view> names,
                   std::span<std::optional<std::string_view>> values) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (CaseInsensitive::Equal{}(name, names[i])) {
            // An empty value also fills its place: with A="" followed by a="2", the name A answers
            // "".
            if (!values[i]) values[i] = value;
            return;
        }
    }
}

// Through the virtual lookup, so that a record node, whose own attributes
// live in its index, answers too.
bool TXMLElement::HasAttribute(std::string_view key) const { return FindAttribute(key).has_value(); }

// `buffer` is written only when the text holds a backslash, so callers must use the returned view
// and not `buffer`.
std::string_view WithLineBreaks(std::string_view text, std::string& buffer) {
    // Texts are mostly a few characters long: a plain scan beats a call to memchr.
    if (std::find(text.begin(), text.end(), '\\') == text.end()) return text;
    buffer = ExpandLineBreaks(text);
    return buffer;
}

std::string ExpandLineBreaks(std::string_view text) {
    // Every text lookup comes through here; almost none has a backslash.
    const std::size_t escape = text.find('\\');
    if (escape == std::string_view::npos) return std::string(text);
    std::string result(text.substr(0, escape));
    // Expansion only ever shortens a text, so this reserves enough for the whole result.
    result.reserve(text.size());
    for (std::size_t i = escape; i < text.size(); ++i) {
        // A backslash that ends the text or stands before another character is kept. Of two
        // backslashes and an n, the first stays and the second becomes a line feed together with
        // the n.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result.push_back('\n');
            ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}
