/*
 * Reads typed values out of pugixml nodes. A child getter finds its element with a path query,
 * gathers the text below it and hands that to a parser; an attribute getter takes the attribute's
 * value straight to the parser. ParseFound joins both paths and keeps two cases apart: something
 * absent gives the fallback, while text that cannot be parsed is logged and gives none. Query
 * errors are caught here and turned into empty results, so callers see no XPath exception.
 */
#include "app/core/UtilityXml.h"

#include "app/core/UtilityNumber.h"
#include "engine/Log.h"

namespace Utility {

namespace {

// Parses the text of an element or attribute that exists; `what` names it in the log.
template <class T, class Parser>
std::optional<T> ParseFound(const std::optional<std::string>& text, T fallback, Parser parse, std::string_view getter,
                            std::string_view what) {
    // Only absence leads to the fallback; an element or attribute that exists but is empty still
    // goes to the parser.
    if (!text) return fallback;
    std::optional<T> value = parse(*text);
    if (!value) {
        engine::Log::Error("Utility::" + std::string(getter) + "() cannot read " + std::string(what) + " = \"" + *text +
                           "\"");
    }
    return value;
}

// One pass: replacing in place would move the rest of the text once per escape.
std::string ReplaceLineBreakEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The length test leaves a lone backslash at the end of the text as it is. A doubled
        // backslash is no escape: of two backslashes and an n, the first is kept and the second
        // joins the n as a line feed.
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'n') {
            out += '\n';
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}

}  // namespace

pugi::xpath_node_set GetChildren(const pugi::xml_node& node, std::string_view query) {
    try {
        // The query is copied into a string because pugixml wants a zero-terminated text, which a
        // view does not promise.
        return node.select_nodes(std::string(query).c_str());
    } catch (const pugi::xpath_exception& error) {
        engine::Log::Error("Utility::GetChildren() bad query \"" + std::string(query) + "\": " + error.what());
        return {};
    }
}

pugi::xml_node GetChild(const pugi::xml_node& node, std::string_view query) {
    try {
        // A query that matches nothing, or matches an attribute, gives a null node, which callers
        // can test like a missing element.
        return node.select_node(std::string(query).c_str()).node();
    } catch (const pugi::xpath_exception& error) {
        engine::Log::Error("Utility::GetChild() bad query \"" + std::string(query) + "\": " + error.what());
        return {};
    }
}

// A walk over the tree by its links, not a recursion, so that a document
// nested many thousands deep cannot exhaust the stack.
std::string InnerText(const pugi::xml_node& node) {
    std::string text;
    pugi::xml_node at = node.first_child();
    while (at) {
        // Comments and processing instructions add nothing; elements add only what the walk finds
        // inside them. An element holding x, a child with y, then z gives "xyz".
        if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata) text += at.value();
        // Going down before moving sideways keeps document order; an element without children is
        // passed over like a leaf.
        if (at.type() == pugi::node_element && at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (!at.next_sibling() && at != node) at = at.parent();
        // The climb stops at the starting node, so the walk never strays to that node's own
        // siblings.
        if (at == node) break;
        at = at.next_sibling();
    }
    return text;
}

std::optional<std::string> GetChildText(const pugi::xml_node& node, std::string_view key) {
    // The key becomes part of a path query, so a path such as "A/B" works too. One that makes the
    // query malformed is logged by GetChild and then counts as a missing element.
    const pugi::xml_node child = GetChild(node, ".//" + std::string(key));
    if (!child) return std::nullopt;
    return ReplaceLineBreakEscapes(InnerText(child));
}

std::string GetChildText(const pugi::xml_node& node, std::string_view key, std::string_view fallback) {
    // An element that exists but holds no text gives an empty string, not the fallback.
    return GetChildText(node, key).value_or(std::string(fallback));
}

std::optional<bool> GetChildBoolean(const pugi::xml_node& node, std::string_view key, bool fallback) {
    return ParseFound(GetChildText(node, key), fallback, ParseBoolean, "GetChildBoolean", key);
}

std::optional<std::int32_t> GetChildInt(const pugi::xml_node& node, std::string_view key, std::int32_t fallback) {
    return ParseFound(GetChildText(node, key), fallback, ParseInt32, "GetChildInt", key);
}

std::optional<std::int64_t> GetChildLong(const pugi::xml_node& node, std::string_view key, std::int64_t fallback) {
    return ParseFound(GetChildText(node, key), fallback, ParseInt64, "GetChildLong", key);
}

std::optional<float> GetChildFloat(const pugi::xml_node& node, std::string_view key, float fallback) {
    return ParseFound(GetChildText(node, key), fallback, ParseFloat, "GetChildFloat", key);
}

std::optional<std::string> GetAttributeText(const pugi::xml_node& node, std::string_view name) {
    const pugi::xml_attribute attribute = node.attribute(std::string(name).c_str());
    if (!attribute) return std::nullopt;
    // The value is copied, so it outlives the document; unlike element text, its backslash-n pairs
    // stay as written.
    return std::string(attribute.value());
}

std::optional<std::int32_t> GetAttributeInt(const pugi::xml_node& node, std::string_view name, std::int32_t fallback) {
    return ParseFound(GetAttributeText(node, name), fallback, ParseInt32, "GetAttributeInt", name);
}

std::optional<std::int64_t> GetAttributeLong(const pugi::xml_node& node, std::string_view name, std::int64_t fallback) {
    return ParseFound(GetAttributeText(node, name), fallback, ParseInt64, "GetAttributeLong", name);
}

std::optional<float> GetAttributeFloat(const pugi::xml_node& node, std::string_view name, float fallback) {
    return ParseFound(GetAttributeText(node, name), fallback, ParseFloat, "GetAttributeFloat", name);
}

}  // namespace Utility
