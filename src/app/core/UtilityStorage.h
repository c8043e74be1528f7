#pragma once

#include <filesystem>
#include <string_view>

// What the client keeps on the device: doubles in the preferences store and
// the folder of the downloaded content packs.
namespace Utility {

// Stored as text that reads back to exactly the same value.
void SetDouble(std::string_view key, double value);
// The stored value, or `fallback` when there is none; a stored text that is
// not a number is logged and gives `fallback` too.
double GetDouble(std::string_view key, double fallback = 0);

// The user data folder joined with "PatchResources".
std::filesystem::path GetPatchResourcesPath();

}  // namespace Utility
