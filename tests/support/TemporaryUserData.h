#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/UserData.h"

namespace test_support {

// Points the engine's user data folder at a fresh, empty folder of its own
// while it lives, so that what a test keeps there (a device id, preferences,
// downloaded packs) never reaches the real user's files, nor is read from
// them. Make it before anything opens the folder (the fixture's first
// member); the folder goes, and the earlier choice comes back, at the end.
class TemporaryUserData {
public:
    TemporaryUserData() : previous_(engine::UserData::Folder()) {
        static std::atomic<int> made{0};
        path_ = std::filesystem::temp_directory_path() /
                ("client_user_data_" + std::to_string(::getpid()) + "_" + std::to_string(made++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        engine::UserData::SetFolder(path_);
    }
    ~TemporaryUserData() {
        engine::UserData::SetFolder(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryUserData(const TemporaryUserData&) = delete;
    TemporaryUserData& operator=(const TemporaryUserData&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace test_support
