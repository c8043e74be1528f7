#pragma once

#include <string>

// The language the player reads, by its English name ("English", "Korean"):
// it picks the language variants of the localised texts and of the record
// texts. The platform layer sets it from the device when it starts; until
// then it is "English". Set on the main thread only, and never while a
// definition load runs: the load's threads read it as they build records.
class InterfaceLanguage {
public:
    static const std::string& Get();
    static void Set(std::string language);
};
