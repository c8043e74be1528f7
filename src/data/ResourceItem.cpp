/*
 * Turns an item's definition node into a record, and answers questions about its prices, counts
 * and rank tier. The constructor binds the plain fields first, because the later steps depend on
 * the type, id, name and grade. One visit of the children then indexes the named ones, from which
 * the art and the localised texts are taken, while reward lines, groups and price lists are read
 * from the node itself. Art is kept as references that can be loaded later, with a shared built-in
 * face behind the pictures of cards and heroes. Lookups of items, units and the season go through
 * ResourceManager.
 */
#include "data/ResourceItem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/UtilityFormat.h"
#include "app/core/UtilityNumber.h"
#include "data/CaseInsensitive.h"
#include "data/DataFormatError.h"
#include "data/InterfaceLanguage.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TextMemo.h"
#include "engine/Faces.h"

using namespace SmartXmlNodeExtensions;

namespace {

// Cards and heroes without art of their own show a built-in face, made once
// per item for all of its pictures. With no face maker installed the item
// shows no picture, and its missing file is reported once, not per picture.
class ItemFace {
public:
    explicit ItemFace(engine::FaceSpec spec) : spec_(std::move(spec)) {}

    // The first call decides for good: it either makes the face or reports the missing name, and
    // later calls return the same sprite, or null again, whatever name they pass.
    std::shared_ptr<const engine::Sprite> Get(const std::string& missingName) {
        if (tried_) return sprite_;
        // Set before the attempt, so that a failure counts as tried and is not repeated or
        // reported again.
        tried_ = true;
        if (engine::TexturePtr face = engine::MakeFaceTexture(spec_)) {
            sprite_ = std::make_shared<const engine::Sprite>(std::move(face));
        } else {
            Utility::ReportMissing(missingName);
        }
        return sprite_;
    }

private:
    engine::FaceSpec spec_;
    bool tried_ = false;
    std::shared_ptr<const engine::Sprite> sprite_;
};

// Grey, green, blue, purple, gold, red: the higher grades stand out.
engine::Color FaceColor(std::int32_t grade) {
    static constexpr std::array<engine::Color, 6> colors{{{0.62f, 0.64f, 0.66f, 1},
                                                          {0.30f, 0.66f, 0.36f, 1},
                                                          {0.25f, 0.50f, 0.86f, 1},
                                                          {0.62f, 0.36f, 0.84f, 1},
                                                          {0.90f, 0.68f, 0.18f, 1},
                                                          {0.86f, 0.28f, 0.26f, 1}}};
    // Grades outside the table take the nearest end: -1 gives grey and 9 gives red.
    return colors[static_cast<std::size_t>(std::clamp<std::int32_t>(grade, 0, static_cast<std::int32_t>(colors.size()) - 1))];
}

// The name's first word, which a face has room for at the sizes cards are
// drawn: a word of more than seven characters (of any script) keeps its
// first five and a full stop. No name gives the id.
std::string FaceName(const std::optional<std::string>& name, std::int32_t id) {
    const std::string_view text = name ? std::string_view(*name) : std::string_view();
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::to_string(id);
    // When no space follows, find gives npos and the length becomes huge; substr cuts it to what
    // is left, so the last word needs no case of its own.
    const std::string_view word = text.substr(start, text.find(' ', start) - start);
    constexpr std::size_t kWholeWord = 7;
    constexpr std::size_t kCutWord = 5;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < word.size(); ++at) {
        // In UTF-8 every byte after the first of a character has the form 10xxxxxx, so only the
        // first bytes are noted and starts holds one offset per character.
        if ((static_cast<unsigned char>(word[at]) & 0xC0) != 0x80) starts.push_back(at);
    }
    if (starts.size() <= kWholeWord) return std::string(word);
    // The cut falls where the sixth character begins, so no character is split: "Guardian" has
    // eight, starts[5] is 5, and the result is "Guard."; with eight characters of three bytes
    // each, starts[5] is 15. The index exists, as at least eight starts are known here.
    return std::string(word.substr(0, starts[kCutWord])) + ".";
}

const FieldBinder<ResourceItem>& Fields() {
    using R = ResourceItem;
    // Made once and shared by all items. The short description and the skill names and
    // descriptions bound here are set again by ReadTexts, which has the last word on them.
    static const FieldBinder<R> fields{
        ResourceBase::BaseFields<R>(),
        {
            BindField<R>("param1", &R::param1),
            BindField<R>("param2", &R::param2),
            BindField<R>("param3", &R::param3),
            BindField<R>("type", &R::type),
            BindField<R>("cardType", &R::cardType),
            BindField<R>("grade", &R::grade),
            BindField<R>("prefabOffset", &R::prefabOffset),
            BindField<R>("shotPrefabTime", &R::shotPrefabTime),
            BindField<R>("maxCount", &R::maxCount),
            BindField<R>("visible", &R::visible),
            BindField<R>("realPrice", &R::realPrice),
            BindField<R>("days", &R::days),
            BindField<R>("unitID", &R::unitID),
            BindField<R>("shopTab", &R::shopTab),
            BindField<R>("range", &R::range),
            BindField<R>("speed", &R::speed),
            BindField<R>("time", &R::time),
            BindField<R>("attackTime", &R::attackTime),
            BindField<R>("attack", &R::attack),
            BindField<R>("projectileAngle", &R::projectileAngle),
            BindField<R>("statParam1", &R::statParam1),
            BindField<R>("statParam2", &R::statParam2),
            BindField<R>("statParam3", &R::statParam3),
            BindField<R>("shortDesc", &R::shortDesc),
            BindField<R>("sound", &R::sound),
            BindField<R>("spawnSound", &R::spawnSound),
            BindField<R>("hitSound", &R::hitSound),
            BindField<R>("shopOrder", &R::shopOrder),
            BindField<R>("function", &R::function),
            BindField<R>("androidID", &R::androidID),
            BindField<R>("iosID", &R::iosID),
            BindField<R>("buyable", &R::buyable),
            BindField<R>("usable", &R::usable),
            BindField<R>("initLevel", &R::initLevel),
            BindField<R>("maxLevel", &R::maxLevel),
            BindField<R>("dailyLimit", &R::dailyLimit),
            BindField<R>("minClanLevel", &R::minClanLevel),
            BindField<R>("outUpgradable", &R::outUpgradable),
            BindField<R>("outUpgradeCount", &R::outUpgradeCount),
            BindField<R>("outUpgradePrice", &R::outUpgradePrice),
            BindField<R>("outCriticalPercent", &R::outCriticalPercent),
            BindField<R>("inUpgradeSPPrice", &R::inUpgradeSPPrice),
            BindField<R>("damage", &R::damage),
            BindField<R>("damagePercent", &R::damagePercent),
            BindField<R>("skillText", &R::skillText),
            BindField<R>("price", &R::price),
            BindField<R>("cashPrice", &R::cashPrice),
            BindField<R>("clanPrice", &R::clanPrice),
            BindField<R>("untilAt", &R::untilAt),
            BindField<R>("skill1Name", &R::skill1Name),
            BindField<R>("skill1Desc", &R::skill1Desc),
            BindField<R>("skill1Param", &R::skill1Param),
            BindField<R>("skill2Name", &R::skill2Name),
            BindField<R>("skill2Desc", &R::skill2Desc),
            BindField<R>("skill2Param", &R::skill2Param),
            BindField<R>("heroEXP", &R::heroEXP),
            BindField<R>("rankEXPDesc", &R::rankEXPDesc),
            BindField<R>("playGreatID", &R::playGreatID),
            BindField<R>("spawnCount", &R::spawnCount),
            BindField<R>("spawnDelay", &R::spawnDelay),
        }};
    return fields;
}

// The price of a PriceList or CashPriceList child, with its name as
// written for the report of a bad one.
std::int32_t PriceOf(std::string_view text, std::string_view name) {
    const std::optional<std::int32_t> price = Utility::ParseInt32(text);
    // A bad price ends the construction of the whole item instead of being skipped, and the report
    // quotes the text as it stood.
    if (!price) throw DataFormatError("bad price \"" + std::string(text) + "\" in " + std::string(name));
    return *price;
}

}  // namespace

namespace {

// Gathers the attributes into an array so that the constructor from an element can delegate to the
// one that takes them already found. The entries are views, good only as long as the text they
// look at.
ResourceItem::AddItem::Attributes AttributesOf(const TXMLElement& element) {
    ResourceItem::AddItem::Attributes attributes;
    element.FindAttributes(ResourceItem::AddItem::kAttributes, attributes);
    return attributes;
}

}  // namespace

ResourceItem::AddItem::AddItem(const TXMLElement& element) : AddItem(AttributesOf(element)) {}

// The span must hold at least as many entries as kAttributes, in the same order, since first()
// does not check the length it is given.
ResourceItem::AddItem ResourceItem::AddItem::Of(std::span<const std::optional<std::string_view>> attributes) {
    return AddItem(attributes.first<kAttributes.size()>());
}

// The counts fall back on one another: a line with only a count of 3 gets a minimum and maximum of
// 3, and one with a count of 2 and a maximum of 5 gets 2 to 5. This relies on count, minCount and
// maxCount being declared in that order in the class, as members are initialised in declaration
// order. An absent days, price or cashPrice is -1, which keeps it apart from a written 0.
ResourceItem::AddItem::AddItem(std::span<const std::optional<std::string_view>, kAttributes.size()> attributes)
    : id(AttributeInt(attributes[0], kAttributes[0], 0)),
      count(AttributeInt(attributes[1], kAttributes[1], 1)),
      minCount(AttributeInt(attributes[2], kAttributes[2], count)),
      maxCount(AttributeInt(attributes[3], kAttributes[3], minCount)),
      days(AttributeInt(attributes[4], kAttributes[4], -1)),
      percent(AttributeFloat(attributes[5], kAttributes[5], 100)),
      individualPercent(AttributeFloat(attributes[6], kAttributes[6], 100)),
      param1(AttributeInt(attributes[7], kAttributes[7], 0)),
      required(AttributeBoolean(attributes[8], kAttributes[8], false)),
      price(AttributeInt(attributes[9], kAttributes[9], -1)),
      cashPrice(AttributeInt(attributes[10], kAttributes[10], -1)) {}

// The chance is tested first, so a single item at 50 percent shows "0 ~ 1" where a certain one
// shows nothing. A fixed count of 3 shows "3", and a range of 2 to 5 shows "2 ~ 5".
std::string ResourceItem::AddItem::GetCountText() const {
    if (individualPercent < 100) return "0 ~ " + std::to_string(maxCount);
    if (minCount == maxCount) return count < 2 ? "" : std::to_string(count);
    return std::to_string(minCount) + " ~ " + std::to_string(maxCount);
}

namespace {

// A group's attributes, read in one pass over them.
constexpr std::array<std::string_view, 3> kGroupAttributes{"ID", "Percent", "Param1"};

// The result has the order of kGroupAttributes, and the group's constructor picks its values by
// those positions, so a change of order has to be made in both.
std::array<std::optional<std::string_view>, kGroupAttributes.size()> GroupAttributesOf(const TXMLElement& element) {
    std::array<std::optional<std::string_view>, kGroupAttributes.size()> attributes;
    element.FindAttributes(kGroupAttributes, attributes);
    return attributes;
}

}  // namespace

// The temporary array lives until the delegated constructor has finished, so the span over it
// stays valid throughout.
ResourceItem::AddItemGroup::AddItemGroup(const TXMLElement& element)
    : AddItemGroup(element, GroupAttributesOf(element)) {}

ResourceItem::AddItemGroup::AddItemGroup(const TXMLElement& element,
                                         std::span<const std::optional<std::string_view>, 3> attributes)
    : id(AttributeInt(attributes[0], kGroupAttributes[0], 0)),
      names(GetAllChildLocalizedTexts(element, "Name")),
      percent(AttributeFloat(attributes[1], kGroupAttributes[1], 100)),
      param1(AttributeInt(attributes[2], kGroupAttributes[2], 0)) {
    element.ForEachChildAttributes("AddItem", AddItem::kAttributes, [this](const auto attributes) {
        addItems.push_back(AddItem::Of(attributes));
    });
}

// The first child of each name the item reads beyond its fields, letter
// case ignored, as the lookups by name would find them, and of each
// localised text the first of its form in the interface language: found in
// one visit of the children, each name classified once per thread.
class ResourceItem::NamedChildren {
public:
    enum Name : std::uint8_t {
        // The order is that of kKeys, as the value is used as the index there and in plain_. Names
        // without localised forms must stay before ShortDesc, where the range of localised_
        // starts.
        Sprite, Prefab, NearPrefab, ShotPrefab, SpriteSmall, SpritePortrait, SpriteThumb, SpriteSkill, SpriteAni1,
        SpriteAni2, SpriteProjectile,
        // The localised texts, from here on.
        ShortDesc, Skill1Name, Skill1Desc, Skill2Name, Skill2Desc, RankEXPDesc,
        // Both the number of names and the mark for a child that is none of them.
        kNames
    };

    explicit NamedChildren(const SmartXmlNode& node) : node_(node) {
        const std::string_view language = InterfaceLanguage::Get();
        thread_local TextMemo<Match> memo;
        for (std::size_t at = 0; at < node.ChildCount(); ++at) {
            const std::string_view childName = node.ChildName(at);
            // What is remembered depends on the child's name alone. The language is compared
            // afterwards, outside the memo, so a remembered match stays right if the interface
            // language changes.
            const Match match = memo.Get(1, childName, MatchOf);
            if (match.name == kNames) continue;
            if (!match.variant) {
                Take(plain_[match.name], at);
            } else if (CaseInsensitive::Equal{}(childName.substr(kKeys[match.name].size() + 1), language)) {
                // The extra 1 steps over the underscore: for "Skill1Name_Korean" the key has 10
                // characters and the language starts at 11. Only names from ShortDesc on are ever
                // marked as variants, so the subtraction cannot go below zero.
                Take(localised_[match.name - kFirstLocalised], at);
            }
        }
    }

    // The child's text with the line-break escape expanded; none without one.
    std::optional<std::string> Text(Name name) const {
        // Looks at the plain form only and, unlike LocalisedText, does not pass over a child that
        // is there but empty.
        const std::uint32_t at = plain_[name];
        if (at == kAbsent) return std::nullopt;
        return ExpandLineBreaks(node_.ChildText(at));
    }

    // The text of the form in the interface language when it is there and
    // not empty, else of the plain one when it is there and not empty.
    std::optional<std::string> LocalisedText(Name name) const {
        // Only for names from ShortDesc on; an earlier one would make the index wrap round and
        // read outside localised_.
        for (const std::uint32_t at : {localised_[name - kFirstLocalised], plain_[name]}) {
            if (at == kAbsent) continue;
            const std::string_view text = node_.ChildText(at);
            // The escape never makes an empty text of a full one, nor a full one of an empty.
            if (!text.empty()) return ExpandLineBreaks(text);
        }
        return std::nullopt;
    }

private:
    static constexpr std::array<std::string_view, kNames> kKeys{
        "Sprite",     "Prefab",     "NearPrefab", "ShotPrefab", "SpriteSmall", "SpritePortrait",
        "SpriteThumb", "SpriteSkill", "SpriteAni1", "SpriteAni2", "SpriteProjectile", "ShortDesc",
        "Skill1Name", "Skill1Desc", "Skill2Name", "Skill2Desc", "RankEXPDesc"};
    static constexpr std::size_t kFirstLocalised = ShortDesc;
    // Zero cannot mean absent, because it is the index of the first child.
    static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();

    // What a child name is: one of the names, or a localised text's key, an
    // underscore and a language (whichever); kNames for anything else.
    struct Match {
        std::uint8_t name = kNames;
        bool variant = false;
    };

    // Whole names are compared, so "SpriteSmall" is not taken for "Sprite" although it begins with
    // it. "shortdesc_korean" gives ShortDesc as a variant, while "Sprite_Korean" gives nothing, as
    // only the texts have language forms.
    static Match MatchOf(std::string_view childName) {
        const CaseInsensitive::Equal equal;
        for (std::uint8_t i = 0; i < kNames; ++i) {
            const std::string_view key = kKeys[i];
            if (equal(childName, key)) return {i, false};
            if (i >= kFirstLocalised && childName.size() > key.size() && childName[key.size()] == '_' &&
                equal(childName.substr(0, key.size()), key)) {
                return {i, true};
            }
        }
        return {};
    }

    static void Take(std::uint32_t& slot, std::size_t at) {
        // A filled slot is left alone, which is what makes the first of several equal names win.
        if (slot == kAbsent) slot = static_cast<std::uint32_t>(at);
    }

    // Held by reference, so the node must outlive this object; the item's constructor keeps it as
    // a local for that reason.
    const SmartXmlNode& node_;
    std::array<std::uint32_t, kNames> plain_ = Absent<kNames>();
    std::array<std::uint32_t, kNames - kFirstLocalised> localised_ = Absent<kNames - kFirstLocalised>();

    template <std::size_t count>
    static constexpr std::array<std::uint32_t, count> Absent() {
        std::array<std::uint32_t, count> slots{};
        // The braces above only zero the slots, and zero would point every name at the first
        // child.
        slots.fill(kAbsent);
        return slots;
    }
};

ResourceItem::ResourceItem(const SmartXmlNode& node) {
    // Has to come first: the art needs the type, id, name and grade, and the texts need the type.
    Read(*this, Fields(), node);
    const NamedChildren children(node);
    ReadArt(children);
    ReadTexts(children);
    ReadLists(node);
    if (UsedInMatches()) WarmTables();
}

void ResourceItem::ReadArt(const NamedChildren& children) {
    using enum NamedChildren::Name;
    const std::optional<std::string> spriteName = children.Text(Sprite);
    SpriteRef::StandIn face;
    if (type == Type::CARD || type == Type::AVATAR) {
        // One ItemFace serves all the pictures of this item. The function below shares its
        // ownership, so it lives as long as any copy of that function, and the texture is made
        // only when the function is first called.
        auto shared = std::make_shared<ItemFace>(engine::FaceSpec{
            .shape = type == Type::AVATAR ? engine::FaceSpec::Shape::Hero : engine::FaceSpec::Shape::Card,
            .shortName = FaceName(name, id),
            .gradeColor = FaceColor(grade),
            .grade = grade,
            .pictogram = "Images/Pictograms/" + std::to_string(id)});
        face = [shared](const std::string& missingName) { return shared->Get(missingName); };
    }
    const auto picture = [&](std::optional<std::string> path) { return SpriteRef::WithStandIn(std::move(path), face); };
    const auto image = [&](NamedChildren::Name key) {
        std::optional<std::string> path = children.Text(key);
        // A picture without a child of its own takes the item's main sprite name. If that is
        // absent too the path is none, as the default name made from the id is used for the main
        // sprite alone.
        return picture(path ? std::move(path) : spriteName);
    };
    prefab = TemplateRef(children.Text(Prefab));
    nearPrefab = TemplateRef(children.Text(NearPrefab));
    // Every item without a shot effect of its own shares the default's name;
    // it is never destroyed, so no reference can outlive it at exit.
    static const std::string* const defaultShot = new std::string("Units/VFX/Prefab/fx_damage.prefab");
    std::optional<std::string> shot = children.Text(ShotPrefab);
    shotPrefab = shot ? TemplateRef(std::move(shot)) : TemplateRef::Constant(*defaultShot);
    // Most items keep the default names, which are made from the id only
    // when their art is loaded.
    static const NamePattern* const defaultSprite = new NamePattern("Units/Items/item_", ".png");
    static const NamePattern* const defaultProjectile = new NamePattern("Units/Items/item_", "_projectile.png");
    // Three cases: a named sprite uses its name; a card or hero without one gets the default name
    // written out now, so that the face can stand behind it; anything else keeps just the pattern
    // and its id. Item 205 without a name thus looks for "Units/Items/item_205.png".
    sprite = spriteName || face ? picture(spriteName ? *spriteName : defaultSprite->With(id)) : SpriteRef::Derived(*defaultSprite, id);
    spriteSmall = image(SpriteSmall);
    spritePortrait = image(SpritePortrait);
    spriteThumb = image(SpriteThumb);
    spriteSkill = image(SpriteSkill);
    // The animation sprites have neither a default name nor a face to stand in for them.
    spriteAni1 = SpriteRef(children.Text(SpriteAni1));
    spriteAni2 = SpriteRef(children.Text(SpriteAni2));
    std::optional<std::string> projectile = children.Text(SpriteProjectile);
    // The projectile gets a default name but no face, even for a card or hero.
    spriteProjectile = projectile ? SpriteRef(std::move(projectile)) : SpriteRef::Derived(*defaultProjectile, id);
}

void ResourceItem::ReadTexts(const NamedChildren& children) {
    using enum NamedChildren::Name;
    // Assigned even when no text is found, so the result here replaces what the binder stored.
    shortDesc = children.LocalisedText(ShortDesc);
    skill1Name = children.LocalisedText(Skill1Name);
    skill1Desc = children.LocalisedText(Skill1Desc);
    skill2Name = children.LocalisedText(Skill2Name);
    skill2Desc = children.LocalisedText(Skill2Desc);
    // For items of other types the field stays as the binder left it.
    if (type == Type::TIER) rankEXPDesc = children.LocalisedText(RankEXPDesc);
}

void ResourceItem::ReadLists(const SmartXmlNode& node) {
    // Each kind in its turn, lines, groups, prices, then cash prices, so that
    // a bad entry of an earlier kind is the one reported; one visit of the
    // children reads the lines and tells whether there is anything else.
    const CaseInsensitive::Equal equal;
    bool groups = false;
    bool prices = false;
    for (std::size_t at = 0; at < node.ChildCount(); ++at) {
        const std::string_view name = node.ChildName(at);
        if (equal(name, "AddItem")) {
            // Declared inside the loop so that each line starts empty and cannot inherit a value
            // from the line before.
            AddItem::Attributes attributes;
            node.ChildAttributes(at, AddItem::kAttributes, attributes);
            addItems.emplace_back(attributes);
        }
        groups = groups || equal(name, "AddItemGroup");
        prices = prices || equal(name, "PriceList") || equal(name, "CashPriceList");
    }
    if (groups) node.ForEachChild("AddItemGroup", [this](const TXMLElement& group) { addItemGroups.emplace_back(group); });
    if (!prices) return;
    // One pass for each kind puts all the PriceList entries before the CashPriceList ones, however
    // the file mixes them: a cash price of 5 followed by a price of 100 is stored as 100, then 5.
    for (const bool cash : {false, true}) {
        const std::string_view kind = cash ? "CashPriceList" : "PriceList";
        for (std::size_t at = 0; at < node.ChildCount(); ++at) {
            if (!equal(node.ChildName(at), kind)) continue;
            const std::int32_t price = PriceOf(node.ChildText(at), node.ChildName(at));
            static constexpr std::array<std::string_view, 1> kDays{"Days"};
            std::array<std::optional<std::string_view>, 1> days;
            node.ChildAttributes(at, kDays, days);
            const std::int32_t forDays = AttributeInt(days[0], kDays[0], 0);
            // The currency that the entry does not use is set to -1, and a missing Days attribute
            // has given 0.
            priceList.push_back(cash ? PriceList{-1, price, forDays} : PriceList{price, -1, forDays});
        }
    }
}

// Not in the middle of a match.
void ResourceItem::WarmTables() const {
    // A braced list in a range-for needs pointers of one type, so tables of another type go
    // through a loop of their own.
    for (const auto* table : {&param1, &param2, &param3, &attackTime, &outCriticalPercent, &damage, &damagePercent}) {
        table->Init();
    }
    for (const auto* table : {&outUpgradeCount, &outUpgradePrice, &inUpgradeSPPrice}) table->Init();
}

// Not called by the constructor, so whoever wants the art early has to ask for it. The results are
// dropped, as the calls are made for the loading alone; the other pictures and prefabs wait for
// their first use.
void ResourceItem::WarmArt() const {
    if (!UsedInMatches()) return;
    sprite.Get();
    prefab.Get();
}

const ResourceItem* ResourceItem::Get(std::int32_t id) { return ResourceManager::Get().GetItemByID(id); }

// Looked up at each call and not kept, so it follows unitID and does not depend on the units being
// loaded before the items.
const ResourceUnit* ResourceItem::unit() const { return ResourceManager::Get().GetUnitByID(unitID); }

// Takes the first group whose param1 reaches the level, so the season's groups must stand in
// rising order of param1. With limits 10, 20 and 30, level 15 stops at the second group, and the
// tier is that group's id added to RANK_TIER_0.
const ResourceItem* ResourceItem::GetTierByRankLevel(std::int32_t rankLevel) {
    if (rankLevel == 0) return Get(ItemIDs::RANK_TIER_0);
    if (const ResourceItem* season = ResourceManager::Get().resLastSeason()) {
        for (const AddItemGroup& group : season->addItemGroups) {
            if (group.param1 < rankLevel) continue;
            // Added in 64 bits, as a large group id could overflow 32; a sum that does not fit
            // gives null instead of a wrapped id.
            const std::int64_t tier = std::int64_t{ItemIDs::RANK_TIER_0} + group.id;
            return std::in_range<std::int32_t>(tier) ? Get(static_cast<std::int32_t>(tier)) : nullptr;
        }
    }
    // Reached when there is no last season, or when the level lies above the limit of every group.
    return Get(ItemIDs::RANK_TIER_0 + 1);
}

std::string ResourceItem::priceText() const {
    using LocalizerUtility::L;
    // The first positive price wins, so an item with both game money and cash prices shows only
    // the game money.
    if (price > 0) return L("GameMoney_F", price);
    if (cashPrice > 0) return L("CashMoney_F", cashPrice);
    if (realPrice <= 0) return L("Free");
    // A realPrice of 50 reads as 5,000 in Korean and as $4.99 elsewhere. The product is taken in
    // 64 bits so that a large price cannot overflow.
    if (InterfaceLanguage::Get() == "Korean") return Utility::SFormat("{0}{1:n0}", L("Won"), std::int64_t{realPrice} * 100);
    return Utility::SFormat("${0:n2}", static_cast<float>(realPrice) / 10.0f - 0.01f);
}
