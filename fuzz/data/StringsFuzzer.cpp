// "Strings.xml" through Localizer::Initialize, then the lookups the screens
// make: a text, a list and a colour list.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "data/Localizer.h"
#include "engine/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (fuzz_support::SilenceLog(), engine::Resources::SetRoot(fuzz_support::Scratch()), true);
    (void)prepared;
    fuzz_support::WriteFile(fuzz_support::Scratch() / "EmbeddedResources" / "Strings.xml", fuzz_support::Text(data, size));
    Localizer& localizer = Localizer::Get();
    localizer.Initialize(true);
    localizer.GetRaw("Title");
    localizer.GetList("Tip");
    localizer.GetColorList("NickColor");
    return 0;
}
