/*
 * Checks how ResourceManager loads its five definition files and what remains stored when one of
 * them is bad. Reload goes through units, items, maps, buffs and achievements in that order, and a
 * failure in one of the first four stops it, so what a test finds afterwards shows how far it
 * came. Tests write a good set with WriteAll, replace one file and reload. Records can be read by
 * parsing the text whole or by streaming, and several tests hold both to the same outcome.
 */
#include "data/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempResources.h"
#include "data/ParsedRecords.h"
#include "engine/Log.h"

namespace {

const std::string kUnits = R"(<Units><Unit ID="1"><Name>A</Name></Unit><Unit ID="2"/></Units>)";
// Item -10 is the one that resSpawn points to after a load.
const std::string kItems = R"(<Items><Item ID="-10"><Name>Spawn</Name></Item><Item ID="5"/></Items>)";
const std::string kMaps = R"(<Maps><Map ID="1"/></Maps>)";
const std::string kBuffs = R"(<Buffs><Buff ID="1"/></Buffs>)";
const std::string kAchievements = R"(<Achievements><Achievement ID="-1"/><Achievement ID="3"/></Achievements>)";

class ResourceManagerTest : public ::testing::Test {
protected:
    // Tests call this first and then overwrite the file they are about, so the other four stay
    // good.
    void WriteAll() {
        files.Write("Units.xml", kUnits);
        files.Write("Items.xml", kItems);
        files.Write("Maps.xml", kMaps);
        files.Write("Buffs.xml", kBuffs);
        files.Write("Achievements.xml", kAchievements);
    }
    TempResources files;
    // Made anew for each test and separate from the shared instance. Records outlive a reload, so
    // a common manager would carry them from one test to the next.
    ResourceManager manager;
};

TEST_F(ResourceManagerTest, LoadsTheFiveFilesAndLogsTheirCounts) {
    WriteAll();
    engine::LogCapture log;
    manager.Reload();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loaded 2 units."));
    EXPECT_TRUE(log.Contains("Loaded 2 items."));
    EXPECT_TRUE(log.Contains("Loaded 1 maps."));
    EXPECT_TRUE(log.Contains("Loaded 1 buffs."));
    EXPECT_TRUE(log.Contains("Loaded 2 achievements."));
    ASSERT_TRUE(manager.GetUnitByID(1));
    EXPECT_EQ(manager.GetUnitByID(1)->name, "A");
    // Compared as the same record and not by value: resSpawn must lead to the stored item itself.
    EXPECT_EQ(manager.resSpawn, manager.GetItemByID(-10));
    ASSERT_TRUE(manager.resSpawn);
    EXPECT_EQ(manager.resSpawn->name, "Spawn");
    // The achievement with the negative ID is included in the count of 2 above, but a lookup by ID
    // does not give it out.
    EXPECT_FALSE(manager.GetAchievementByID(-1));
    EXPECT_TRUE(manager.GetAchievementByID(3));
    EXPECT_FALSE(manager.GetItemByID(6));
}

// Enough records for the items to be parsed in pieces and built on several
// threads: the warnings of the records and the report of the bad one, with
// its line across pieces and carriage returns, come out as one thread would
// have written them, and the records before the bad one are stored.
TEST_F(ResourceManagerTest, ManyRecordsBuiltAtOnceAreStoredAndLoggedInDocumentOrder) {
    constexpr int kRecords = 20000;
    constexpr int kBad = 15000;
    std::string items = "<Items>\r\n";
    for (int id = 1; id <= kRecords; ++id) {
        const std::string n = std::to_string(id);
        // Each good record leaves one warning, because its Grade is no number, and that makes the
        // building order visible in the log. The bad one has a price that cannot be read, which is
        // an error.
        items += id == kBad ? "<Item ID=\"" + n + "\"><PriceList>x</PriceList></Item>\r\n"
                            : "<Item ID=\"" + n + "\"><Grade>g" + n + "</Grade><DamageList>" + n + ",2</DamageList></Item>\r\n";
    }
    items += "</Items>";
    // Makes sure that the text is large enough to be cut into pieces; with a smaller one the test
    // would pass without trying them.
    ASSERT_GT(items.size(), 4 * ParsedRecords::kPieceSize);
    WriteAll();
    files.Write("Items.xml", items);
    engine::LogCapture log;
    EXPECT_THROW(manager.Reload(), DataLoadError);
    std::vector<std::string> warnings;
    for (const engine::LogLine& line : log.Lines()) {
        if (line.level == engine::LogLevel::Warning) warnings.push_back(line.text);
    }
    // Records after the bad one may have been built on another thread, but their warnings must not
    // appear: 14999 come before record 15000.
    ASSERT_EQ(warnings.size(), static_cast<std::size_t>(kBad - 1));
    for (int id = 1; id < kBad; ++id) {
        EXPECT_EQ(warnings[static_cast<std::size_t>(id - 1)], "Failed to parse value Grade = g" + std::to_string(id));
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Items.xml: record 15000 (line 15001, ID \"15000\"): bad price"));
    EXPECT_TRUE(log.Contains("Loaded 2 units."));
    EXPECT_EQ(manager.items.size(), static_cast<std::size_t>(kBad - 1));
    ASSERT_TRUE(manager.GetItemByID(kBad - 1));
    // The first entry of the DamageList is the record's own number, which shows that the values
    // ended up with the right ID.
    EXPECT_EQ(manager.GetItemByID(kBad - 1)->damage.Get(1, 0), static_cast<float>(kBad - 1));
    // Nothing after the bad record is stored, even if it was already built.
    EXPECT_FALSE(manager.GetItemByID(kBad + 1));
}

// Both ways a file is read: parsed whole, and by the streaming reader, which
// takes files with text between the records.
const std::vector<std::pair<const char*, std::string>> kReadings = {{"parsed", ""}, {"streamed", "text"}};

TEST_F(ResourceManagerTest, ManyCopiesOfARecordAreBuiltOnceFromTheLastInTheFirstOnesPlace) {
    for (const auto& [reading, between] : kReadings) {
        SCOPED_TRACE(reading);
        std::string items = "<Items>" + between;
        // The copies differ only in their Grade, so the text of a warning tells which copy was
        // built.
        for (int copy = 1; copy <= 3000; ++copy) items += "<Item ID=\"7\"><Grade>g" + std::to_string(copy) + "</Grade></Item>";
        items += "<Item ID=\"8\"/></Items>";
        WriteAll();
        files.Write("Items.xml", items);
        engine::LogCapture log;
        // A new manager for each reading, since records stored by the first would still be there
        // for the second.
        ResourceManager fresh;
        fresh.Reload();
        std::vector<std::string> warnings;
        for (const engine::LogLine& line : log.Lines()) {
            if (line.level == engine::LogLevel::Warning) warnings.push_back(line.text);
        }
        // Only the whole parse is held to building just the last copy, number 3000. For the
        // streamed reading the stored result alone is checked.
        if (std::string(reading) == "parsed") {
            EXPECT_EQ(warnings, (std::vector<std::string>{"Failed to parse value Grade = g3000"}));
        }
        EXPECT_TRUE(log.Contains("Loaded 2 items."));
        std::vector<int> order;
        for (const ResourceItem& item : fresh.items) order.push_back(item.id);
        // Item 7 keeps the place of its first copy, before item 8, although its content comes from
        // the last.
        EXPECT_EQ(order, (std::vector<int>{7, 8}));
    }
}

// Bare records cost many times their text once built: a file of more than
// its size can hold is refused before they are all built, and the records
// stored before stay.
TEST_F(ResourceManagerTest, AFileOfMoreRecordsThanItsSizeAllowsIsRefusedAndTheStoredOnesStay) {
    WriteAll();
    // Stores the two good items first, so that the refusals below have something to preserve.
    manager.Reload();
    for (const auto& [reading, between] : kReadings) {
        SCOPED_TRACE(reading);
        std::string items = "<Items>" + between;
        for (int id = 1; id <= 40000; ++id) items += "<Item ID=\"" + std::to_string(id) + "\"/>";
        items += "</Items>";
        files.Write("Items.xml", items);
        engine::LogCapture log;
        EXPECT_THROW(manager.Reload(), DataLoadError);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "records of distinct ids would take"));
        // Still the two items from the first load: none of the refused file's records were added.
        EXPECT_EQ(manager.items.size(), 2u);
        EXPECT_TRUE(manager.GetItemByID(5));
        EXPECT_FALSE(manager.GetItemByID(40000));
    }
}

TEST_F(ResourceManagerTest, ALaterDuplicateTakesTheFirstOnesPlaceAndIsCountedOnce) {
    WriteAll();
    files.Write("Items.xml", R"(<Items><Item ID="1"><Name>a</Name></Item><Item ID="2"/><Item ID="1"><Name>b</Name></Item></Items>)");
    engine::LogCapture log;
    manager.Reload();
    EXPECT_TRUE(log.Contains("Loaded 2 items."));
    std::vector<std::string> order;
    for (const ResourceItem& item : manager.items) order.push_back(std::to_string(item.id) + item.name.value_or(""));
    // The name shows that the second record with ID 1 won, and its position that it took over the
    // first one's place.
    EXPECT_EQ(order, (std::vector<std::string>{"1b", "2"}));
}

TEST_F(ResourceManagerTest, RecordsAreFoundUnderTheRootWhateverTheirElementName) {
    WriteAll();
    // The Units element may lie deeper than the document element, and its records may have another
    // name than Unit.
    files.Write("Units.xml", R"(<?xml version="1.0"?><Data><Units><Item ID="7"/></Units></Data>)");
    // The case of the root's name matters. A file whose root does not match is no error; it counts
    // as holding no records.
    files.Write("Buffs.xml", R"(<buffs><Buff ID="1"/></buffs>)");
    engine::LogCapture log;
    manager.Reload();
    EXPECT_TRUE(manager.GetUnitByID(7));
    EXPECT_TRUE(log.Contains("Loaded 0 buffs."));
}

// One definition file replaced by a faulty text, with the part of the message that must appear
// both in the exception and in the log.
struct BadFile {
    const char* file;
    const char* text;
    const char* reported;  // what the report must name
};

// Takes the files and the manager from the fixture above and adds the parameter, so the same
// checks run for each faulty text.
class BadDefinitionFiles : public ResourceManagerTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadDefinitionFiles, StopTheReloadWithTheFileAndRecordKeepingWhatCameBefore) {
    WriteAll();
    files.Write(GetParam().file, GetParam().text);
    engine::LogCapture log;
    try {
        manager.Reload();
        // Reached only if Reload returns normally; without it a file that was wrongly accepted
        // would skip the check in the handler.
        FAIL() << "no error";
    } catch (const DataLoadError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().reported), std::string::npos) << error.what();
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GetParam().reported));
    // Units and items are read before the maps and must be complete. The faulty texts start with a
    // good map 1, which has to be stored as well.
    EXPECT_TRUE(manager.GetUnitByID(1));
    EXPECT_TRUE(manager.GetItemByID(5));
    EXPECT_TRUE(manager.GetMapByID(1)) << "the good record before the bad one stays";
    EXPECT_FALSE(manager.GetBuffByID(1)) << "later files are not read";
    EXPECT_FALSE(manager.GetAchievementByID(3));
}

// The first three texts are well-formed and fail on a record's content, so the report names that
// record with its line and ID. The last is broken XML: record 2 had already begun when the wrong
// end tag came, so the report counts 2 records.
INSTANTIATE_TEST_SUITE_P(
    Maps, BadDefinitionFiles,
    ::testing::Values(
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><Map ID="2"><MovePath ID="x"/></Map></Maps>)",
                "Maps.xml: record 2 (line 1, ID \"2\")"},
        BadFile{"Maps.xml", "<Maps><Map ID=\"1\"/>\n<Map Name=\"no id\"/></Maps>", "record 2 (line 2, ID missing)"},
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><Map ID="two"/></Maps>)", "ID \"two\""},
        BadFile{"Maps.xml", "<Maps><Map ID=\"1\"/>\n<Map ID=\"2\"><Width></Maps>", "Maps.xml: after 2 records: malformed XML at line 2"}));

// Gives the number of nested A elements asked for, with nothing inside: Nested(2) is
// <A><A></A></A>.
std::string Nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<A>";
    for (int i = 0; i < levels; ++i) text += "</A>";
    return text;
}

// Texts a lenient parser would take: they are judged, and reported, as the
// strict reader always did, and lines count as it counts them.
const std::string kDeepMaps = "<Maps><Map ID=\"1\"/>\n<Map ID=\"2\">" + Nested(70) + "</Map></Maps>";
INSTANTIATE_TEST_SUITE_P(
    StrictReading, BadDefinitionFiles,
    ::testing::Values(
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/></Maps><Map ID="2"/>)", "after 1 records: malformed XML at line 1"},
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><Map ID="2"><Mode>&nbsp;</Mode></Map></Maps>)", "after 2 records: malformed XML"},
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><Map ID="2" ID="3"/></Maps>)", "after 1 records: malformed XML"},
        BadFile{"Maps.xml", "<Maps><Map ID=\"1\"/><Map ID=\"2\"><Mode>\x01</Mode></Map></Maps>", "malformed XML"},
        BadFile{"Maps.xml", "<Maps><Map ID=\"1\"/><Map ID=\"2\"><Mode>\xC0\xAF</Mode></Map></Maps>", "malformed XML"},
        BadFile{"Maps.xml", kDeepMaps.c_str(), "after 2 records: elements nested deeper than 64 at line 2"},
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><Map ID="2"><Mode>a]]>b</Mode></Map></Maps>)", "after 2 records: malformed XML"},
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><Map ID="2"><!-- a -- b --></Map></Maps>)", "after 2 records: malformed XML"},
        BadFile{"Maps.xml", R"(<Maps><Map ID="1"/><?xml version="1.0"?><Map ID="2"/></Maps>)", "after 1 records: malformed XML"},
        BadFile{"Maps.xml", "<Maps><Map ID=\"1\"/>\r\n<Map Name=\"a\"/></Maps>", "record 2 (line 2, ID missing)"},
        BadFile{"Maps.xml", "<Maps>\r<Map ID=\"1\"/>\r\r\n<Map Name=\"a\"/></Maps>", "record 2 (line 4, ID missing)"}));

TEST_F(ResourceManagerTest, AMissingFileStopsTheReload) {
    WriteAll();
    // Units are read before the missing file and stay stored; maps come after it and are never
    // reached.
    files.Remove("Items.xml");
    EXPECT_THROW(manager.Reload(), DataLoadError);
    EXPECT_TRUE(manager.GetUnitByID(1));
    EXPECT_FALSE(manager.GetMapByID(1));
}

TEST_F(ResourceManagerTest, AFailingAchievementsFileIsOnlyAWarning) {
    WriteAll();
    // Record 4 has a Count that is no number. In one of the other files this would throw; here the
    // reload ends normally, the warning names the record, and achievement 3 before it is kept.
    files.Write("Achievements.xml", R"(<Achievements><Achievement ID="3"/><Achievement ID="4"><AddItem Count="x"/></Achievement></Achievements>)");
    engine::LogCapture log;
    EXPECT_NO_THROW(manager.Reload());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Achievements.xml: record 2"));
    EXPECT_TRUE(manager.GetAchievementByID(3));
    EXPECT_FALSE(manager.GetAchievementByID(4));
}

TEST_F(ResourceManagerTest, ASecondReloadReplacesAndKeepsRecordsNoLongerInTheFiles) {
    WriteAll();
    manager.Reload();
    // Item 5 is gone from the new file but stays in the manager, while -10 is replaced, so the
    // size remains 2.
    files.Write("Items.xml", R"(<Items><Item ID="-10"><Name>Spawn 2</Name></Item></Items>)");
    manager.Reload();
    EXPECT_TRUE(manager.GetItemByID(5));
    EXPECT_EQ(manager.resSpawn->name, "Spawn 2");
    EXPECT_EQ(manager.items.size(), 2u);
}

TEST_F(ResourceManagerTest, AnItemsFileFailingAfterTheSpawnItemLeavesNoStaleSpawnItem) {
    WriteAll();
    manager.Reload();
    // The spawn item is replaced before item 6 fails on its empty price list. resSpawn must follow
    // the replacement even though the reload ends in an exception.
    files.Write("Items.xml", R"(<Items><Item ID="-10"><Name>Spawn 2</Name></Item><Item ID="6"><PriceList/></Item></Items>)");
    EXPECT_THROW(manager.Reload(), DataLoadError);
    EXPECT_EQ(manager.resSpawn, manager.GetItemByID(-10));
    EXPECT_EQ(manager.resSpawn->name, "Spawn 2");
}

TEST_F(ResourceManagerTest, TheCurrentSeasonIsTheRunningVisibleOneOfLowestId) {
    WriteAll();
    // Item 1 has run out, 2 is hidden, 3 has no end date and 4 is of another type. That leaves 7
    // and 5, and 5 wins by its lower ID although 7 is written first.
    files.Write("Items.xml", R"(<Items>
        <Item ID="7"><Type>RANK_SEASON</Type><UntilAt>2099-01-01</UntilAt></Item>
        <Item ID="5"><Type>RANK_SEASON</Type><UntilAt>2099-01-01</UntilAt>
          <AddItemGroup ID="1" Param1="3"/><AddItemGroup ID="2" Param1="6"/></Item>
        <Item ID="1"><Type>RANK_SEASON</Type><UntilAt>2001-01-01</UntilAt></Item>
        <Item ID="2"><Type>RANK_SEASON</Type><Visible>False</Visible><UntilAt>2099-01-01</UntilAt></Item>
        <Item ID="3"><Type>RANK_SEASON</Type></Item>
        <Item ID="4"><Type>SEASON_PASS</Type><UntilAt>2099-01-01</UntilAt></Item>
        </Items>)");
    manager.Reload();
    ASSERT_TRUE(manager.resLastSeason());
    EXPECT_EQ(manager.resLastSeason()->id, 5);
    ASSERT_TRUE(manager.resSeasonPass());
    EXPECT_EQ(manager.resSeasonPass()->id, 4);
}

// Nothing is loaded into this manager, so the three lookups have to cope with an empty item list
// and give nothing.
TEST_F(ResourceManagerTest, WithoutItemsNoSeasonIsCurrent) {
    EXPECT_FALSE(manager.resLastSeason());
    EXPECT_FALSE(manager.resSeasonPass());
    EXPECT_FALSE(manager.resSpawn);
}

}  // namespace
