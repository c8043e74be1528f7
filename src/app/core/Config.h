#pragma once

#include <optional>
#include <string>

// Development overrides, read from the built-in resource "Debug.xml" in
// development runs only (Constants::IsDevelopmentRun); on devices every
// override stays unset. Main thread only.
class Config {
public:
    // The singleton, which reads the overrides again on every call.
    static Config& Init();
    void Initialize();

    // A world endpoint, host and port joined by a colon, in place of the built-in one.
    static inline std::optional<std::string> fixHost;
    // The base of web service paths that begin with "/".
    static inline std::optional<std::string> fixWebHost;
    static inline std::optional<std::string> startMap;
    // A social id in place of the saved one.
    static inline std::optional<std::string> snsID;
    static inline std::optional<std::string> defaultLanguage;
    // Set once Initialize has run, whatever it found.
    static inline bool INITIALIZED = false;

private:
    Config() = default;
};
