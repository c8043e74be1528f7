/*
 * Checks how an item definition is built from its XML record: plain fields, tags, pictures, reward
 * lines and groups, prices, and texts in the interface language. Item reads a record through the
 * streaming reader and ParsedItem through a parsed document, and several tests run both to prove
 * that they agree. Pictures depend on shared state outside the item, namely the temporary resource
 * files and the installed face provider, so tests set these up before they ask for a sprite. Bad
 * plain fields keep their defaults with a warning, while bad rewards or prices make construction
 * throw.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "LanguageGuard.h"
#include "TempResources.h"
#include "XmlTestSupport.h"
#include "data/DataFormatError.h"
#include "data/Localizer.h"
#include "data/ResourceItem.h"
#include "engine/Faces.h"
#include "engine/Log.h"

namespace {

// Wraps the children in one record; the id is a text so that a test can also pass one that is not
// a number.
ResourceItem Item(const std::string& children, const std::string& id = "42") {
    return ResourceItem(*ReadRecord("<Item ID=\"" + id + "\">" + children + "</Item>"));
}

TEST(ItemDefinitionTest, KeepsDeclaredDefaultsAndBindsChildrenByFieldName) {
    engine::LogCapture log;
    const ResourceItem item = Item("<Type>card</Type><CardType>MAGIC</CardType><UnitID>7</UnitID><IosID>i</IosID>"
                                   "<Speed>1,500</Speed><ShotPrefabTime/><OutUpgradePriceList>5,10</OutUpgradePriceList>"
                                   "<ID>9</ID><Tag>boss</Tag><Tag>23</Tag><Tag>nothing</Tag><Tag/><HitSound>h</HitSound>");
    EXPECT_EQ(item.id, 42) << "the attribute wins over a child ID";
    // The text is lower case, so the enum names are matched without regard to case.
    EXPECT_EQ(item.type, ResourceItem::Type::CARD);
    EXPECT_EQ(item.cardType, ResourceItem::CardType::MAGIC);
    EXPECT_EQ(item.unitID, 7);
    EXPECT_EQ(item.iosID, "i");
    // The comma makes the number unreadable, so the default 1000 stays and the warning below is
    // logged.
    EXPECT_EQ(item.speed, 1000);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to parse value Speed = 1,500"));
    EXPECT_EQ(item.shotPrefabTime, 1.0f);
    // The list "5,10" holds levels 1 and 2, so level 2 gives 10.
    EXPECT_EQ(item.outUpgradePrice.Get(2, 0), 10);
    EXPECT_EQ(item.shopOrder, 2147483647);
    EXPECT_EQ(item.sound, "in_dagger_shot");
    EXPECT_EQ(item.hitSound, "h");
    EXPECT_EQ(item.spawnSound, "in_dagger_spawn");
    EXPECT_TRUE(item.visible);
    EXPECT_TRUE(item.ContainsTag(Tag::BOSS));
    EXPECT_TRUE(item.ContainsTag(Tag::UNKNOWN));
    // Four Tag children leave two entries, so not every one of them adds a tag.
    EXPECT_EQ(item.tags.size(), 2u);
    // No Name child leaves the name unset, which is not the same as an empty text.
    EXPECT_FALSE(item.name);
}

TEST(ItemDefinitionTest, NamesItsArtAfterItsIdOrItsSprite) {
    TempResources files;
    // This type gets no generated face, so a missing file shows up as a null sprite.
    const ResourceItem plain = Item("<Type>GATCHA</Type>");
    EXPECT_EQ(plain.sprite.Get(), nullptr);
    files.Write("Units/Items/item_42.png", "png");
    // A new item is needed after the file is written; the default name comes from the id, item_42.
    const ResourceItem named = Item("");
    ASSERT_TRUE(named.sprite);
    EXPECT_EQ(named.sprite.Get()->name, "EmbeddedResources/Units/Items/item_42");
    EXPECT_FALSE(named.spriteThumb) << "no name at all without a Sprite child";
    // Written after the item was built yet found below, so a picture is looked up when it is used
    // and not during construction.
    files.Write("Units/Items/item_42_projectile.png", "p");
    const SpriteRef copied = named.spriteProjectile;
    ASSERT_TRUE(copied) << "a copy names the same art";
    EXPECT_EQ(copied.Get()->name, "EmbeddedResources/Units/Items/item_42_projectile");
    files.Write("Art/a.png", "a");
    const ResourceItem withSprite = Item("<Sprite>Art/a.png</Sprite><SpriteSmall>Art/missing.png</SpriteSmall>");
    ASSERT_TRUE(withSprite.spriteThumb);
    // The thumb has no name of its own here and takes the one from Sprite.
    EXPECT_EQ(withSprite.spriteThumb.Get()->name, "EmbeddedResources/Art/a");
    // A name given for the small picture is final: its missing file does not fall back to Sprite.
    EXPECT_FALSE(withSprite.spriteSmall);
}

// Records what faces were asked for and hands out a small texture for each.
class FakeFaces {
public:
    FakeFaces() {
        // The provider is shared by the whole process and keeps a pointer to this object, which is
        // why the destructor removes it and copying is forbidden.
        engine::SetFaceProvider([this](const engine::FaceSpec& spec) {
            specs.push_back(spec);
            // One pixel in RGBA32 takes four bytes, so the buffer holds four.
            return std::make_shared<engine::Texture>(1, 1, engine::PixelFormat::RGBA32, std::vector<std::uint8_t>(4));
        });
    }
    ~FakeFaces() { engine::SetFaceProvider(nullptr); }
    FakeFaces(const FakeFaces&) = delete;
    FakeFaces& operator=(const FakeFaces&) = delete;

    std::vector<engine::FaceSpec> specs;
};

// Counts log lines that equal the loader's full message for this path, so a longer path that
// contains it is not counted.
std::size_t MissingReports(const engine::LogCapture& log, const std::string& path) {
    const auto lines = log.Lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const engine::LogCapture::Line& line) {
        return line.text == "Utility::LoadResource() Failed to load " + path;
    }));
}

TEST(ItemDefinitionTest, CardsAndHeroesWithoutArtShowOneFaceMadeFromTheirDefinition) {
    TempResources files;
    FakeFaces faces;
    engine::LogCapture log;
    const ResourceItem card = Item("<Name>Dagger</Name><Type>CARD</Type><Grade>2</Grade>", "1000");
    const ResourceItem hero = Item("<Name>단검</Name><Type>AVATAR</Type><Grade>1</Grade><Sprite>Art/h.png</Sprite>");
    // Testing the sprite is what asks for the face, so the card comes first in specs and the hero
    // second.
    ASSERT_TRUE(card.sprite);
    ASSERT_TRUE(hero.sprite);
    // Comparing the pointers proves sharing; the size check below confirms that the portrait made
    // no further request.
    EXPECT_EQ(hero.spritePortrait.Get(), hero.sprite.Get()) << "every picture of the item shares its one face";
    ASSERT_EQ(faces.specs.size(), 2u);
    EXPECT_EQ(faces.specs[0].shape, engine::FaceSpec::Shape::Card);
    EXPECT_EQ(faces.specs[0].shortName, "Dagger");
    // The last part of the pictogram's path is the item's id.
    EXPECT_EQ(faces.specs[0].pictogram, "Images/Pictograms/1000");
    EXPECT_EQ(faces.specs[0].grade, 2);
    EXPECT_EQ(faces.specs[1].shape, engine::FaceSpec::Shape::Hero);
    EXPECT_EQ(faces.specs[1].shortName, "단검");
    EXPECT_NE(faces.specs[0].gradeColor, faces.specs[1].gradeColor) << "grades differ in colour";
    EXPECT_TRUE(card.sprite.Get()->texture);
    EXPECT_EQ(MissingReports(log, "Units/Items/item_1000.png"), 0u) << "a face stands in without a word";

    files.Write("Art/own.png", "png");
    const ResourceItem drawn = Item("<Type>CARD</Type><Sprite>Art/own.png</Sprite>");
    EXPECT_EQ(drawn.sprite.Get()->name, "EmbeddedResources/Art/own") << "art of its own wins over a face";
    const ResourceItem box = Item("<Type>GATCHA</Type><Sprite>Art/box.png</Sprite>");
    EXPECT_FALSE(box.sprite) << "other kinds get no face";
    // Still two: neither the drawn card nor the box asked the provider for anything.
    EXPECT_EQ(faces.specs.size(), 2u);
}

TEST(ItemDefinitionTest, AFaceShowsTheNamesFirstWordCutWhereItWouldNotFit) {
    TempResources files;
    FakeFaces faces;
    // Six characters stay whole, as in Archer and Lucy's, while the eight of Guardian become five
    // and a dot. Leading blanks are skipped. The Korean name is cut after five characters, which
    // take 15 bytes in UTF-8, so the cut must count characters and not bytes. A blank or missing
    // name shows the id, 7.
    const struct {
        const char* name;
        const char* shortName;
    } cases[] = {
        {"<Name>Archer</Name>", "Archer"},
        {"<Name>Lucy's Strike</Name>", "Lucy's"},
        {"<Name>  Guardian of old</Name>", "Guard."},
        {"<Name>Necromancer</Name>", "Necro."},
        {"<Name>네크로맨서의군주</Name>", "네크로맨서."},
        {"<Name> </Name>", "7"},
        {"", "7"},
    };
    for (const auto& c : cases) {
        const ResourceItem card = Item(std::string(c.name) + "<Type>CARD</Type>", "7");
        ASSERT_TRUE(card.sprite) << c.name;
        // The sprite test above has just requested this card's face, so it is the last one
        // recorded.
        EXPECT_EQ(faces.specs.back().shortName, c.shortName) << c.name;
    }
}

TEST(ItemDefinitionTest, WithoutAFaceMakerAMissingPictureIsReportedOncePerItem) {
    TempResources files;
    engine::LogCapture log;
    const ResourceItem hero = Item("<Type>AVATAR</Type><Sprite>Art/h.png</Sprite>");
    // The hero names one missing file for its main picture, and the other three fall back to it.
    // Four lookups therefore fail, but the log must show the path once.
    for (const SpriteRef* ref : {&hero.sprite, &hero.spriteSmall, &hero.spritePortrait, &hero.spriteThumb}) {
        EXPECT_FALSE(*ref);
    }
    EXPECT_EQ(MissingReports(log, "Art/h.png"), 1u);
}

struct CountCase {
    const char* attributes;
    // Expected values in the order in which they default: the minimum falls back to the count, the
    // maximum to the minimum.
    int count, minCount, maxCount;
    const char* text;
};

class AddItemCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(AddItemCounts, ReadInOrderAndLabelled) {
    // The attributes are pasted into a single reward line, so a row can leave out any count to
    // test its default.
    const ResourceItem item = Item(std::string("<AddItem ID=\"-1\" ") + GetParam().attributes + "/>");
    ASSERT_EQ(item.addItems.size(), 1u);
    const ResourceItem::AddItem& line = item.addItems[0];
    EXPECT_EQ(line.count, GetParam().count);
    EXPECT_EQ(line.minCount, GetParam().minCount);
    EXPECT_EQ(line.maxCount, GetParam().maxCount);
    EXPECT_EQ(line.GetCountText(), GetParam().text);
}

// With Count 3 and MinCount 2 the maximum follows the minimum to 2, yet the label is the count, 3.
// A single piece gets no label. In the last row a 50 percent chance may give nothing, so the label
// starts at 0 although the stored minimum remains 1.
INSTANTIATE_TEST_SUITE_P(Lines, AddItemCounts,
                         ::testing::Values(CountCase{R"(Count="3")", 3, 3, 3, "3"}, CountCase{R"(Count="1")", 1, 1, 1, ""},
                                           CountCase{R"(Count="3" MinCount="2")", 3, 2, 2, "3"},
                                           CountCase{R"(MinCount="1" MaxCount="5")", 1, 1, 5, "1 ~ 5"},
                                           CountCase{R"(MaxCount="4" IndividualPercent="50")", 1, 1, 4, "0 ~ 4"}));

TEST(ItemDefinitionTest, BadRewardOrPriceEntriesFailTheItem) {
    // Unlike a bad Speed, which only warns, an unreadable reward count throws and no item is made.
    EXPECT_THROW(Item(R"(<AddItem Count="many"/>)"), DataFormatError);
    EXPECT_THROW(Item(R"(<AddItemGroup><AddItem Required="yes"/></AddItemGroup>)"), DataFormatError);
    // An empty price counts as unreadable and not as zero or free.
    EXPECT_THROW(Item("<PriceList></PriceList>"), DataFormatError);
    EXPECT_THROW(Item("<CashPriceList>1.5</CashPriceList>"), DataFormatError);
    // The record's own id must be a number too.
    EXPECT_THROW(Item("", "x"), DataFormatError);
}

// The item of one record read through the parsed document, as the loader
// reads whole files, instead of the streaming reader.
ResourceItem ParsedItem(const std::string& children) {
    pugi::xml_document document;
    const std::string text = "<Item ID=\"42\">" + children + "</Item>";
    // A non-fatal check, because the fatal form returns without a value and cannot be used in a
    // function that returns an item.
    EXPECT_TRUE(document.load_string(text.c_str()));
    // The node points into the document, which is destroyed on return, so the item has to be built
    // here.
    return ResourceItem(SmartXmlNode(document.document_element().internal_object(), 1));
}

// Reward lines, groups, prices and tags are read in one visit of the
// children and one pass over each line's attributes: both ways of reading
// a record give the same lines, with letter case ignored, the first of two
// spellings of an attribute winning and every default in place.
TEST(ItemDefinitionTest, ListsReadAlikeFromTheStreamAndTheDocument) {
    const std::string children =
        R"(<Tag>BOSS</Tag><addItem id="7" COUNT="3" count="9" Days="2" percent="12.5" IndividualPercent="40" )"
        R"(PARAM1="5" required="true" Price="10" cashprice="20"/><PriceList Days="3">500</PriceList>)"
        R"(<AddItem MinCount="4"><Note/></AddItem><AddItemGroup id="2" PERCENT="30" Param1="1"><name>n</name>)"
        R"(<AddItem ID="9"/><additem Count="2" MaxCount="6"/></AddItemGroup><cashPRICElist days="1">70</cashPRICElist>)"
        R"(<AddItem/><tag>MERGE_ANYTHING</tag>)";
    for (const ResourceItem& item : {Item(children), ParsedItem(children)}) {
        // Three, because the two lines inside the group belong to the group and are not added to
        // the item's own list.
        ASSERT_EQ(item.addItems.size(), 3u);
        const ResourceItem::AddItem& full = item.addItems[0];
        // COUNT="3" comes before count="9", so 3 wins, and both minimum and maximum take it over.
        EXPECT_EQ(std::tuple(full.id, full.count, full.minCount, full.maxCount, full.days, full.percent,
                             full.individualPercent, full.param1, full.required, full.price, full.cashPrice),
                  std::tuple(7, 3, 3, 3, 2, 12.5f, 40.0f, 5, true, 10, 20));
        const ResourceItem::AddItem& nested = item.addItems[1];
        // Only MinCount is given: the count defaults to 1, while the maximum follows the minimum
        // to 4. The Note child is ignored.
        EXPECT_EQ(std::tuple(nested.id, nested.count, nested.minCount, nested.maxCount), std::tuple(0, 1, 4, 4));
        const ResourceItem::AddItem& empty = item.addItems[2];
        // A line without attributes shows the defaults: one piece, 100 percent for both chances,
        // and -1 for days and prices that were not given.
        EXPECT_EQ(std::tuple(empty.id, empty.count, empty.minCount, empty.maxCount, empty.days, empty.percent,
                             empty.individualPercent, empty.param1, empty.required, empty.price, empty.cashPrice),
                  std::tuple(0, 1, 1, 1, -1, 100.0f, 100.0f, 0, false, -1, -1));
        ASSERT_EQ(item.addItemGroups.size(), 1u);
        const ResourceItem::AddItemGroup& group = item.addItemGroups[0];
        EXPECT_EQ(std::tuple(group.id, group.percent, group.param1), std::tuple(2, 30.0f, 1));
        EXPECT_EQ(group.names.at(""), "n");
        ASSERT_EQ(group.addItems.size(), 2u);
        EXPECT_EQ(group.addItems[0].id, 9);
        EXPECT_EQ(std::tuple(group.addItems[1].count, group.addItems[1].maxCount), std::tuple(2, 6));
        // Both kinds of price share one list, and the kind that an entry does not set stays at -1.
        ASSERT_EQ(item.priceList.size(), 2u);
        EXPECT_EQ(std::tuple(item.priceList[0].price, item.priceList[0].cashPrice, item.priceList[0].days),
                  std::tuple(500, -1, 3));
        EXPECT_EQ(std::tuple(item.priceList[1].price, item.priceList[1].cashPrice, item.priceList[1].days),
                  std::tuple(-1, 70, 1));
        EXPECT_TRUE(item.ContainsTag(Tag::BOSS));
        EXPECT_TRUE(item.ContainsTag(Tag::MERGE_ANYTHING));
    }
}

// The first bad entry of the first kind read fails the item, whichever way
// it is read: lines before groups before prices before cash prices.
TEST(ItemDefinitionTest, TheFirstKindReadReportsItsBadEntry) {
    // Turns the exception into its message, so the checks compare texts; a record that
    // unexpectedly loads gives "no error" and fails the comparison.
    const auto failure = [](const auto& read, const std::string& children) {
        try {
            read(children);
        } catch (const DataFormatError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // The bad entries stand in the reverse of the reading order, so reporting the first one in the
    // document would give the cash price and fail. The reward line has two bad attributes, and
    // Count is the one reported.
    const std::string children = R"(<CashPriceList>c</CashPriceList><PriceList>p</PriceList>)"
                                 R"(<AddItemGroup Percent="g"/><AddItem ID="1" Count="x" Days="y"/>)";
    // The two lambdas have different types; wrapping them in std::function gives the list one
    // element type.
    for (const auto& read : {std::function<void(const std::string&)>([](const std::string& c) { Item(c); }),
                             std::function<void(const std::string&)>([](const std::string& c) { ParsedItem(c); })}) {
        EXPECT_EQ(failure(read, children), "bad 32-bit integer \"x\" in Count");
        EXPECT_EQ(failure(read, R"(<CashPriceList>c</CashPriceList><PriceList>p</PriceList><AddItemGroup Percent="g"/>)"),
                  "bad number \"g\" in Percent");
        // The message repeats the element's name as the record spells it, here with a small p.
        EXPECT_EQ(failure(read, R"(<CashPriceList>c</CashPriceList><priceList>p</priceList>)"),
                  "bad price \"p\" in priceList");
        EXPECT_EQ(failure(read, R"(<CashPriceList Days="1">c</CashPriceList>)"), "bad price \"c\" in CashPriceList");
    }
}

TEST(ItemDefinitionTest, PriceEntriesComeBeforeCashPriceEntries) {
    const ResourceItem item = Item(R"(<CashPriceList Days="7">100</CashPriceList><PriceList>5000</PriceList>)");
    ASSERT_EQ(item.priceList.size(), 2u);
    // The plain price comes first although the record lists the cash price before it.
    EXPECT_EQ(item.priceList[0].price, 5000);
    EXPECT_EQ(item.priceList[0].cashPrice, -1);
    // A price entry without Days gets 0, whereas a reward line without it gets -1.
    EXPECT_EQ(item.priceList[0].days, 0);
    EXPECT_EQ(item.priceList[1].cashPrice, 100);
    EXPECT_EQ(item.priceList[1].days, 7);
}

TEST(ItemDefinitionTest, GroupsKeepTheirNamesPerLanguage) {
    const ResourceItem item = Item(R"(<AddItemGroup ID="2" Percent="25" Param1="6"><Name>Rare</Name><Name_Korean>희귀</Name_Korean>)"
                                   R"(<AddItem ID="1005" Count="2"/></AddItemGroup><AddItemGroup/>)");
    ASSERT_EQ(item.addItemGroups.size(), 2u);
    const ResourceItem::AddItemGroup& group = item.addItemGroups[0];
    EXPECT_EQ(group.id, 2);
    EXPECT_EQ(group.percent, 25.0f);
    EXPECT_EQ(group.param1, 6);
    // The key is the part after "Name_", and the plain name is stored under the empty key.
    EXPECT_EQ(group.names, (std::map<std::string, std::string>{{"", "Rare"}, {"Korean", "희귀"}}));
    EXPECT_EQ(group.addItems.at(0).id, 1005);
    // A group without any Name still has an entry under the empty key, so looking up the plain
    // name succeeds.
    EXPECT_EQ(item.addItemGroups[1].names, (std::map<std::string, std::string>{{"", ""}}));
}

TEST(ItemDefinitionTest, TextsFollowTheInterfaceLanguage) {
    const std::string children =
        "<Name>Lucy</Name><Name_Korean>루시</Name_Korean><Desc>d</Desc><Desc_Korean></Desc_Korean>"
        "<Type>TIER</Type><RankEXPDesc>plain</RankEXPDesc><RankEXPDesc_Korean>한국어</RankEXPDesc_Korean>";
    {
        // The guard lives in this block, so the item built after it reads the plain texts again.
        const LanguageGuard korean("Korean");
        const ResourceItem item = Item(children);
        EXPECT_EQ(item.name, "루시");
        EXPECT_EQ(item.desc, "d") << "an empty language text falls back to the plain one";
        EXPECT_EQ(item.rankEXPDesc, "한국어");
    }
    const ResourceItem item = Item(children);
    EXPECT_EQ(item.name, "Lucy");
    EXPECT_EQ(item.rankEXPDesc, "plain");
    const LanguageGuard korean("Korean");
    // No Type is given here, so the Korean form is passed over even though Korean is active.
    const ResourceItem notTier = Item("<RankEXPDesc>plain</RankEXPDesc><RankEXPDesc_Korean>한국어</RankEXPDesc_Korean>");
    EXPECT_EQ(notTier.rankEXPDesc, "plain") << "only tiers read the localised form";
}

// The texts an item reads by name are found in one visit of its children:
// letter case ignored, the first child of a name answering (an empty first
// language form falls back to the plain text, not to a later form), on
// both ways of reading a record.
TEST(ItemDefinitionTest, NamedTextsTakeTheFirstChildOfTheirNameInAnyCase) {
    const std::string children =
        "<shortdesc>a</shortdesc><ShortDesc>b</ShortDesc><SHORTDESC_korean></SHORTDESC_korean>"
        "<ShortDesc_Korean>k</ShortDesc_Korean><Skill1Name_KOREAN>s</Skill1Name_KOREAN><Skill1Name>p</Skill1Name>"
        "<Skill2Desc_Korean>x\\ny</Skill2Desc_Korean><Skill2Name_Korea>no</Skill2Name_Korea>";
    {
        const LanguageGuard korean("Korean");
        for (const ResourceItem& item : {Item(children), ParsedItem(children)}) {
            // The first Korean form is empty, so the plain text is used; the later Korean "k" is
            // not tried, and of the two plain forms the first, "a", wins.
            EXPECT_EQ(item.shortDesc, "a");
            EXPECT_EQ(item.skill1Name, "s");
            // The record holds a backslash followed by n, two characters, which the item turns
            // into a real line break.
            EXPECT_EQ(item.skill2Desc, "x\ny");
            // "Skill2Name_Korea" is not the language's full name, so it matches neither the Korean
            // nor the plain form.
            EXPECT_FALSE(item.skill2Name);
            EXPECT_FALSE(item.skill1Desc);
        }
    }
    for (const ResourceItem& item : {Item(children), ParsedItem(children)}) {
        EXPECT_EQ(item.shortDesc, "a");
        EXPECT_EQ(item.skill1Name, "p");
        // Only a Korean form exists, and outside Korean it is not used as a substitute.
        EXPECT_FALSE(item.skill2Desc);
    }
}

// One row holds the item's children, the interface language and the label expected for them.
struct PriceCase {
    const char* children;
    const char* language;
    const char* label;
};

class PriceLabels : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceLabels, ShowTheFirstPriceThatApplies) {
    TempResources files;
    files.Write("Strings.xml", R"(<Strings><String Key="GameMoney_F">{0:n0} Coins</String><String Key="CashMoney_F">{0} Rubies</String>)"
                               R"(<String Key="Free">Free</String><String Key="Won">₩</String></Strings>)");
    // The labels come from these strings, so the file must be written before the localizer is
    // initialised.
    Localizer::Get().Initialize(true);
    const LanguageGuard language(GetParam().language);
    EXPECT_EQ(Item(GetParam().children).priceText(), GetParam().label);
}

// The order is price, cash price, real price: the first row has all three and shows 1500 with the
// thousands separator that {0:n0} asks for. A real price of 0 and no price at all both read Free.
// In English 12 becomes $1.19, one cent under a tenth of the number; in Korean 125 becomes 12,500,
// a hundred times the number.
INSTANTIATE_TEST_SUITE_P(
    Items, PriceLabels,
    ::testing::Values(PriceCase{"<Price>1500</Price><CashPrice>3</CashPrice><RealPrice>9</RealPrice>", "English", "1,500 Coins"},
                      PriceCase{"<CashPrice>3</CashPrice><RealPrice>9</RealPrice>", "English", "3 Rubies"},
                      PriceCase{"<RealPrice>0</RealPrice>", "English", "Free"},
                      PriceCase{"", "English", "Free"},
                      PriceCase{"<RealPrice>12</RealPrice>", "English", "$1.19"},
                      PriceCase{"<RealPrice>125</RealPrice>", "Korean", "₩12,500"}));

}  // namespace
