/*
 * Fills the settings from an XML file through a scratch object that replaces the live one only
 * after every value has parsed, so a bad file never leaves a half-read mixture. Get goes through
 * EnsureLoaded, which calls Load until loaded_ is set. The parsing helpers throw DataFormatError;
 * Load catches it and hands the text to Fail, which logs it and supplies the false result.
 */
#include "data/GameData.h"

#include <pugixml.hpp>

#include <optional>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityResources.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "engine/Log.h"

namespace {

constexpr std::string_view kFileName = "GameData.xml";

// Only a missing attribute throws: Key="" passes and yields an empty key.
std::string RequiredKey(const pugi::xml_node& element) {
    const pugi::xml_attribute key = element.attribute("Key");
    if (!key) {
        throw DataFormatError(std::string("a ") + element.name() + " without Key at offset " +
                              std::to_string(element.offset_debug()));
    }
    return key.value();
}

// Value appears in no argument, so the caller must name it. An element without text reaches the
// parser as an empty string.
template <class Value, class Parse>
Value Number(const pugi::xml_node& element, Parse parse) {
    const std::string text = element.text().get();
    const std::optional<Value> value = parse(text);
    if (!value) {
        throw DataFormatError("bad number \"" + text + "\" in " + element.name() + " at offset " +
                              std::to_string(element.offset_debug()));
    }
    return *value;
}

}  // namespace

GameData& GameData::Get() {
    static GameData data;
    data.EnsureLoaded();
    return data;
}

void GameData::EnsureLoaded() {
    if (!loaded_) Load();
}

bool GameData::Load() {
    const std::optional<std::string> text = Utility::LoadResource<std::string>(kFileName);
    if (!text) return Fail("GameData: " + std::string(kFileName) + " could not be loaded; the defaults stay");
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size()); !parsed) {
        return Fail("GameData: " + std::string(kFileName) + " is not well-formed XML at offset " +
                    std::to_string(parsed.offset) + ": " + parsed.description() + "; the defaults stay");
    }
    // A fresh object holds the defaults, so whatever the file leaves out ends up as its default,
    // not as a value from an earlier load.
    GameData read;
    try {
        if (document.select_node("//Common")) {
            if (const pugi::xpath_node delay = document.select_node("//AimDelayTime")) {
                read._aimDelayTime = Number<float>(delay.node(), InvariantParse::Float);
            }
        }
        for (const pugi::xpath_node& array : document.select_nodes("//IntArray")) {
            std::vector<std::int32_t>& values = read._intArrayMap[RequiredKey(array.node())];
            // A repeated Key finds the earlier array here; clearing it makes the last one win
            // instead of joining the two.
            values.clear();
            for (const pugi::xml_node& value : array.node().children("Int")) {
                values.push_back(Number<std::int32_t>(value, Utility::ParseInt32));
            }
        }
        for (const pugi::xpath_node& dict : document.select_nodes("//Dict")) {
            std::map<std::string, std::string>& entries = read._dictMap[RequiredKey(dict.node())];
            entries.clear();
            for (const pugi::xml_node& item : dict.node().children("Item")) {
                // An Item without a Value is kept with empty text, and a repeated Key overwrites
                // the earlier entry.
                entries[RequiredKey(item)] = item.attribute("Value").value();
            }
        }
        // The document element, so that a declaration or comment before it
        // does not hide the values.
        for (const pugi::xml_node& value : document.document_element().children("Int")) {
            // Unlike arrays and dictionaries, an Int without a usable Key is skipped, and its
            // number is not even parsed.
            const std::string key = value.attribute("Key").value();
            if (!key.empty()) read._intMap[key] = Number<std::int64_t>(value, Utility::ParseInt64);
        }
    } catch (const DataFormatError& error) {
        return Fail("GameData: " + std::string(kFileName) + ": " + error.what() + "; the defaults stay");
    }
    // Set before the move so that the flag arrives together with the data. The move also brings an
    // empty lastFailure_, so a failure after a success is logged even if its text was seen before.
    read.loaded_ = true;
    *this = std::move(read);
    engine::Log::Info("Loaded " + std::to_string(_intArrayMap.size()) + " tiles.");
    return true;
}

bool GameData::Fail(std::string failure) {
    // Every use tries again until a load succeeds; one line per failure
    // keeps the log readable while the file stays broken.
    if (failure != lastFailure_) engine::Log::Error(failure);
    lastFailure_ = std::move(failure);
    return false;
}

// The pointer leads into the map itself: a later successful Load replaces the maps, so do not keep
// it across one.
const std::vector<std::int32_t>* GameData::GetIntArray(std::string_view key) const {
    const auto found = _intArrayMap.find(std::string(key));
    return found == _intArrayMap.end() ? nullptr : &found->second;
}

std::int64_t GameData::GetInt(std::string_view key, std::int64_t _default) const {
    const auto found = _intMap.find(std::string(key));
    return found == _intMap.end() ? _default : found->second;
}

const std::map<std::string, std::string>* GameData::GetDict(std::string_view key) const {
    const auto found = _dictMap.find(std::string(key));
    return found == _dictMap.end() ? nullptr : &found->second;
}
