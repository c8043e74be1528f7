#include "app/core/UtilityEnum.h"

#include <algorithm>
#include <cctype>

#include "app/core/UtilityNumber.h"

namespace Utility::detail {

namespace {

std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::int64_t> ParseEnumText(std::string_view text,
                                          const std::function<std::optional<std::int64_t>(std::string_view)>& lookup) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' || text.front() == '+') {
        return ParseInt64(text);
    }
    std::int64_t combined = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<std::int64_t> value = lookup(Trim(text.substr(0, comma)));
        if (!value) return std::nullopt;
        combined |= *value;
        if (comma == std::string_view::npos) return combined;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace Utility::detail
