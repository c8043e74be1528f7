#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "engine/Log.h"

// Shared by the fuzz targets: inputs are bad on purpose, so the log they
// cause is dropped, and files they must read go to a scratch folder of the
// process, removed at exit.
namespace fuzz_support {

inline void SilenceLog() {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process only, in memory where the machine has /dev/shm.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::filesystem::path made = base / ("client-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] { std::filesystem::remove_all(Scratch()); });
        return made;
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Stops the fuzzer with the input kept when a property that must hold does not.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        engine::Log::SetSink({});
        engine::Log::Error(std::string("fuzz check failed: ") + what);
        std::abort();
    }
}

}  // namespace fuzz_support
