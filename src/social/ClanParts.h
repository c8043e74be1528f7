#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/Image.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"

// Steps the clan screens share: the minimum-level and language steppers of
// the search filter and of the clan forms, emblem pictures and the texts
// clans show. Every step takes parts that a template may lack and then does
// nothing. Main thread only.
namespace ClanParts {

// The signed-in player's level; 1 without a player.
int PlayerLevel();
// The input's text as a whole number; 0 for anything else (empty, letters,
// out of range), so a stray text counts as no level.
int ParseLevel(const engine::InputField* input);
// The input's level plus `amount`, kept within 1 .. the player's level and
// written back as decimal text.
void StepLevel(engine::InputField* input, int amount);

// The language choice of a clan: 0 is "no language", k the k-th entry of the
// raw localised list "ChannelLanguage".
class LanguageChoice {
public:
    // Reads the list; the choice stays as it is.
    void Load();
    // The entry equal to `language` (counted from 1); 0 when it is empty or
    // not listed.
    void Select(std::string_view language);
    // Moves the choice by `amount`, kept within 0 .. the list's length, and
    // names it on the label.
    void Step(int amount, engine::Label* label);
    // The chosen entry; empty for "no language" (omitted on the wire).
    std::string Chosen() const;

    const std::vector<std::string>& languages() const { return languages_; }
    int index() const { return index_; }

private:
    std::vector<std::string> languages_;
    int index_ = 1;
};

// The picture of the item definition `dataID`; when it has none, that of
// `fallbackID` (0: no fallback, the image shows nothing).
void SetEmblem(engine::Image* image, std::int32_t dataID, std::int32_t fallbackID = 0);
// The clan's rank for L("Rank_F"): "-" while unranked (-1).
std::string RankText(std::int32_t ranking);
// Names, descriptions and notices are typed by players: their rich-text tags
// are shown, never read.
std::string PlayerText(std::string_view text);

}  // namespace ClanParts
