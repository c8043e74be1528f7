/*
 * Helpers for tests that need packs: MakePack builds a zip in a temporary file and returns its
 * bytes, ManifestOf describes such bytes by MD5 and size as JSON, and ReadFile reads a file back
 * whole.
 */
#pragma once

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "app/core/UtilityDigest.h"

namespace content_test {

// The bytes of a pack holding the files given, made with libzip itself.
inline std::string MakePack(const std::map<std::string, std::string>& files, std::int32_t method = ZIP_CM_DEFLATE) {
    // The process id keeps test programs that run side by side apart; calls within one process
    // share the name, and ZIP_TRUNCATE drops what an earlier one left.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("content_pack_" + std::to_string(::getpid()) + ".zip");
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) throw std::runtime_error("cannot make a pack");
    for (const auto& [name, content] : files) {
        // libzip does not copy the content, so it must live until zip_close.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), method, 0);
    }
    if (zip_close(zip) != 0) throw std::runtime_error("cannot finish a pack");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(file);
    return bytes;
}

inline std::string ManifestOf(const std::string& pack) {
    return R"({"md5":")" + Utility::MD5(pack) + R"(","size":)" + std::to_string(pack.size()) + "}";
}

// A file that cannot be opened comes back as an empty string, not as an error.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace content_test
