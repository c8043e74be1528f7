/*
 * Holds the data of one achievement as public fields with defaults, together with the table that
 * ties the texts of its type to the enumerators. The constructor fills the fields from a node, and
 * Get looks up a record by its id.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/EnumParse.h"
#include "data/LazyLoad.h"
#include "data/ResourceBase.h"
#include "data/ResourceItem.h"
#include "data/SmartXmlNode.h"

// A quest or achievement with its completion parameters and rewards, read
// from "Achievements.xml".
class ResourceAchievement : public ResourceBase {
public:
    enum class Type : std::int32_t { EVENT = 0, NORMAL = 1, GUIDE = 2, DAILY = 3, WEEKLY = 4, TUTORIAL = 5, UNKNOWN = 6 };

    // The states a player's progress record carries.
    struct State {
        // Plain integers, so a progress value compares with them without a cast.
        static constexpr std::int32_t DISABLED = -1;
        static constexpr std::int32_t DOING = 0;
        static constexpr std::int32_t COMPLETED = 100;
        static constexpr std::int32_t GOT_REWARD = 101;
    };

    // Raises DataFormatError for a bad ID or reward line.
    explicit ResourceAchievement(const SmartXmlNode& node);

    // None for a negative id.
    static const ResourceAchievement* Get(std::int32_t id);

    std::int32_t parentID = 0;
    Type type = Type::UNKNOWN;
    std::int32_t category = 0;
    bool visible = true;
    bool initialOpen = true;
    std::int32_t completeParam1 = 0;
    std::int32_t completeParam2 = 0;
    std::int32_t completeParam3 = 0;
    std::int32_t completeParam4 = 0;
    std::int32_t group = 0;
    // Not in the bound field list: the constructor sets it from the Sprite child once the binder
    // has run.
    SpriteRef sprite;
    std::int32_t rewardGooglePoint = 0;
    std::optional<std::string> googleAchievementID;
    std::optional<std::string> webURL;
    std::int32_t seasonID = 0;
    std::int32_t seasonScore = 0;
    std::vector<ResourceItem::AddItem> addItems;
};

template <>
struct EnumMembers<ResourceAchievement::Type> {
    using T = ResourceAchievement::Type;
    // Pairs every enumerator with its spelling; a new one has to be added here as well as in Type.
    static constexpr Utility::EnumMember<T> list[] = {{"EVENT", T::EVENT},   {"NORMAL", T::NORMAL},     {"GUIDE", T::GUIDE},
                                             {"DAILY", T::DAILY},   {"WEEKLY", T::WEEKLY},     {"TUTORIAL", T::TUTORIAL},
                                             {"UNKNOWN", T::UNKNOWN}};
};
