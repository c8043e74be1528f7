// One definition file (DEFINITION_FILE, such as "Items.xml") through the real
// loader: the input is written where the loader reads the file from, the
// files loaded before it hold no records, and ResourceManager::Reload reads
// them all. A file it cannot load must raise DataLoadError and nothing else;
// every record it keeps must answer its levelled values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "data/ResourceManager.h"
#include "engine/Resources.h"

namespace {

constexpr const char* kFiles[][2] = {
    {"Units.xml", "Units"}, {"Items.xml", "Items"}, {"Maps.xml", "Maps"}, {"Buffs.xml", "Buffs"},
    {"Achievements.xml", "Achievements"}};

void Prepare() {
    fuzz_support::SilenceLog();
    engine::Resources::SetRoot(fuzz_support::Scratch());
    for (const auto& [file, root] : kFiles) {
        fuzz_support::WriteFile(fuzz_support::Scratch() / "EmbeddedResources" / file,
                                std::string("<") + root + "></" + root + ">");
    }
}

template <class Table>
void Ask(const Table& table) {
    for (const int level : {-1, 0, 1, 2, 7, 999, 1000}) {
        table.Get(level, 0);
        table.Get(level, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    fuzz_support::WriteFile(fuzz_support::Scratch() / "EmbeddedResources" / DEFINITION_FILE,
                            fuzz_support::Text(data, size));
    ResourceManager& manager = ResourceManager::Get();
    // Records are never removed by a load; a fresh set per input keeps one
    // input from depending on the ones before it.
    manager.units = {};
    manager.items = {};
    manager.maps = {};
    manager.buffs = {};
    manager.achievements = {};
    manager.resSpawn = nullptr;
    try {
        manager.Reload();
    } catch (const DataLoadError&) {
    }
    for (const ResourceItem& item : manager.items) {
        Ask(item.damage);
        Ask(item.outUpgradePrice);
        Ask(item.param1);
    }
    for (const ResourceBuff& buff : manager.buffs) Ask(buff.statParam1);
    return 0;
}
