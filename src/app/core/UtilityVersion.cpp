/*
 * Folds a dotted version into one integer, reading its parts from the last to the first with
 * 64-bit overflow checks, and names the operating system.
 */
#include "app/core/UtilityVersion.h"

#include <string>

#include "app/core/UtilityNumber.h"
#include "engine/Log.h"

namespace Utility {

namespace {

std::optional<std::int64_t> Fail(std::string_view version, std::string_view reason) {
    engine::Log::Error("Utility::GetVersionInt() " + std::string(reason) + ": \"" + std::string(version) + "\"");
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> GetVersionInt(std::string_view version) {
    std::int64_t total = 0;
    std::int64_t weight = 1;
    // Past 64 bits the weight only matters to a part that is not zero.
    bool weightOverflowed = false;
    std::string_view rest = version;
    // Each round takes the part after the last dot and cuts it off; the round that finds no dot
    // handles the first part and returns. "1.1500" adds 1500, then 1 * 1000, giving 2500.
    while (true) {
        const std::size_t dot = rest.rfind('.');
        const std::string_view part = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
        const std::optional<std::int64_t> number = ParseInt64(part);
        if (!number) return Fail(version, "not a version");
        std::int64_t weighted = 0;
        // The zero test comes first, so leading zero parts stay valid however many there are: in
        // "0.0.0.0.0.0.0.1" the weight overflows before the first part, yet the result is 1.
        if (*number != 0 && (weightOverflowed || __builtin_mul_overflow(*number, weight, &weighted) ||
                             __builtin_add_overflow(total, weighted, &total))) {
            return Fail(version, "too large");
        }
        if (dot == std::string_view::npos) return total;
        // Once set, the flag stays set and stops further multiplying, as the weight no longer
        // holds a true value.
        weightOverflowed = weightOverflowed || __builtin_mul_overflow(weight, 1000, &weight);
        rest = rest.substr(0, dot);
    }
}

std::string_view GetOS() { return "android"; }

}  // namespace Utility
