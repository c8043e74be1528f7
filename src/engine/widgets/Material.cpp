/*
 * Turns materials into JSON and back, and keeps their pictures by slot. ReadSettings changes only
 * the keys it finds, so a named resource's settings can go down first and a template's own values
 * over them. Load keeps one material per resource name and returns copies, so changing a loaded
 * material leaves the kept one as it was.
 */
#include "engine/widgets/Material.h"

#include <map>

#include "engine/Json.h"
#include "engine/FieldValue.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {

// Throws when the JSON is not an object or a value has the wrong type; Load catches that,
// from_json lets it through.
void ReadSettings(const nlohmann::json& json, Material& material) {
    material.greyscale = json.value("greyscale", material.greyscale);
    if (const auto tint = json.find("tint"); tint != json.end()) material.tint = tint->get<Color>();
    if (const auto textures = json.find("textures"); textures != json.end() && textures->is_object()) {
        for (const auto& [slot, picture] : textures->items()) material.SetTexture(slot, picture.get<Sprite>());
    }
}

}  // namespace

// Erasing rather than storing an empty picture keeps `textures` empty when no slot is filled,
// which to_json relies on for its short form.
void Material::SetTexture(std::string_view slot, Sprite picture) {
    if (!picture) {
        if (const auto found = textures.find(slot); found != textures.end()) textures.erase(found);
        return;
    }
    textures.insert_or_assign(std::string(slot), std::move(picture));
}

const Sprite& Material::GetTexture(std::string_view slot) const {
    static const Sprite kNone;
    const auto found = textures.find(slot);
    return found != textures.end() ? found->second : kNone;
}

Material Material::Load(const std::string& resourceName) {
    // Templates name a handful of materials many times over.
    static std::map<std::string, Material, std::less<>> loaded;
    if (const auto found = loaded.find(resourceName); found != loaded.end()) return found->second;
    Material material;
    material.name = resourceName;
    const std::optional<std::string> text = Resources::LoadText(resourceName);
    if (!text) {
        Log::Warning("material: no resource " + resourceName);
    } else {
        try {
            ReadSettings(nlohmann::json::parse(*text), material);
        } catch (const std::exception& error) {
            Log::Warning("material: " + resourceName + " does not read: " + error.what());
            // Drops what was read before the error, such as a greyscale set before a bad tint.
            material = Material();
            material.name = resourceName;
        }
    }
    // Failures are kept too, so a bad resource is read and logged once.
    loaded.emplace(resourceName, material);
    return material;
}

void to_json(nlohmann::json& json, const Material& material) {
    // A name alone is enough to load the material again; with pictures in it, the full form is
    // needed.
    if (!material.name.empty() && material.textures.empty()) {
        json = material.name;
        return;
    }
    json = {{"greyscale", material.greyscale}, {"tint", material.tint}};
    if (!material.name.empty()) json["name"] = material.name;
    if (!material.textures.empty()) {
        nlohmann::json& textures = json["textures"];
        for (const auto& [slot, picture] : material.textures) textures[slot] = picture;
    }
}

void from_json(const nlohmann::json& json, Material& material) {
    if (json.is_null()) {
        material = Material{};
    } else if (json.is_string()) {
        material = Material::Load(json.get<std::string>());
    } else {
        // A named material with its run-time pictures: the resource's settings, then the rest.
        const auto name = json.find("name");
        // With a name and only a tint given, greyscale still comes from the resource.
        Material read = name != json.end() && name->is_string() ? Material::Load(name->get<std::string>()) : Material{};
        ReadSettings(json, read);
        material = read;
    }
}

}  // namespace engine

// Components describe their material as a plain field.
template void engine::Fields::Field<engine::Material>(std::string_view, engine::Material&);
