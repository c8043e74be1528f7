/*
 * Filters the player's achievements by their definitions into lists of guide quests. GetMainQuest
 * and GetSubQuest share Pick and differ only in whether the tag must be there or be missing. The
 * lists hold plain pointers into MyPlayer's achievements, so use them at once: a pushed
 * achievement may grow or shrink that vector and leave them dangling.
 */
#include "state/GuideQuest.h"

#include "data/ResourceAchievement.h"
#include "net/schema/WireMessages.h"
#include "state/MyPlayer.h"

namespace {

bool IsGuide(const ResourceAchievement& data) { return data.type == ResourceAchievement::Type::GUIDE; }
bool IsMain(const ResourceAchievement& data) { return data.ContainsTag(Tag::MAIN); }

GuideQuest::Quests AllOfPlayer() {
    GuideQuest::Quests all;
    if (const MyPlayer* player = MyPlayer::Get()) {
        for (const TAchievement& achievement : player->achievements) all.push_back(&achievement);
    }
    return all;
}

// A quest passes when its state is at least the given one, so asking for COMPLETED also yields
// quests in the states ranked above it.
GuideQuest::Quests Pick(int group, const GuideQuest::Quests* guideQuests, int state, bool main) {
    // Stays empty when the caller gave a list. It has to live as long as the loop, since source
    // may refer to it.
    const GuideQuest::Quests all = guideQuests != nullptr ? GuideQuest::Quests{} : AllOfPlayer();
    const GuideQuest::Quests& source = guideQuests != nullptr ? *guideQuests : all;
    GuideQuest::Quests picked;
    for (const TAchievement* quest : source) {
        const ResourceAchievement* data = ResourceAchievement::Get(quest->id);
        if (data == nullptr || quest->state < state || IsMain(*data) != main || data->group != group) continue;
        if (guideQuests == nullptr && !IsGuide(*data)) continue;
        picked.push_back(quest);
    }
    return picked;
}

}  // namespace

GuideQuest::Quests GuideQuest::GetGuideQuest() {
    Quests guide;
    for (const TAchievement* quest : AllOfPlayer()) {
        const ResourceAchievement* data = ResourceAchievement::Get(quest->id);
        if (data != nullptr && IsGuide(*data)) guide.push_back(quest);
    }
    return guide;
}

GuideQuest::Quests GuideQuest::GetMainQuest(int group, const Quests* guideQuests, int state) {
    return Pick(group, guideQuests, state, true);
}

GuideQuest::Quests GuideQuest::GetSubQuest(int group, const Quests* guideQuests, int state) {
    return Pick(group, guideQuests, state, false);
}

const ResourceAchievement* GuideQuest::GetNowQuest(const MyPlayer& myPlayer) {
    for (const TAchievement& quest : myPlayer.achievements) {
        const ResourceAchievement* data = ResourceAchievement::Get(quest.id);
        if (data != nullptr && IsGuide(*data) && IsMain(*data) &&
            quest.state < ResourceAchievement::State::COMPLETED) {
            return data;
        }
    }
    return nullptr;
}
