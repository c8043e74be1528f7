#pragma once

#include <string>
#include <string_view>

#include "engine/Color.h"

// Text from players (names, chat lines) shown in labels that read colour
// tags: escaped, it shows as typed and can neither recolour nor break the
// rest of the row.
namespace RichText {

// Every '<' is followed by a zero-width space, so no tag can start there;
// the text looks the same.
std::string Escape(std::string_view text);
// "<color=#RRGGBBAA>" + text + "</color>", the tag the labels read.
std::string Colored(std::string_view text, engine::Color color);

}  // namespace RichText
