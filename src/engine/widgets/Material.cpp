#include "engine/widgets/Material.h"

#include <map>

#include "engine/Json.h"
#include "engine/FieldValue.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {

void ReadSettings(const nlohmann::json& json, Material& material) {
    material.greyscale = json.value("greyscale", false);
    if (const auto tint = json.find("tint"); tint != json.end()) material.tint = tint->get<Color>();
}

}  // namespace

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
            material = Material();
            material.name = resourceName;
        }
    }
    loaded.emplace(resourceName, material);
    return material;
}

void to_json(nlohmann::json& json, const Material& material) {
    if (!material.name.empty()) {
        json = material.name;
        return;
    }
    json = {{"greyscale", material.greyscale}, {"tint", material.tint}};
}

void from_json(const nlohmann::json& json, Material& material) {
    if (json.is_null()) {
        material = Material{};
    } else if (json.is_string()) {
        material = Material::Load(json.get<std::string>());
    } else {
        Material read;
        ReadSettings(json, read);
        material = read;
    }
}

}  // namespace engine

// Components describe their material as a plain field.
template void engine::Fields::Field<engine::Material>(std::string_view, engine::Material&);
