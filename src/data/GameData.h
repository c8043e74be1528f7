#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The general tuning values of "GameData.xml" that belong to no definition:
// named integer arrays ("RankEXPs", "JoinableModes"), named 64-bit integers
// (level requirements such as "ChangeFace_Level"), named text maps and the
// aim delay.
class GameData {
public:
    // The process-wide settings, loaded at the first call. Until a load
    // succeeds every call tries again, and the defaults answer meanwhile.
    static GameData& Get();

    // Reads "GameData.xml"; a failure leaves the defaults and is logged
    // once: the same failure again (every use retries) is not logged anew.
    bool Load();
    // Loads the file unless it is loaded already.
    void EnsureLoaded();
    bool IsLoaded() const { return loaded_; }

    // None when the key is absent.
    const std::vector<std::int32_t>* GetIntArray(std::string_view key) const;
    std::int64_t GetInt(std::string_view key, std::int64_t _default) const;
    const std::map<std::string, std::string>* GetDict(std::string_view key) const;
    float GetAimDelayTime() const { return _aimDelayTime; }

private:
    std::unordered_map<std::string, std::int64_t> _intMap;
    std::unordered_map<std::string, std::vector<std::int32_t>> _intArrayMap;
    std::unordered_map<std::string, std::map<std::string, std::string>> _dictMap;
    float _aimDelayTime = 0.2f;
    bool loaded_ = false;
    std::string lastFailure_;

    bool Fail(std::string failure);
};
