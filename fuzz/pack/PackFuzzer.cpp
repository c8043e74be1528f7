// The content pack reader over any bytes: opened from a file as the
// patcher does, then every data file of the game asked for. A pack is read
// or refused with an error; no claim in it makes the reader allocate more
// than the entry cap.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "content/ContentPack.h"
#include "engine/Log.h"

namespace {

constexpr const char* kDataFiles[] = {"GameData.xml", "Strings.xml", "BannedKeywords.txt", "Units.xml",
                                      "Items.xml",    "Buffs.xml",   "Achievements.xml",   "Maps.xml"};

int PackFile() {
    static const int file = [] {
        ContentPack::SetMaxEntryBytes(4u * 1024 * 1024);
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        return memfd_create("pack", 0);
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int file = PackFile();
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const auto pack = ContentPack::Open("/proc/self/fd/" + std::to_string(file));
    if (!pack) return 0;
    for (const char* name : kDataFiles) {
        try {
            (void)pack->Load(name, AssetType::TextAsset);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
