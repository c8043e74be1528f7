#pragma once

#include <cstdint>
#include <string>

#include "engine/widgets/Image.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"

// Steps the friend, chat and profile screens share: pictures of item
// definitions and the "how long ago" and online texts of a player.
namespace SocialParts {

// The emblem players show when theirs has no picture.
inline constexpr std::int32_t kFallbackEmblem = 11000;

// The main picture of the item definition; empty when the definition or its
// picture is missing.
engine::Sprite ItemSprite(std::int32_t dataID);
// The hero's portrait of the item definition; empty when missing.
engine::Sprite PortraitSprite(std::int32_t dataID);
// A player's emblem, else the fallback emblem's picture.
engine::Sprite EmblemOrFallback(std::int32_t dataID);
// The tier picture for the rank level; empty without a tier.
engine::Sprite TierSprite(std::int32_t rankLevel);

// The picture on the image, the image drawn exactly when there is one.
void Show(engine::Image* image, const engine::Sprite& sprite);

// The age of a Unix time in the pretty form, "" for 0.
std::string AgoText(std::int64_t since);
// "Online", else the age of the last connection, else "-".
std::string StatusText(const TPlayerPublic* player);

}  // namespace SocialParts
