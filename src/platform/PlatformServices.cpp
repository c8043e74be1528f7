/*
 * Holds the one set of services the program runs on and makes it when it is first needed. Get and
 * Install both pass a set through FillDefaults before storing it, so callers may use any service
 * pointer or function in it without a null check. The counter goes up when a set is stored, not
 * when one is dropped: Reset only empties the holder, and the next Get or Install builds and
 * counts the successor.
 */
#include "platform/PlatformServices.h"

#include "engine/Log.h"
#include "platform/LinuxServices.h"
#include "platform/ScriptedServices.h"

namespace {

// What this machine offers: the outside services answer as on a device
// without them, the device pieces are real.
void FillDefaults(PlatformServices& services) {
    static const scripted::Script unavailable;
    PlatformServices fakes = scripted::MakeServices(unavailable);
    // Works for the pointers here because an empty one tests false. A service the caller supplied
    // stays, and the unused fakes are destroyed when FillDefaults returns.
    auto fill = [](auto& member, auto& fallback) {
        if (!member) member = std::move(fallback);
    };
    fill(services.store, fakes.store);
    fill(services.video, fakes.video);
    fill(services.offerwall, fakes.offerwall);
    fill(services.push, fakes.push);
    fill(services.review, fakes.review);
    fill(services.googlePlay, fakes.googlePlay);
    fill(services.facebook, fakes.facebook);
    fill(services.gameCenter, fakes.gameCenter);
    fill(services.apple, fakes.apple);
    if (!services.device) services.device = std::make_unique<LinuxDevice>();
    if (!services.urlOpener) services.urlOpener = std::make_unique<SpawnUrlOpener>();
    if (!services.imagePicker) services.imagePicker = std::make_unique<FileImagePicker>();
    if (!services.imageDecoder) {
        services.imageDecoder = [](std::span<const std::uint8_t>) -> engine::TexturePtr {
            engine::Log::Warning("PickImage: no image decoder is installed");
            return nullptr;
        };
    }
    if (!services.quit) services.quit = [] { engine::Log::Warning("Quit: there is no frame loop to leave"); };
}

std::uint64_t generation = 0;

std::unique_ptr<PlatformServices>& Installed() {
    static std::unique_ptr<PlatformServices> installed;
    return installed;
}

}  // namespace

PlatformServices& PlatformServices::Get() {
    std::unique_ptr<PlatformServices>& installed = Installed();
    if (!installed) {
        installed = std::make_unique<PlatformServices>();
        FillDefaults(*installed);
        ++generation;
    }
    return *installed;
}

void PlatformServices::Install(PlatformServices services) {
    FillDefaults(services);
    // The previous set is destroyed here, so a reference taken from Get before this call must not
    // be used after it.
    Installed() = std::make_unique<PlatformServices>(std::move(services));
    ++generation;
}

void PlatformServices::Reset() { Installed().reset(); }

std::uint64_t PlatformServices::Generation() {
    // A set dropped by Reset is rebuilt and counted before the number is read. With the counter at
    // 1, Reset followed by Generation gives 2; without this call it would still give 1.
    Get();
    return generation;
}
