#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// The preferences store: int, float and string values by key, kept in a
// JSON file that only the user can read (mode 0600). Changes stay in memory
// until Save, which replaces the file atomically (a temporary file, then a
// rename), so a crash never leaves half a file. A value read as another type
// than it was stored as gives the fallback. A file that cannot be read or is
// not a JSON object (or nests deeper than kMaxDepth) is logged and read as
// empty; a corrupt one is first moved aside (".corrupt") so that nothing it
// held is lost. Safe from any thread.
class Preferences {
public:
    static constexpr std::size_t kMaxDepth = 8;

    // The program's store, "preferences.json" in the user data folder, until
    // it is opened elsewhere. Tests open it on a file of their own.
    static Preferences& Get();

    explicit Preferences(std::filesystem::path file);
    ~Preferences();

    // Drops unsaved changes and reads another file.
    void Open(std::filesystem::path file);
    std::filesystem::path Path() const;

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every value; false, logged, when the file cannot be written
    // (the values stay in memory and the old file stays as it was).
    bool Save();

private:
    void Read();
    const nlohmann::json* Find(std::string_view key) const;

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    // Held apart so that the header needs no JSON parser.
    std::unique_ptr<nlohmann::json> values_;
};

}  // namespace engine
