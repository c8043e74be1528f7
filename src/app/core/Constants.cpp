/*
 * Holds the process-wide settings behind one mutex: the development switch, the endpoint override
 * and the inflate limit. The endpoint getters go through CurrentEndpoints, which prefers the
 * override and otherwise picks the built-in set by the development switch.
 */
#include "app/core/Constants.h"

#include <cstdlib>
#include <mutex>

namespace {

struct Settings {
    std::optional<bool> developmentRun;
    std::optional<Constants::Endpoints> endpoints;
    // 64 MiB, that is 67108864 bytes, until SetDecompressLimit replaces it.
    std::size_t decompressLimit = 64u * 1024u * 1024u;
};

// Settings are read from any thread (the pack worker, the socket threads).
std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a bare reference, so callers hold SettingsMutex for as long as they use it.
Settings& TheSettings() {
    static Settings settings;
    return settings;
}

bool DevelopmentRunFromEnvironment() {
    const char* value = std::getenv("CLIENT_DEVELOPMENT_RUN");
    if (value == nullptr) return false;
    const std::string_view text(value);
    // The match is exact and case-sensitive: "TRUE" or "yes" leaves the switch off.
    return text == "1" || text == "true";
}

Constants::Endpoints BuiltInEndpoints(bool developmentRun) {
    if (developmentRun) {
        return {"127.0.0.1:24001", "http://127.0.0.1:24080/patch/", "http://127.0.0.1:24080/patch/"};
    }
    return {"world.mergedefence.example:24001", "http://cdn.mergedefence.example/patch/",
            "http://origin.mergedefence.example/patch/"};
}

Constants::Endpoints CurrentEndpoints() {
    // Asked before the lock is taken, because IsDevelopmentRun locks the same non-recursive mutex
    // and would deadlock under it.
    const bool developmentRun = Constants::IsDevelopmentRun();
    std::lock_guard lock(SettingsMutex());
    return TheSettings().endpoints.value_or(BuiltInEndpoints(developmentRun));
}

}  // namespace

bool Constants::IsDevelopmentRun() {
    std::lock_guard lock(SettingsMutex());
    std::optional<bool>& developmentRun = TheSettings().developmentRun;
    // The first answer is kept, so later changes to the environment have no effect;
    // SetDevelopmentRun can still replace it.
    if (!developmentRun) developmentRun = DevelopmentRunFromEnvironment();
    return *developmentRun;
}

void Constants::SetDevelopmentRun(bool developmentRun) {
    std::lock_guard lock(SettingsMutex());
    TheSettings().developmentRun = developmentRun;
}

// Returned by value, so the text stays valid when another thread changes the endpoints.
std::string Constants::SERVER_HOST() { return CurrentEndpoints().serverHost; }

std::string Constants::UPDATE_URL_PREFIX() { return CurrentEndpoints().updateUrlPrefix; }

std::string Constants::UPDATE_ORIGIN_URL_PREFIX() { return CurrentEndpoints().updateOriginUrlPrefix; }

void Constants::SetEndpoints(std::optional<Endpoints> endpoints) {
    std::lock_guard lock(SettingsMutex());
    TheSettings().endpoints = std::move(endpoints);
}

std::size_t Constants::DecompressLimit() {
    std::lock_guard lock(SettingsMutex());
    return TheSettings().decompressLimit;
}

void Constants::SetDecompressLimit(std::size_t bytes) {
    std::lock_guard lock(SettingsMutex());
    TheSettings().decompressLimit = bytes;
}
