#include "platform/RecordingAnalytics.h"

#include "engine/Log.h"

namespace {

std::string Describe(const AnalyticsService::Parameter& parameter) {
    return parameter.name + "=" +
           std::visit(
               [](const auto& value) -> std::string {
                   if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                       return "\"" + value + "\"";
                   } else {
                       return std::to_string(value);
                   }
               },
               parameter.value);
}

}  // namespace

void RecordingAnalytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    std::string line = "Analytics event " + std::string(name);
    for (const Parameter& parameter : parameters) line += " " + Describe(parameter);
    engine::Log::Debug(line);
    events.push_back({std::string(name), parameters});
}

void RecordingAnalytics::LogScreen(std::string_view screenName, std::string_view screenClass) {
    engine::Log::Debug("Analytics screen " + std::string(screenName) + " (" + std::string(screenClass) + ")");
    screens.push_back({std::string(screenName), std::string(screenClass)});
}

void RecordingAnalytics::TrackPurchase(std::string_view productID, std::string_view currencyCode, double price) {
    engine::Log::Debug("Purchase tracked " + std::string(productID) + " " + std::to_string(price) + " " +
                       std::string(currencyCode));
    purchases.push_back({std::string(productID), std::string(currencyCode), price});
}

void RecordingAnalytics::Clear() {
    events.clear();
    screens.clear();
    purchases.clear();
}
