/*
 * Builds the file name of a language variant and waits for downloads to finish.
 */
#include "app/UtilityLocalizedResource.h"

namespace Utility {

std::string LocalizedPath(std::string_view path, std::string_view language) {
    const std::size_t nameStart = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
    std::size_t extension = path.rfind('.');
    // A dot in a folder name is no extension: "Texts.v2/Help" in Korean becomes
    // "Texts.v2/Help_Korean".
    if (extension == std::string_view::npos || extension < nameStart) extension = path.size();
    std::string localized(path.substr(0, extension));
    localized += '_';
    localized += language;
    localized += path.substr(extension);
    return localized;
}

engine::Routine PerformLoadResource(WebRequest& download) {
    co_await engine::WaitUntil([&download] { return download.IsDone(); });
}

}  // namespace Utility
