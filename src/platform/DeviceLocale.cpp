/*
 * Turns the locale text of the environment into a language name and a country code. Both lookups
 * pass the text to Split, which lowers its case and sorts its pieces into language, script and
 * territory, then read the fields they need. Nothing is kept between calls, so each one reads or
 * parses afresh.
 */
#include "platform/DeviceLocale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Chinese has no row because LanguageName settles it before searching here. Codes must be lower
// case, as Split delivers them, and the array size has to grow with the rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 45> kLanguages{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},   {"eu", "Basque"},     {"fi", "Finnish"},   {"fo", "Faroese"},
    {"fr", "French"},     {"he", "Hebrew"},     {"hr", "SerboCroatian"}, {"hu", "Hungarian"}, {"id", "Indonesian"},
    {"in", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},    {"iw", "Hebrew"},    {"ja", "Japanese"},
    {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"nb", "Norwegian"}, {"nl", "Dutch"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sk", "Slovak"},  {"sl", "Slovenian"}, {"sr", "SerboCroatian"},
    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
}};

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// The language, script and territory of a locale text, lower case; the
// codeset is dropped, a modifier ("@Hant") counts as a script.
struct Parts {
    std::string language;
    std::string script;
    std::string territory;
};

// "zh-Hant-TW" gives language "zh", script "hant" and territory "tw"; "ko_KR.UTF-8" gives "ko", no
// script and "kr". Empty text leaves all three fields empty.
Parts Split(std::string_view locale) {
    Parts parts;
    // The modifier has to come off before the codeset: in "sr_RS.UTF-8@latin" a cut at the dot
    // would throw "@latin" away too.
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        parts.script = Lower(locale.substr(at + 1));
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);

    std::vector<std::string_view> pieces;
    while (!locale.empty()) {
        const std::size_t cut = locale.find_first_of("_-");
        pieces.push_back(locale.substr(0, cut));
        locale = cut == std::string_view::npos ? std::string_view{} : locale.substr(cut + 1);
    }
    if (pieces.empty()) return parts;
    parts.language = Lower(pieces[0]);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // Length alone marks a script, and one found here overrides the modifier. The first piece
        // of another length is the territory; later ones are ignored, so "en-US-POSIX" keeps "us".
        if (pieces[i].size() == 4) {
            parts.script = Lower(pieces[i]);
        } else if (parts.territory.empty()) {
            parts.territory = Lower(pieces[i]);
        }
    }
    return parts;
}

bool IsTraditionalChinese(const Parts& parts) {
    // A script outranks the territory: "zh-Hans-HK" is simplified although "hk" alone would mean
    // traditional.
    if (parts.script == "hant") return true;
    if (parts.script == "hans") return false;
    return parts.territory == "tw" || parts.territory == "hk" || parts.territory == "mo";
}

}  // namespace

namespace DeviceLocale {

std::string Current() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, so the next one is tried.
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::string LanguageName(std::string_view locale) {
    const Parts parts = Split(locale);
    if (parts.language.empty() || parts.language == "c" || parts.language == "posix") return "English";
    if (parts.language == "zh") return IsTraditionalChinese(parts) ? "ChineseTraditional" : "ChineseSimplified";
    for (const auto& [code, name] : kLanguages) {
        if (code == parts.language) return std::string(name);
    }
    return "Unknown";
}

std::string CountryCode(std::string_view locale) {
    return Upper(Split(locale).territory);
}

}  // namespace DeviceLocale
