/*
 * Turns each report into one line of JSON, sends that same text to the debug log and the optional
 * file, and then keeps the values in memory. A failing file ends only the file output; the log and
 * the lists carry on.
 */
#include "platform/RecordingAnalytics.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace {

using Line = nlohmann::ordered_json;

// The JSON value takes the type the variant holds, so a number is written as a number and not as
// text.
Line Value(const AnalyticsService::Parameter& parameter) {
    return std::visit([](const auto& value) { return Line(value); }, parameter.value);
}

}  // namespace

RecordingAnalytics::RecordingAnalytics(std::filesystem::path lines) : lines_(std::move(lines)) {}

void RecordingAnalytics::WriteLine(const std::string& line) {
    // Once a write has failed, no later line is tried, which keeps the warning to one for this
    // object.
    if (lines_.empty() || linesFailed_) return;
    std::ofstream out(lines_, std::ios::app);
    out << line << '\n';
    // A failed open leaves the stream in an error state, so this one check covers opening as well
    // as writing.
    if (!out) {
        linesFailed_ = true;
        engine::Log::Warning("Analytics: cannot write " + lines_.string());
    }
}

void RecordingAnalytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    Line line{{"kind", "event"}, {"name", name}, {"parameters", Line::array()}};
    // A parameter "level" of 5 becomes ["level",5]. The list starts as an empty array, so an event
    // without parameters writes [] and not null.
    for (const Parameter& parameter : parameters) line["parameters"].push_back(Line::array({parameter.name, Value(parameter)}));
    const std::string text = line.dump();
    engine::Log::Debug("Analytics " + text);
    WriteLine(text);
    // The name is a view of the caller's text, so the record takes its own copy.
    events.push_back({std::string(name), parameters});
}

void RecordingAnalytics::LogScreen(std::string_view screenName, std::string_view screenClass) {
    const std::string text = Line{{"kind", "screen"}, {"name", screenName}, {"class", screenClass}}.dump();
    engine::Log::Debug("Analytics " + text);
    WriteLine(text);
    screens.push_back({std::string(screenName), std::string(screenClass)});
}

void RecordingAnalytics::TrackPurchase(std::string_view productID, std::string_view currencyCode, double price) {
    const std::string text =
        Line{{"kind", "purchase"}, {"product", productID}, {"currency", currencyCode}, {"price", price}}.dump();
    engine::Log::Debug("Analytics " + text);
    WriteLine(text);
    purchases.push_back({std::string(productID), std::string(currencyCode), price});
}

void RecordingAnalytics::TrackItem(const ItemHit& hit) {
    const std::string text = Line{{"kind", "item"},         {"transaction", hit.transactionID},
                                  {"name", hit.name},       {"sku", hit.sku},
                                  {"category", hit.category}, {"price", hit.price},
                                  {"quantity", hit.quantity}, {"currency", hit.currencyCode}}
                                 .dump();
    engine::Log::Debug("Analytics " + text);
    WriteLine(text);
    items.push_back(hit);
}

void RecordingAnalytics::SetUserID(std::string_view id) {
    const std::string text = Line{{"kind", "user"}, {"id", id}}.dump();
    engine::Log::Debug("Analytics " + text);
    WriteLine(text);
    userID = std::string(id);
}

// Empties the memory only: lines already in the file stay, and a file that failed is not tried
// again.
void RecordingAnalytics::Clear() {
    events.clear();
    screens.clear();
    purchases.clear();
    items.clear();
    userID.clear();
}
