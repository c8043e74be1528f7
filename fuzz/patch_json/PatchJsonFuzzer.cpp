// The status document and the pack manifest, as the update server sends
// them: any text is read or refused with an error, never anything else.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "content/PatchDocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)patch::ReadStatusVersion(text);
    try {
        const patch::Manifest manifest = patch::ReadManifest(text);
        if (manifest.md5 && manifest.md5->size() != 32) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
