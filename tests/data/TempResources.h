#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/Resources.h"

// A resource folder of its own for one test: files written under
// "EmbeddedResources", where the game data falls back to. The previous root
// comes back when it goes.
class TempResources {
public:
    TempResources() : previous_(engine::Resources::Root()) {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("data-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root_ / "EmbeddedResources");
        engine::Resources::SetRoot(root_);
    }
    ~TempResources() {
        engine::Resources::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // Writes "EmbeddedResources/" + name, folders included.
    void Write(std::string_view name, std::string_view content) const {
        const std::filesystem::path path = root_ / "EmbeddedResources" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void Remove(std::string_view name) const { std::filesystem::remove(root_ / "EmbeddedResources" / name); }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

// The built-in resources of the source tree, for the tests that load the
// shipped data set.
class BuiltInResources {
public:
    BuiltInResources() : previous_(engine::Resources::Root()) {
        engine::Resources::SetRoot(std::filesystem::path(CLIENT_SOURCE_DIR) / "resources");
    }
    ~BuiltInResources() { engine::Resources::SetRoot(previous_); }
    BuiltInResources(const BuiltInResources&) = delete;
    BuiltInResources& operator=(const BuiltInResources&) = delete;

private:
    std::filesystem::path previous_;
};
