#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/core/Color.h"

// The table of the texts the client shows, read from "Strings.xml". A key K
// may carry a variant per interface language under K + "_" + language
// ("Title_Korean"); numbered lists are the keys K_1, K_2, ... up to the
// first one missing.
class Localizer {
public:
    // The process-wide table, loaded at the first call (EnsureLoaded).
    static Localizer& Get();

    // Loads the table unless it is loaded or a load has failed already: a
    // failed load is not tried again until a forced Initialize.
    void EnsureLoaded();

    // Loads the table unless it is loaded already and `forced` is false. A
    // failure is logged; the table keeps what it held before, except that a
    // String without Key leaves the strings read before it.
    void Initialize(bool forced);
    bool IsInitialized() const { return initialized_; }

    // The language variant of `key`, else `key` itself, else `fallback`. An
    // empty text is a text.
    std::optional<std::string> GetRaw(std::string_view key, std::optional<std::string> fallback = std::nullopt) const;
    // The items K_1, K_2, ... while the plain key exists, each in its
    // language variant where there is one.
    std::vector<std::string> GetList(std::string_view key) const;
    // The plain texts of K_1, K_2, ... without language variants.
    std::vector<std::string> GetRawList(std::string_view key) const;
    // The items of GetList read as colours written AARRGGBB; an item that is
    // not such a colour is logged and left out.
    std::vector<Color32> GetColorList(std::string_view key) const;

private:
    const std::string* Find(const std::string& key) const;
    std::string ItemKey(std::string_view key, int number) const;

    std::unordered_map<std::string, std::string> _stringMap;
    bool initialized_ = false;
    bool loadFailed_ = false;
};
