/*
 * Turns command-line arguments into options, and options into the installed set of services.
 * ReadArguments has to run before InstallPlatformServices for the paths it finds to count. A
 * development run starts from the scripted services, any other run from an empty set; the picture
 * and quit options are laid over either, and PlatformServices::Install fills what is still empty.
 */
#include "platform/PlatformStartup.h"

#include <string_view>

#include "engine/Log.h"
#include "engine/UserData.h"
#include "platform/LinuxServices.h"
#include "platform/PlatformManager.h"
#include "platform/PlatformServices.h"
#include "platform/RecordingAnalytics.h"
#include "platform/ScriptedServices.h"

void PlatformStartupOptions::ReadArguments(std::span<char* const> arguments) {
    constexpr std::string_view kFakes = "--platform-fakes=";
    constexpr std::string_view kPicture = "--picked-image=";
    for (const char* argument : arguments) {
        if (!argument) continue;
        const std::string_view text(argument);
        // With a repeated argument the last one wins. Nothing after the "=" leaves the path empty,
        // which counts as not given.
        if (text.starts_with(kFakes)) fakesFile = std::string(text.substr(kFakes.size()));
        if (text.starts_with(kPicture)) pickedImage = std::string(text.substr(kPicture.size()));
    }
}

void InstallPlatformServices(const PlatformStartupOptions& options) {
    PlatformServices services;
    if (options.developmentRun) {
        std::filesystem::path file = options.fakesFile;
        if (file.empty()) {
            const std::filesystem::path saved = engine::UserData::Folder() / "PlatformFakes.json";
            if (std::filesystem::exists(saved)) file = saved;
        }
        scripted::Script script;
        if (!file.empty()) {
            // A script that does not load leaves `script` as constructed, so a development run
            // still gets scripted services.
            if (std::optional<scripted::Script> loaded = scripted::LoadScript(file)) {
                script = std::move(*loaded);
                engine::Log::Info("Platform fakes: " + file.string());
            }
        }
        if (!script.analyticsLines.empty()) {
            PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>(script.analyticsLines));
        }
        services = scripted::MakeServices(script);
    }
    // Comes after MakeServices, whose result replaces the whole set and would drop a picker
    // assigned earlier.
    if (!options.pickedImage.empty()) services.imagePicker = std::make_unique<FileImagePicker>(options.pickedImage);
    services.quit = options.quit;
    PlatformServices::Install(std::move(services));
}
