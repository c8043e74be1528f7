#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConditionValue.h"
#include "data/DefaultedText.h"
#include "data/EnumParse.h"
#include "data/InvariantParse.h"
#include "data/LazyLoad.h"
#include "data/OptionalText.h"
#include "data/ResourceBase.h"
#include "data/SmartXmlNode.h"
#include "engine/Math.h"

class ResourceUnit;

// One thing a player can own, spend, equip, buy or receive, read from
// "Items.xml": cards and heroes, currencies, emblems, emoticons, shop goods
// and boxes, season passes, rank seasons and tiers.
class ResourceItem : public ResourceBase {
public:
    enum class Type : std::int32_t {
        AVATAR = 0,
        CARD = 1,
        BUFF = 2,
        AVATAR_EMOTION = 3,
        EMBLEM = 4,
        CLAN_EMBLEM = 5,
        SEASON_PASS = 6,
        COIN = 7,
        RUBY = 8,
        TIER = 9,
        RANK_SEASON = 10,
        GATCHA = 11,
        SET = 12,
        UTILITY = 13,
        BULLET = 14,
        NOTICE = 15,
        UNKNOWN = 16,
    };

    enum class CardType : std::int32_t { PHYSICAL = 0, DEBUFF = 1, MAGIC = 2, UNKNOWN = 3 };

    // One reward line, from the attributes of an AddItem element; a present
    // attribute that does not parse raises DataFormatError.
    class AddItem {
    public:
        // The attributes a line reads, in the order they are read (and a bad
        // one is reported), and their values as written, none where absent.
        static constexpr std::array<std::string_view, 11> kAttributes{
            "ID", "Count", "MinCount", "MaxCount", "Days", "Percent", "IndividualPercent", "Param1", "Required", "Price",
            "CashPrice"};
        using Attributes = std::array<std::optional<std::string_view>, kAttributes.size()>;

        explicit AddItem(const TXMLElement& element);
        explicit AddItem(std::span<const std::optional<std::string_view>, kAttributes.size()> attributes);
        // The attributes as a child visit hands them over, `kAttributes` asked for.
        static AddItem Of(std::span<const std::optional<std::string_view>> attributes);

        std::int32_t id = 0;
        std::int32_t count = 1;
        std::int32_t minCount = 1;
        std::int32_t maxCount = 1;
        std::int32_t days = -1;
        float percent = 100;
        float individualPercent = 100;
        std::int32_t param1 = 0;
        bool required = false;
        std::int32_t price = -1;
        std::int32_t cashPrice = -1;

        // "0 ~ max" for a chance-based line, "" or the count for a fixed one
        // ("" below 2), else "min ~ max".
        std::string GetCountText() const;
    };

    // A group of reward lines, with its name per language.
    class AddItemGroup {
    public:
        explicit AddItemGroup(const TXMLElement& element);

        std::vector<AddItem> addItems;
        std::int32_t id = 0;
        // "" for the plain name, and one entry per record language present.
        std::map<std::string, std::string> names;
        float percent = 100;
        std::int32_t param1 = 0;

    private:
        // The element with its attributes ID, Percent and Param1 already found.
        AddItemGroup(const TXMLElement& element, std::span<const std::optional<std::string_view>, 3> attributes);
    };

    // One purchase option.
    struct PriceList {
        std::int32_t price = -1;
        std::int32_t cashPrice = -1;
        std::int32_t days = 0;
    };

    // Raises DataFormatError for a bad ID, price list or reward line, and for
    // a bad levelled value of an item used in matches (see WarmArt).
    explicit ResourceItem(const SmartXmlNode& node);

    // Cards and the special items are used in matches: their tables are made
    // ready as they are read, and their main art by this, which the loader
    // calls on the main thread once it has stored the item, as art may only
    // be loaded there. Nothing for other items.
    void WarmArt() const;

    static const ResourceItem* Get(std::int32_t id);

    // The tier item of a rank level: 20000 for level 0, else 20000 + the id
    // of the current season's first reward group whose param1 reaches the
    // level, else 20001 (also when no season is current).
    static const ResourceItem* GetTierByRankLevel(std::int32_t rankLevel);

    // The unit stored under unitID, or none.
    const ResourceUnit* unit() const;

    // The price label: the game-money, cash or real-money price, or "Free".
    std::string priceText() const;

    std::vector<AddItemGroup> addItemGroups;
    std::vector<AddItem> addItems;
    ConditionValue<float> param1, param2, param3;
    Type type = Type::UNKNOWN;
    CardType cardType = CardType::UNKNOWN;
    std::int32_t grade = 0;
    SpriteRef sprite;
    SpriteRef spriteSmall, spritePortrait, spriteThumb, spriteSkill;
    SpriteRef spriteAni1, spriteAni2;
    SpriteRef spriteProjectile;
    TemplateRef prefab;
    engine::Vec2 prefabOffset;
    TemplateRef nearPrefab, shotPrefab;
    float shotPrefabTime = 1;
    std::int32_t maxCount = -1;
    bool visible = true;
    std::int32_t realPrice = -1;
    std::vector<PriceList> priceList;
    std::int32_t days = 0;
    std::int32_t unitID = -1;
    std::int32_t shopTab = -1;
    std::int32_t range = 1000;
    std::int32_t speed = 1000;
    float time = 0;
    ConditionValue<float> attackTime;
    std::int32_t attack = 0;
    float projectileAngle = 0;
    ConditionValue<float> statParam1, statParam2, statParam3;
    OptionalText shortDesc;
    static constexpr char kDefaultSound[] = "in_dagger_shot";
    static constexpr char kDefaultSpawnSound[] = "in_dagger_spawn";
    static constexpr char kDefaultHitSound[] = "in_attack_vorra";
    DefaultedText<kDefaultSound> sound;
    DefaultedText<kDefaultSpawnSound> spawnSound;
    DefaultedText<kDefaultHitSound> hitSound;
    std::int32_t shopOrder = std::numeric_limits<std::int32_t>::max();
    OptionalText function;
    // Store product ids.
    OptionalText androidID, iosID;
    bool buyable = false;
    bool usable = true;
    std::int32_t initLevel = 1;
    std::int32_t maxLevel = 1;
    std::int32_t dailyLimit = 1;
    std::int32_t minClanLevel = 1;
    bool outUpgradable = true;
    ConditionValue<std::int32_t> outUpgradeCount, outUpgradePrice;
    ConditionValue<float> outCriticalPercent;
    ConditionValue<std::int32_t> inUpgradeSPPrice;
    ConditionValue<float> damage, damagePercent;
    OptionalText skillText;
    std::int32_t price = -1, cashPrice = -1, clanPrice = -1;
    std::optional<DateTime> untilAt;
    OptionalText skill1Name, skill1Desc;
    ConditionValue<float> skill1Param;
    OptionalText skill2Name, skill2Desc;
    ConditionValue<float> skill2Param;
    ConditionValue<std::int32_t> heroEXP;
    OptionalText rankEXPDesc;
    std::int32_t playGreatID = 0;
    ConditionValue<std::int32_t> spawnCount;
    ConditionValue<float> spawnDelay;

private:
    // The children the item reads by name beyond its fields.
    class NamedChildren;

    void ReadArt(const NamedChildren& children);
    void ReadTexts(const NamedChildren& children);
    void ReadLists(const SmartXmlNode& node);
    bool UsedInMatches() const { return id < 0 || type == Type::CARD; }
    void WarmTables() const;
};

template <>
struct EnumMembers<ResourceItem::Type> {
    using T = ResourceItem::Type;
    static constexpr Utility::EnumMember<T> list[] = {
        {"AVATAR", T::AVATAR},       {"CARD", T::CARD},
        {"BUFF", T::BUFF},           {"AVATAR_EMOTION", T::AVATAR_EMOTION},
        {"EMBLEM", T::EMBLEM},       {"CLAN_EMBLEM", T::CLAN_EMBLEM},
        {"SEASON_PASS", T::SEASON_PASS}, {"COIN", T::COIN},
        {"RUBY", T::RUBY},           {"TIER", T::TIER},
        {"RANK_SEASON", T::RANK_SEASON}, {"GATCHA", T::GATCHA},
        {"SET", T::SET},             {"UTILITY", T::UTILITY},
        {"BULLET", T::BULLET},       {"NOTICE", T::NOTICE},
        {"UNKNOWN", T::UNKNOWN},
    };
};

template <>
struct EnumMembers<ResourceItem::CardType> {
    using T = ResourceItem::CardType;
    static constexpr Utility::EnumMember<T> list[] = {
        {"PHYSICAL", T::PHYSICAL}, {"DEBUFF", T::DEBUFF}, {"MAGIC", T::MAGIC}, {"UNKNOWN", T::UNKNOWN}};
};
