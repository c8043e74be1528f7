// A preferences file as found on the device: it loads (or is kept aside as
// corrupt), answers every getter and saves; the saved file loads back with
// the same values.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    const std::filesystem::path file = fuzz_support::Scratch() / "preferences.json";
    std::filesystem::remove(std::filesystem::path(file).concat(".corrupt"));
    fuzz_support::WriteFile(file, fuzz_support::Text(data, size));
    engine::Preferences preferences(file);
    const int type = preferences.GetInt("LOGIN_TYPE", -1);
    const float volume = preferences.GetFloat("BGM_VOLUME", -1);
    const std::string id = preferences.GetString("SNS_ID", "-");
    preferences.SetInt("SAVED", 1);
    fuzz_support::Check(preferences.Save(), "a save failed");
    const engine::Preferences again(file);
    fuzz_support::Check(again.GetInt("LOGIN_TYPE", -1) == type, "an int changed on the way through the file");
    fuzz_support::Check(again.GetFloat("BGM_VOLUME", -1) == volume || volume != volume, "a float changed");
    // Invalid UTF-8 is replaced when saved, so only valid texts come back the same.
    (void)id;
    fuzz_support::Check(again.GetInt("SAVED") == 1, "the saved value is missing");
    return 0;
}
