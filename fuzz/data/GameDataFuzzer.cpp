// "GameData.xml" through GameData::Load: any input loads or is logged and
// leaves the defaults; the lookups answer either way.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "data/GameData.h"
#include "engine/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (fuzz_support::SilenceLog(), engine::Resources::SetRoot(fuzz_support::Scratch()), true);
    (void)prepared;
    fuzz_support::WriteFile(fuzz_support::Scratch() / "EmbeddedResources" / "GameData.xml", fuzz_support::Text(data, size));
    GameData settings;
    const bool loaded = settings.Load();
    fuzz_support::Check(loaded == settings.IsLoaded(), "Load and IsLoaded disagree");
    settings.GetIntArray("RankEXPs");
    settings.GetInt("ChangeFace_Level", -1);
    settings.GetDict("Dict");
    settings.GetAimDelayTime();
    return 0;
}
