/*
 * Turns the text of an enumeration value into a 64-bit number, which ParseEnum then fits to the
 * enumeration's own type. One name that lookup does not know makes the whole list none.
 */
#include "app/core/UtilityEnum.h"

#include <cctype>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"

namespace Utility::detail {

std::optional<std::int64_t> ParseEnumText(std::string_view text,
                                          const std::function<std::optional<std::int64_t>(std::string_view)>& lookup) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    // The first character decides for the whole text, so "1,2" goes to ParseInt64 and gives none.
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
        // A trailing comma leaves an empty last name, which lookup still has to accept.
        text.remove_prefix(comma + 1);
    }
}

}  // namespace Utility::detail
