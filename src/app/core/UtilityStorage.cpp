/*
 * Keeps doubles in a preferences store of strings by turning them into text and back, and builds
 * the content pack folder's path.
 */
#include "app/core/UtilityStorage.h"

#include <optional>
#include <string>

#include "app/core/UtilityNumber.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/UserData.h"

namespace Utility {

void SetDouble(std::string_view key, double value) { engine::Preferences::Get().SetString(key, DoubleToString(value)); }

double GetDouble(std::string_view key, double fallback) {
    // The fallback makes the same trip through text: with no stored value and a fallback of 1.5,
    // its text comes back and is parsed to 1.5.
    const std::string text = engine::Preferences::Get().GetString(key, DoubleToString(fallback));
    const std::optional<double> value = StringToDouble(text);
    if (!value) {
        engine::Log::Error("Utility::GetDouble() the preference " + std::string(key) + " is not a number: \"" + text +
                           "\"");
        return fallback;
    }
    return *value;
}

std::filesystem::path GetPatchResourcesPath() { return engine::UserData::Folder() / "PatchResources"; }

}  // namespace Utility
