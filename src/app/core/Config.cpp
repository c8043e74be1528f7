/*
 * Fills the static override fields from an XML resource. Init runs Initialize on each call, which
 * stops early outside development runs, when the resource is absent or when it does not parse; in
 * those cases the fields keep what they held.
 */
#include "app/core/Config.h"

#include <pugixml.hpp>

#include "app/core/Constants.h"
#include "app/core/UtilityXml.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

void Take(const pugi::xml_node& document, const char* key, std::optional<std::string>& field) {
    // A key without text leaves the field untouched instead of clearing it, so a value from an
    // earlier Init stays.
    if (std::optional<std::string> text = Utility::GetChildText(document, key)) field = std::move(text);
}

}  // namespace

Config& Config::Init() {
    static Config singleton;
    singleton.Initialize();
    return singleton;
}

void Config::Initialize() {
    INITIALIZED = true;
    if (!Constants::IsDevelopmentRun()) return;

    const std::optional<std::string> text = engine::Resources::LoadText("Debug");
    if (!text) {
        engine::Log::Warning("Config::Initialize() no Debug.xml among the built-in resources");
        return;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size());
    if (!parsed) {
        engine::Log::Warning(std::string("Config::Initialize() Debug.xml is not valid XML: ") + parsed.description());
        return;
    }
    Take(document, "FixHost", fixHost);
    Take(document, "FixWebHost", fixWebHost);
    Take(document, "StartMap", startMap);
    Take(document, "SNSID", snsID);
    Take(document, "Language", defaultLanguage);
    engine::Log::Info("Loaded Debug.xml.");
}
