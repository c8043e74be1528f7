#pragma once

#include <string>
#include <string_view>
#include <vector>

// A list of banned words, matched whatever the letter case of the text.
class BadWordList {
public:
    // The words of a text separated by commas, each lower-cased and trimmed.
    // Empty entries stay in the list and never match.
    explicit BadWordList(std::string_view text);

    std::size_t size() const { return words_.size(); }

    // Whether the text holds a non-empty banned word.
    bool ContainsBadWord(std::string_view text) const;
    // The text with every banned word it holds replaced by one "*" per
    // 16-bit character of what stood there; each word works on what the
    // words before it left.
    std::string FilterString(std::string_view text) const;

private:
    std::vector<std::u32string> words_;
};

// The banned words of "BannedKeywords.txt", which names, titles and one kind
// of chat text are checked against. Main thread only.
class BadWordFilter {
public:
    // Loads the list once; a missing file is logged, and the next Init tries again.
    static void Init();

    // Before the list is loaded these log "BadWordFilter not initialized!"
    // and let the text pass.
    static bool ContainsBadWord(std::string_view text);
    static std::string FilterString(std::string_view text);
};
