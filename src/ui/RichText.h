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

// The characters (UTF-8 code points) a reader sees: tags ("<...>" of the
// labels' colour tags and their closings) take no room.
std::size_t VisibleLength(std::string_view text);
// The text cut after its first `visible` characters, for typing a text out:
// every tag up to the cut stays and each tag still open there is closed, so
// a half-typed coloured word is already in its colour and never shows a
// piece of a tag.
std::string TypedPrefix(std::string_view text, std::size_t visible);

}  // namespace RichText
