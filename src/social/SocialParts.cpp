/*
 * Turns item ids, rank levels and player records into sprites and short texts. The sprite lookups
 * end in Loaded, which answers a missing definition or picture with an empty sprite, and Show
 * disables an image that is given one, so callers need no checks of their own.
 */
#include "social/SocialParts.h"

#include <cmath>

#include "app/core/UtilityTime.h"
#include "app/text/UtilityDuration.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"

namespace SocialParts {

namespace {

engine::Sprite Loaded(const SpriteRef* art) {
    const std::shared_ptr<const engine::Sprite> sprite = art != nullptr ? art->Get() : nullptr;
    return sprite ? *sprite : engine::Sprite{};
}

}  // namespace

engine::Sprite ItemSprite(std::int32_t dataID) {
    const ResourceItem* item = ResourceItem::Get(dataID);
    return Loaded(item != nullptr ? &item->sprite : nullptr);
}

engine::Sprite PortraitSprite(std::int32_t dataID) {
    const ResourceItem* item = ResourceItem::Get(dataID);
    return Loaded(item != nullptr ? &item->spritePortrait : nullptr);
}

engine::Sprite EmblemOrFallback(std::int32_t dataID) {
    engine::Sprite sprite = ItemSprite(dataID);
    // If the fallback has no picture either, the result is empty.
    return sprite ? sprite : ItemSprite(kFallbackEmblem);
}

engine::Sprite TierSprite(std::int32_t rankLevel) {
    const ResourceItem* tier = ResourceItem::GetTierByRankLevel(rankLevel);
    return Loaded(tier != nullptr ? &tier->sprite : nullptr);
}

void Show(engine::Image* image, const engine::Sprite& sprite) {
    if (image == nullptr) return;
    image->sprite = sprite;
    image->SetEnabled(static_cast<bool>(sprite));
}

std::string AgoText(std::int64_t since) {
    if (since == 0) return "";
    // The clock is cut to whole seconds first: at 1000.7, a time of 940 is 60 seconds ago.
    const auto seconds = static_cast<std::int64_t>(std::floor(Utility::GetTime())) - since;
    return Utility::ToPrettyFormatAgo(static_cast<int>(seconds));
}

std::string StatusText(const TPlayerPublic* player) {
    if (player == nullptr) return "-";
    if (player->online) return LocalizerUtility::L("Online");
    // Zero is tested here because AgoText would return an empty text for it, where a status shows
    // "-".
    if (player->lastConnectedAt != 0) return AgoText(player->lastConnectedAt);
    return "-";
}

}  // namespace SocialParts
