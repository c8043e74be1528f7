/*
 * Loads the string table from XML and answers lookups from it. Get creates the one table and
 * triggers the load, Initialize fills the map, and the getters go through Find, which hides
 * whether a key exists behind a null pointer. Two flags carry the load state between calls, so
 * that a failed load does not cost a new attempt at each lookup.
 */
#include "data/Localizer.h"

#include <pugixml.hpp>

#include "app/core/UtilityColor.h"
#include "app/core/UtilityResources.h"
#include "data/InterfaceLanguage.h"
#include "data/TXMLElement.h"
#include "data/UnicodeText.h"
#include "engine/Log.h"

namespace {

constexpr std::string_view kFileName = "Strings.xml";

// Gathers the text below an element without recursion, however deep the
// file nests.
struct TextGatherer : pugi::xml_tree_walker {
    std::string text;
    bool for_each(pugi::xml_node& node) override {
        // Comments and instructions inside an element add nothing to its text.
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        return true;
    }
};

// All text below the element, line-break escapes made line breaks, trimmed.
std::string TextOf(pugi::xml_node element) {
    TextGatherer gatherer;
    element.traverse(gatherer);
    // Escapes are expanded first, so that Trim sees the line breaks they become.
    return UnicodeText::Trim(ExpandLineBreaks(gatherer.text));
}

}  // namespace

Localizer& Localizer::Get() {
    static Localizer localizer;
    localizer.EnsureLoaded();
    return localizer;
}

void Localizer::EnsureLoaded() {
    if (!initialized_ && !loadFailed_) Initialize(false);
}

void Localizer::Initialize(bool forced) {
    if (initialized_ && !forced) return;
    // Assumed failed until the end, so each early return below leaves the flag set. A failed
    // forced reload does not clear initialized_.
    loadFailed_ = true;
    const std::optional<std::string> text = Utility::LoadResource<std::string>(kFileName);
    if (!text) {
        engine::Log::Error("Localizer: " + std::string(kFileName) + " could not be loaded");
        return;
    }
    pugi::xml_document document;
    // parse_ws_pcdata keeps text nodes of white space alone: the space between two child elements
    // would otherwise vanish and join their words.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text->data(), text->size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        engine::Log::Error("Localizer: " + std::string(kFileName) + " is not well-formed XML at offset " +
                           std::to_string(parsed.offset) + ": " + parsed.description());
        return;
    }
    // Cleared only once the file has parsed, so a missing or malformed file leaves the earlier
    // strings in place.
    _stringMap.clear();
    for (const pugi::xpath_node& found : document.select_nodes("//String")) {
        const pugi::xml_node element = found.node();
        const pugi::xml_attribute key = element.attribute("Key");
        if (!key) {
            engine::Log::Error("Localizer: " + std::string(kFileName) + ": a String without Key at offset " +
                               std::to_string(element.offset_debug()) + "; the strings after it are not loaded");
            return;
        }
        // The first String with a given key wins; later duplicates are ignored.
        _stringMap.try_emplace(key.value(), TextOf(element));
    }
    initialized_ = true;
    loadFailed_ = false;
    engine::Log::Info("Loaded " + std::to_string(_stringMap.size()) + " strings");
}

// The pointer leads into the map and is good only until Initialize clears it, so the getters copy
// the text.
const std::string* Localizer::Find(const std::string& key) const {
    const auto found = _stringMap.find(key);
    return found == _stringMap.end() ? nullptr : &found->second;
}

std::optional<std::string> Localizer::GetRaw(std::string_view key, std::optional<std::string> fallback) const {
    if (const std::string* text = Find(std::string(key) + "_" + InterfaceLanguage::Get())) return *text;
    if (const std::string* text = Find(std::string(key))) return *text;
    return fallback;
}

std::string Localizer::ItemKey(std::string_view key, int number) const {
    return std::string(key) + "_" + std::to_string(number);
}

std::vector<std::string> Localizer::GetList(std::string_view key) const {
    std::vector<std::string> items;
    // The plain key decides where the list ends: with K_2_Korean but no K_2, it stops after K_1.
    // GetRaw has a value here, as it can fall back to the plain key just found.
    for (int n = 1; Find(ItemKey(key, n)); ++n) items.push_back(*GetRaw(ItemKey(key, n)));
    return items;
}

std::vector<std::string> Localizer::GetRawList(std::string_view key) const {
    std::vector<std::string> items;
    for (int n = 1; const std::string* text = Find(ItemKey(key, n)); ++n) items.push_back(*text);
    return items;
}

std::vector<Color32> Localizer::GetColorList(std::string_view key) const {
    std::vector<Color32> colours;
    for (const std::string& item : GetList(key)) {
        // A dropped item moves up those after it: if the second of three is malformed, the third
        // colour lands at index 1.
        if (const std::optional<Color> colour = Utility::HexToColor(item)) colours.push_back(ToByteColor(*colour));
    }
    return colours;
}
