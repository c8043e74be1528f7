/*
 * Turns clan form inputs into values within range and clan data into what the screens show. A
 * level goes from text through ParseLevel into StepLevel, which adds, clamps to the player's level
 * and writes the text back. LanguageChoice keeps a position counted from 1 over a list that Load
 * must fill first, with 0 for no language.
 */
#include "social/ClanParts.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "data/Localizer.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "state/MyPlayer.h"
#include "ui/RichText.h"

namespace ClanParts {

int PlayerLevel() {
    const MyPlayer* player = MyPlayer::Get();
    const TPlayerPublic* profile = player ? player->tplayer().public_.get() : nullptr;
    // A level below 1 is raised to 1, since StepLevel uses this as the upper bound of a clamp that
    // starts at 1 and the bounds must not cross.
    return profile ? std::max(profile->level, 1) : 1;
}

int ParseLevel(const engine::InputField* input) {
    if (input == nullptr) return 0;
    const std::string& text = input->Text();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so the end test is what rejects "12a"
    // instead of reading it as 12.
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

void StepLevel(engine::InputField* input, int amount) {
    if (input == nullptr) return;
    // Wide enough that a typed number near the int limit cannot wrap.
    const long long sum = static_cast<long long>(ParseLevel(input)) + amount;
    // For a player of level 30, "29" plus 5 gives 34 and is written as "30"; an empty input reads
    // as 0, so even a step of 0 writes "1".
    input->SetText(std::to_string(std::clamp<long long>(sum, 1, PlayerLevel())));
}

void LanguageChoice::Load() { languages_ = Localizer::Get().GetRawList("ChannelLanguage"); }

void LanguageChoice::Select(std::string_view language) {
    const auto found = std::find(languages_.begin(), languages_.end(), language);
    index_ = language.empty() || found == languages_.end() ? 0 : static_cast<int>(found - languages_.begin()) + 1;
}

void LanguageChoice::Step(int amount, engine::Label* label) {
    // With three languages a step up from 3 stays at 3; with an empty list every step ends at 0.
    index_ = std::clamp(index_ + amount, 0, static_cast<int>(languages_.size()));
    if (label == nullptr) return;
    // The label is looked up by position, not by the entry's text, so the numbered texts must
    // follow the order of the raw list.
    label->text = index_ == 0 ? LocalizerUtility::L("ChannelLanguage_None")
                              : LocalizerUtility::L("ChannelLanguage_" + std::to_string(index_));
}

std::string LanguageChoice::Chosen() const {
    // Before the first step the choice may lie past a list that came empty.
    if (index_ <= 0 || index_ > static_cast<int>(languages_.size())) return {};
    return languages_[static_cast<std::size_t>(index_ - 1)];
}

namespace {

std::shared_ptr<const engine::Sprite> PictureOf(std::int32_t dataID) {
    const ResourceItem* item = dataID != 0 ? ResourceItem::Get(dataID) : nullptr;
    return item ? item->sprite.Get() : nullptr;
}

}  // namespace

void SetEmblem(engine::Image* image, std::int32_t dataID, std::int32_t fallbackID) {
    if (image == nullptr) return;
    std::shared_ptr<const engine::Sprite> shown = PictureOf(dataID);
    if (!shown) shown = PictureOf(fallbackID);
    // The old picture is replaced even when none was found, so it cannot reappear if the image is
    // enabled later.
    image->sprite = shown ? *shown : engine::Sprite{};
    image->SetEnabled(shown != nullptr);
}

std::string RankText(std::int32_t ranking) {
    return LocalizerUtility::L("Rank_F", ranking == -1 ? std::string("-") : std::to_string(ranking));
}

std::string PlayerText(std::string_view text) { return RichText::Escape(text); }

}  // namespace ClanParts
