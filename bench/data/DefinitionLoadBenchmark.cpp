/*
 * Measures how long the game's definition files take to load and how much memory they hold,
 * against a bare pugixml parse of the same files. The data set is generated once into a temporary
 * folder, which becomes the resource root, and is shared by every run of the benchmark. Each
 * iteration loads a fresh ResourceManager and then parses the files, adding up the two times
 * separately. Memory is measured afterwards on one extra load, so that counting does not slow the
 * timed ones.
 */
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AllocationCounter.h"
#include "app/core/UtilityResources.h"
#include "data/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

constexpr int kItems = 5000;
// The order must match that of texts in DataSet, which writes text i to file i; the parse loop
// reads this same list.
constexpr const char* kFiles[] = {"Units.xml", "Items.xml", "Maps.xml", "Buffs.xml", "Achievements.xml"};

// Items as the shipped files write them: cards with levelled values and
// tags, heroes, boxes with reward groups and shop goods with prices.
std::string GenerateItems() {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Items>\n";
    for (int id = 1; id <= kItems; ++id) {
        const std::string n = std::to_string(id);
        text += "  <Item ID=\"" + n + "\">\n    <Name>Item " + n + "</Name><Name_Korean>아이템 " + n + "</Name_Korean>\n";
        text += "    <Desc>Deals {1:#.##} damage every {2:#.##} s. Level {0}.</Desc>\n";
        // Splits the ids evenly by remainder: of 5000 items 2500 are cards, 1250 are boxes and
        // 1250 are shop goods. Item 6 is a box (6 % 4 = 2) and item 7 a shop good.
        switch (id % 4) {
            case 0:
            case 1:
                // Only remainders 0 and 1 get here, so the grade is 0 or 1: item 4 has grade 0 and
                // item 5 grade 1.
                text += "    <Type>CARD</Type><CardType>MAGIC</CardType><Grade>" + std::to_string(id % 4) + "</Grade><UnitID>" +
                        std::to_string(id % 100) + "</UnitID><MaxLevel>9</MaxLevel>\n"
                        "    <DamageList Level=\"1\" Increment=\"3\">20,23,26,29,32</DamageList><AttackTime>1.1</AttackTime>\n"
                        "    <StatParam1List Level=\"1\">20,23,26,29,32</StatParam1List><StatParam2>1.1</StatParam2>\n"
                        "    <OutUpgradeCountList Level=\"1\" Type=\"out\">2,4,10,20,50,100,200,400</OutUpgradeCountList>\n"
                        "    <OutUpgradePriceList Level=\"1\" Type=\"out\">5,20,50,150,400,1000,2000,4000</OutUpgradePriceList>\n"
                        "    <InUpgradeSPPriceList Level=\"1\" Increment=\"100\">100,200,400,700</InUpgradeSPPriceList>\n"
                        "    <DamagePercent Level=\"1\">100</DamagePercent><DamagePercent Level=\"1\" Grade=\"1\">110</DamagePercent>\n"
                        "    <Tag>RANDOM_TARGET</Tag><Tag>MERGE_ANYTHING</Tag>\n";
                break;
            case 2:
                text += "    <Type>GATCHA</Type><ShopTab>5</ShopTab><CashPrice>100</CashPrice><Buyable>True</Buyable>\n"
                        "    <AddItem ID=\"-1\" MinCount=\"100\" MaxCount=\"300\"/>\n"
                        "    <AddItemGroup ID=\"1\" Percent=\"70\"><Name>Common</Name><AddItem ID=\"1000\" Count=\"5\"/>"
                        "<AddItem ID=\"1001\" Count=\"5\"/></AddItemGroup>\n"
                        "    <AddItemGroup ID=\"2\" Percent=\"30\"><Name>Rare</Name><AddItem ID=\"1005\" Count=\"2\" "
                        "IndividualPercent=\"50\"/></AddItemGroup>\n";
                break;
            default:
                text += "    <Type>RUBY</Type><ShopTab>3</ShopTab><RealPrice>55</RealPrice><AndroidID>com.game.ruby_" + n +
                        "</AndroidID>\n    <PriceList Days=\"7\">5000</PriceList><CashPriceList>100</CashPriceList>"
                        "<AddItem ID=\"-2\" Count=\"330\"/>\n";
        }
        text += "  </Item>\n";
    }
    return text + "</Items>\n";
}

// Writes count records numbered from 1 under one root element. The body is pasted unchanged into
// each, so records differ only in ID and name, and it must be well-formed XML by itself.
std::string GenerateRecords(const char* root, const char* element, int count, const std::string& body) {
    std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<") + root + ">\n";
    for (int id = 1; id <= count; ++id) {
        text += std::string("  <") + element + " ID=\"" + std::to_string(id) + "\"><Name>Record " + std::to_string(id) +
                "</Name>" + body + "</" + element + ">\n";
    }
    return text + "</" + root + ">\n";
}

// The generated data set in a resource folder of its own.
struct DataSet {
    DataSet() {
        // The process id keeps two runs at the same time from writing into, or deleting, each
        // other's folder.
        root = std::filesystem::temp_directory_path() / ("data-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "EmbeddedResources");
        const std::string path = "<MovePath ID=\"1\"><Point X=\"-300\" Y=\"600\"/><Point X=\"-300\" Y=\"-200\"/>"
                                 "<Point X=\"300\" Y=\"-200\"/></MovePath><MovePath ID=\"2\"><Point X=\"0\" Y=\"0\"/>"
                                 "<Point X=\"0\" Y=\"100\"/></MovePath><DeckPos ID=\"1\" StartX=\"-240\" GapX=\"120\"/>"
                                 "<Mode>2</Mode><FileName>Map</FileName>";
        texts = {GenerateRecords("Units", "Unit", 500, "<Prefab>u.prefab</Prefab><Speed>800</Speed><Scale>1,1,1</Scale><CardID>1000</CardID>"),
                 GenerateItems(),
                 GenerateRecords("Maps", "Map", 50, path),
                 GenerateRecords("Buffs", "Buff", 200, "<Time>8</Time><StatParam1List Increment=\"2\">20,22,24</StatParam1List>"),
                 GenerateRecords("Achievements", "Achievement", 1000,
                                 "<Type>DAILY</Type><CompleteParam1>3</CompleteParam1><AddItem ID=\"-1\" Count=\"200\"/>")};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The stream is a temporary, so it is flushed and closed at the end of the statement,
            // and the file is complete before anything loads it. Binary mode keeps the size on
            // disk equal to the one added to bytes.
            std::ofstream(root / "EmbeddedResources" / kFiles[i], std::ios::binary) << texts[i];
            bytes += texts[i].size();
        }
        // Comes last, once all the files exist, so that a load through the new root finds the
        // complete set.
        engine::Resources::SetRoot(root);
    }
    ~DataSet() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::vector<std::string> texts;
    std::size_t bytes = 0;
};

const DataSet& Data() {
    // Built on the first call and kept until the program exits. The benchmark library may call the
    // function below several times to settle its iteration count, and this spares it from
    // generating the files again. The folder is removed when the static is destroyed.
    static const DataSet data;
    return data;
}

double Seconds(std::chrono::steady_clock::duration span) { return std::chrono::duration<double>(span).count(); }

// The five definition files read into a fresh store, and pugixml's bare
// read and parse of the same files in the same iteration: the time of the load, the
// load time divided by the parse time, and the memory of one more load.
void BM_LoadDefinitionFiles(benchmark::State& state) {
    const DataSet& data = Data();
    // The figures' art is not in the generated set; its warnings would only time the log.
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    double loadSeconds = 0;
    double parseSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            // A new manager for each iteration, so that no load finds records left by the one
            // before.
            ResourceManager manager;
            manager.Reload();
            // The clock is read while the manager is still alive. It is destroyed at the closing
            // brace, before parseStart is taken, so its destructor counts neither as load nor as
            // parse.
            const auto loaded = std::chrono::steady_clock::now();
            loadSeconds += Seconds(loaded - start);
            // Only the load is reported as the benchmark's time; the parse enters the results
            // through the ratio alone.
            state.SetIterationTime(Seconds(loaded - start));
            benchmark::DoNotOptimize(manager.items.size());
        }
        const auto parseStart = std::chrono::steady_clock::now();
        // From the same files as the load, so that both sides pay for the read.
        for (const char* file : kFiles) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file((data.root / "EmbeddedResources" / file).c_str()));
        }
        parseSeconds += Seconds(std::chrono::steady_clock::now() - parseStart);
    }
    // Starts before the manager is constructed, so that its own allocations are included as well.
    StartCounting();
    {
        const long allocationsBefore = AllocationCount();
        ResourceManager manager;
        manager.Reload();
        // The figures are read after this wait and before the manager goes out of scope, so
        // LiveBytes still includes the loaded records.
        manager.WaitForRelease();
        state.counters["allocations"] = static_cast<double>(AllocationCount() - allocationsBefore);
        state.counters["retained_bytes"] = static_cast<double>(LiveBytes());
        state.counters["peak_bytes"] = static_cast<double>(PeakBytes());
        // Memory held for each byte of XML: 2 would mean that the store keeps twice the size of
        // the files.
        state.counters["retained_vs_files"] = static_cast<double>(LiveBytes()) / static_cast<double>(data.bytes);
    }
    // Stops only after the inner scope has destroyed the manager, so its frees are still seen by
    // the counter.
    StopCounting();
    engine::Log::SetSink({});
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes));
    state.counters["file_bytes"] = static_cast<double>(data.bytes);
    // A ratio of sums over all iterations, not a mean of ratios: 0.3 s of loading against 0.1 s of
    // parsing gives 3.
    state.counters["vs_pugixml_parse"] = loadSeconds / parseSeconds;
}
BENCHMARK(BM_LoadDefinitionFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
