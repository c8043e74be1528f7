/*
 * Settles on one folder at the first request and keeps it, under a lock, until SetFolder replaces
 * it, so later changes to the environment have no effect.
 */
#include "engine/UserData.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace engine {

namespace {

constexpr const char* kProgramFolder = "client";

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::filesystem::path>& ChosenFolder() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// A variable set to an empty string counts as unset. With neither set, the folder lands under the
// current directory.
std::filesystem::path StandardFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / kProgramFolder;
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / kProgramFolder;
    }
    return std::filesystem::current_path() / kProgramFolder;
}

}  // namespace

std::filesystem::path UserData::Folder() {
    std::lock_guard lock(FolderMutex());
    if (!ChosenFolder()) ChosenFolder() = StandardFolder();
    return *ChosenFolder();
}

void UserData::SetFolder(std::filesystem::path folder) {
    std::lock_guard lock(FolderMutex());
    ChosenFolder() = std::move(folder);
}

}  // namespace engine
