#pragma once

#include <string>
#include <vector>

#include "platform/AnalyticsService.h"

// Keeps every report in memory and writes it to the debug log: what a
// development run shows of its analytics, and what tests read back.
class RecordingAnalytics : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<Parameter> parameters;
    };
    struct Screen {
        std::string name;
        std::string screenClass;
    };
    struct Purchase {
        std::string productID;
        std::string currencyCode;
        double price;
    };

    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) override;
    void LogScreen(std::string_view screenName, std::string_view screenClass) override;
    void TrackPurchase(std::string_view productID, std::string_view currencyCode, double price) override;

    void Clear();

    std::vector<Event> events;
    std::vector<Screen> screens;
    std::vector<Purchase> purchases;
};
