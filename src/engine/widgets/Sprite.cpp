/*
 * Resolves the part of a texture a sprite shows and converts sprites to and from JSON. Writing
 * picks the shortest of three forms, null, a bare name or a full object, and reading accepts each
 * of them, with defaults for keys left out. A run-time texture is not written.
 */
#include "engine/widgets/Sprite.h"

#include <nlohmann/json.hpp>

#include "engine/FieldValue.h"
namespace engine {

Rect Sprite::RectIn(int textureWidth, int textureHeight) const {
    // Both sides must be positive; a rect with just one of them counts as empty.
    if (rect.size.x > 0 && rect.size.y > 0) return rect;
    return {{}, {static_cast<float>(textureWidth), static_cast<float>(textureHeight)}};
}

namespace {

bool HasOnlyTheName(const Sprite& sprite) {
    // Comparing with a freshly made sprite keeps this test in step with the defaults in the
    // struct.
    const Sprite plain(sprite.name);
    return sprite.rect == plain.rect && sprite.pivot == plain.pivot && sprite.pixelsPerUnit == plain.pixelsPerUnit &&
           sprite.border == plain.border;
}

}  // namespace

void to_json(nlohmann::json& json, const Sprite& sprite) {
    // A sprite made from a texture has no name, so it is written as null too.
    if (sprite.name.empty()) {
        json = nullptr;
        return;
    }
    if (HasOnlyTheName(sprite)) {
        json = sprite.name;
        return;
    }
    // One changed setting is enough to write all five keys.
    json = {{"name", sprite.name},
            {"rect", {sprite.rect.min.x, sprite.rect.min.y, sprite.rect.size.x, sprite.rect.size.y}},
            {"pivot", {sprite.pivot.x, sprite.pivot.y}},
            {"pixelsPerUnit", sprite.pixelsPerUnit},
            {"border", {sprite.border.left, sprite.border.bottom, sprite.border.right, sprite.border.top}}};
}

void from_json(const nlohmann::json& json, Sprite& sprite) {
    // Keys left out take the struct's defaults, not the old values of the target sprite.
    Sprite read;
    if (json.is_object()) {
        read.name = json.value("name", std::string());
        if (const auto rect = json.find("rect"); rect != json.end()) {
            read.rect = {{rect->at(0).get<float>(), rect->at(1).get<float>()},
                         {rect->at(2).get<float>(), rect->at(3).get<float>()}};
        }
        if (const auto pivot = json.find("pivot"); pivot != json.end()) {
            read.pivot = {pivot->at(0).get<float>(), pivot->at(1).get<float>()};
        }
        read.pixelsPerUnit = json.value("pixelsPerUnit", read.pixelsPerUnit);
        // Written as a negation so that NaN falls back to 100 as well as zero and negative values.
        if (!(read.pixelsPerUnit > 0)) read.pixelsPerUnit = 100;
        if (const auto border = json.find("border"); border != json.end()) {
            read.border = {border->at(0).get<float>(), border->at(1).get<float>(), border->at(2).get<float>(),
                           border->at(3).get<float>()};
        }
    } else if (!json.is_null()) {
        read.name = json.get<std::string>();
    }
    // Only a whole sprite replaces the field: a bad value leaves it as it was.
    sprite = std::move(read);
}

}  // namespace engine

// Components describe their sprites as plain fields.
template void engine::Fields::Field<engine::Sprite>(std::string_view, engine::Sprite&);
// Lists of sprites are a type of their own and need a separate instantiation.
template void engine::Fields::Field<std::vector<engine::Sprite>>(std::string_view, std::vector<engine::Sprite>&);
