#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "platform/AnalyticsService.h"

// The one place where the game reaches the device and the outside services
// other than the store. Its scene object, "[PlatformManager]", is made on
// first use and kept across scene loads, so routines started on it (the web
// requests) outlive the scene that started them. Main thread only.
class PlatformManager : public engine::Component {
public:
    // Name-value pairs as the callers have them; values are typed on the way out.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    // The instance, made with its scene object when there is none.
    static PlatformManager& Get();

    // The back end of analytics and purchase tracking; a RecordingAnalytics
    // until one is set. Setting null goes back to a fresh recording one.
    static AnalyticsService& Analytics();
    static void SetAnalytics(std::unique_ptr<AnalyticsService> analytics);

    // One analytics event. A value that reads as a whole 64-bit number goes
    // as an integer, else one that reads as a decimal number as a
    // floating-point value, else as the text itself; no pairs, no parameters.
    void LogEvent(std::string_view eventCategory, const Parameters& values = {});
    // The current screen, of screen class "Scene".
    void LogScreen(std::string_view title);

    // The English name of the device's language ("Korean"), worked out on the
    // first call and kept for the rest of the process; never empty.
    static std::string GetLanguage();
    // The country code of the device's locale; empty when it names none.
    static std::string GetCountry();
    // The device's unique identifier, the same on every run: on this
    // platform a digest of the machine id kept for this application, so that
    // the machine id itself never leaves the device; empty, logged, when the
    // machine has none.
    static std::string GetDeviceID();

protected:
    void OnCreate() override;
};
