#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"

// Keeps every report in memory, writes it to the debug log and, when given a
// file, appends it there as one JSON object a line: what a development run
// shows of its analytics, and what tests read back. A line is
//   {"kind":"event","name":N,"parameters":[[name,value],...]}
// or of the kinds "screen" (name, class), "purchase" (product, currency,
// price), "item" (the hit's fields) and "user" (id).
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

    RecordingAnalytics() = default;
    // A file that cannot be opened is logged once; the reports still go to memory.
    explicit RecordingAnalytics(std::filesystem::path lines);

    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) override;
    void LogScreen(std::string_view screenName, std::string_view screenClass) override;
    void TrackPurchase(std::string_view productID, std::string_view currencyCode, double price) override;
    void TrackItem(const ItemHit& hit) override;
    void SetUserID(std::string_view userID) override;

    void Clear();

    std::vector<Event> events;
    std::vector<Screen> screens;
    std::vector<Purchase> purchases;
    std::vector<ItemHit> items;
    std::string userID;

private:
    void WriteLine(const std::string& line);

    std::filesystem::path lines_;
    bool linesFailed_ = false;
};
