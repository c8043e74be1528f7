/*
 * Masks or detects banned words by plain substring search over decoded, lower-cased characters, so
 * a word also matches inside a longer one. BadWordFilter holds one shared BadWordList, which Init
 * must load before the static checks have any effect. Those checks fetch the list through List()
 * and hand the text on to it.
 */
#include "data/BadWordFilter.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/core/UtilityResources.h"
#include "data/UnicodeText.h"
#include "engine/Log.h"

namespace {

std::unique_ptr<BadWordList>& LoadedList() {
    static std::unique_ptr<BadWordList> list;
    return list;
}

// Null until Init succeeds, so callers must test the result; each call before then logs the
// warning again.
const BadWordList* List() {
    if (!LoadedList()) engine::Log::Warning("BadWordFilter not initialized!");
    return LoadedList().get();
}

}  // namespace

BadWordList::BadWordList(std::string_view text) {
    const std::u32string all = UnicodeText::Decode(text);
    for (std::size_t start = 0;;) {
        const std::size_t comma = all.find(U',', start);
        const std::u32string_view entry = std::u32string_view(all).substr(start, comma == std::u32string::npos ? all.npos : comma - start);
        // Lower-cased here because the searches run on lower-cased text; "Foo, BAR" gives "foo"
        // and "bar".
        words_.emplace_back(UnicodeText::Trim(UnicodeText::ToLower(std::u32string(entry))));
        if (comma == std::u32string::npos) break;
        start = comma + 1;
    }
}

bool BadWordList::ContainsBadWord(std::string_view text) const {
    const std::u32string lowered = UnicodeText::ToLower(UnicodeText::Decode(text));
    return std::any_of(words_.begin(), words_.end(), [&](const std::u32string& word) {
        return !word.empty() && lowered.find(word) != std::u32string::npos;
    });
}

// Words are looked for in the lower-cased text, which has one character for
// each of the original's, so a match masks the same characters there.
std::string BadWordList::FilterString(std::string_view text) const {
    std::u32string original = UnicodeText::Decode(text);
    std::u32string lowered = UnicodeText::ToLower(original);
    for (const std::u32string& word : words_) {
        if (word.empty()) continue;
        for (std::size_t at = lowered.find(word); at != std::u32string::npos; at = lowered.find(word, at)) {
            // Can exceed word.size(): one character beyond the 16-bit range gives two stars. Both
            // strings get the same replacement, so their positions stay aligned.
            const std::size_t stars = UnicodeText::Utf16Length(std::u32string_view(original).substr(at, word.size()));
            original.replace(at, word.size(), stars, U'*');
            lowered.replace(at, word.size(), stars, U'*');
            // Resumes after the mask; otherwise a banned "*" would match its own replacement
            // forever.
            at += stars;
        }
    }
    return UnicodeText::Encode(original);
}

void BadWordFilter::Init() {
    if (LoadedList()) return;
    const std::optional<std::string> text = Utility::LoadResource<std::string>("BannedKeywords.txt");
    if (!text) {
        engine::Log::Warning("Failed to load banned keywords");
        return;
    }
    LoadedList() = std::make_unique<BadWordList>(*text);
    // The count includes empty entries: "a,,b" logs 3.
    engine::Log::Info("Loaded " + std::to_string(LoadedList()->size()) + " bad words");
}

bool BadWordFilter::ContainsBadWord(std::string_view text) {
    const BadWordList* list = List();
    return list && list->ContainsBadWord(text);
}

std::string BadWordFilter::FilterString(std::string_view text) {
    const BadWordList* list = List();
    return list ? list->FilterString(text) : std::string(text);
}
