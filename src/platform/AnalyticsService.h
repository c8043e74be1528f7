#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The analytics and purchase-tracking services the client reports to.
// Nothing secret is ever handed to them: no social id, receipt, push token
// or device id. No
// vendor library is on this machine, so the platform services talk to this
// interface; RecordingAnalytics is the back end every build uses until a
// device build brings its own. Main thread only.
class AnalyticsService {
public:
    struct Parameter {
        std::string name;
        std::variant<std::int64_t, double, std::string> value;
        friend bool operator==(const Parameter&, const Parameter&) = default;
    };

    // One purchased item, for the second tracker's item hits.
    struct ItemHit {
        std::string transactionID;
        std::string name;
        std::string sku;
        std::string category;
        double price = 0;
        std::int64_t quantity = 0;
        std::string currencyCode;
        friend bool operator==(const ItemHit&, const ItemHit&) = default;
    };

    virtual ~AnalyticsService() = default;

    virtual void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) = 0;
    virtual void LogScreen(std::string_view screenName, std::string_view screenClass) = 0;
    // A completed store purchase, for the offerwall service's purchase tracking.
    virtual void TrackPurchase(std::string_view productID, std::string_view currencyCode, double price) = 0;
    virtual void TrackItem(const ItemHit& hit) = 0;
    // The signed-in player's id in decimal: never a social id.
    virtual void SetUserID(std::string_view userID) = 0;
};
