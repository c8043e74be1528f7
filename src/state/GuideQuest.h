#pragma once

#include <vector>

class MyPlayer;
class ResourceAchievement;
class TAchievement;

// The guide quests among the signed-in player's achievements: those whose
// definition is of type GUIDE; the main ones carry the tag MAIN. Each list
// keeps the order of the list it was picked from and points into it.
// Achievements without a definition are skipped. Main thread only.
class GuideQuest {
public:
    using Quests = std::vector<const TAchievement*>;

    // The player's guide quests; none without a signed-in player.
    static Quests GetGuideQuest();
    // The main quests of `group` in a state of at least `state`, picked from
    // `guideQuests` (taken to be guide quests already) or, when null, from all
    // the player's achievements (then the type is tested too).
    static Quests GetMainQuest(int group, const Quests* guideQuests, int state);
    // The same for the quests without the tag MAIN.
    static Quests GetSubQuest(int group, const Quests* guideQuests, int state);
    // The definition of the first main guide quest not yet completed, or null.
    static const ResourceAchievement* GetNowQuest(const MyPlayer& myPlayer);
};
