#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/core/UtilityResources.h"
#include "engine/Routine.h"
#include "platform/WebRequest.h"
#include "platform/PlatformManager.h"

// Resources that may come in a variant per interface language.
namespace Utility {

// "Texts/Help.txt" in the language "Korean" is "Texts/Help_Korean.txt".
std::string LocalizedPath(std::string_view path, std::string_view language);

// The variant of `path` in the device's interface language, else `path`
// itself; a missing variant is logged as a failed load before the fallback.
template <class T>
std::optional<T> LoadLocalizedResource(std::string_view path) {
    if (path.empty()) return std::nullopt;
    if (std::optional<T> localized = LoadResource<T>(LocalizedPath(path, PlatformManager::GetLanguage()))) {
        return localized;
    }
    return LoadResource<T>(path);
}

// Waits, a frame at a time, until the download has finished; what it
// brought is the caller's to read.
engine::Routine PerformLoadResource(WebRequest& download);

}  // namespace Utility
