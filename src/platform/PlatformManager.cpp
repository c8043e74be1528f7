#include "platform/PlatformManager.h"

#include "app/core/UtilityDigest.h"
#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"
#include "data/InterfaceLanguage.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "platform/DeviceLocale.h"
#include "platform/RecordingAnalytics.h"

#include <cmath>
#include <fstream>

namespace {

engine::Handle<PlatformManager> singleton;

std::unique_ptr<AnalyticsService>& InstalledAnalytics() {
    static std::unique_ptr<AnalyticsService> analytics = std::make_unique<RecordingAnalytics>();
    return analytics;
}

AnalyticsService::Parameter Typed(const std::string& name, const std::string& value) {
    if (const std::optional<std::int64_t> integer = Utility::ParseInt64(value)) return {name, *integer};
    if (const std::optional<double> number = Utility::ParseDouble(value); number && std::isfinite(*number)) {
        return {name, *number};
    }
    return {name, value};
}

}  // namespace

PlatformManager& PlatformManager::Get() {
    if (PlatformManager* existing = singleton.Get()) return *existing;
    engine::SceneObject& object = engine::SceneObject::Create("[PlatformManager]");
    PlatformManager& created = object.AddComponent<PlatformManager>();
    singleton = created;
    return created;
}

void PlatformManager::OnCreate() {
    Owner().KeepAcrossLoads();
    InterfaceLanguage::Set(GetLanguage());
}

AnalyticsService& PlatformManager::Analytics() {
    return *InstalledAnalytics();
}

void PlatformManager::SetAnalytics(std::unique_ptr<AnalyticsService> analytics) {
    InstalledAnalytics() = analytics ? std::move(analytics) : std::make_unique<RecordingAnalytics>();
}

void PlatformManager::LogEvent(std::string_view eventCategory, const Parameters& values) {
    std::vector<AnalyticsService::Parameter> parameters;
    parameters.reserve(values.size());
    for (const auto& [name, value] : values) parameters.push_back(Typed(name, value));
    Analytics().LogEvent(eventCategory, parameters);
}

void PlatformManager::LogScreen(std::string_view title) {
    Analytics().LogScreen(title, "Scene");
}

std::string PlatformManager::GetLanguage() {
    static const std::string language = DeviceLocale::LanguageName(DeviceLocale::Current());
    return language;
}

std::string PlatformManager::GetDeviceID() {
    static const std::string deviceID = [] {
        for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream in(file);
            std::string machineID;
            if (std::getline(in, machineID) && !Utility::Trim(machineID).empty()) {
                return Utility::MD5("merge-defence-client:" + std::string(Utility::Trim(machineID)));
            }
        }
        engine::Log::Warning("PlatformManager: the machine has no id");
        return std::string();
    }();
    return deviceID;
}

std::string PlatformManager::GetCountry() {
    return DeviceLocale::CountryCode(DeviceLocale::Current());
}
