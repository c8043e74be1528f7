// A template as the popups are read: parsed, and when it parses, built with
// every toolkit component type registered under an inactive parent (so that
// fields are read, range checks included, without running the popups), then
// destroyed.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "ui/UiTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine* engine = [] {
        fuzz_support::SilenceLog();
        auto* made = new engine::Engine();
        RegisterUiTypes();
        return made;
    }();
    const auto parsed = engine::Template::Parse(fuzz_support::Text(data, size), "Fuzz");
    if (!parsed) return 0;
    engine::SceneObject& parent = engine::SceneObject::Create("Parent", nullptr);
    parent.SetActive(false);
    parsed->Instantiate(&parent);
    parent.Destroy();
    engine->Step(1.0f / 60);
    return 0;
}
