#include "engine/Fields.h"

namespace engine {

Fields::Fields(const nlohmann::json& values, Resolver resolve, std::string context)
    : input_(&values), resolve_(std::move(resolve)), context_(std::move(context)) {}

Fields::Fields(nlohmann::json& values) : output_(&values) {}

const nlohmann::json* Fields::Value(std::string_view name) const {
    if (!input_->is_object()) return nullptr;
    const auto found = input_->find(std::string(name));
    return found == input_->end() ? nullptr : &*found;
}

void Fields::ReportBadValue(std::string_view name, const std::exception& error) const {
    Log::Error(context_ + ": field '" + std::string(name) + "': " + error.what());
}

void Fields::ReportMissingReference(const std::string& path) const {
    Log::Error(context_ + ": nothing fitting at '" + path + "'");
}

}  // namespace engine
