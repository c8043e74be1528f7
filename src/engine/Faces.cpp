/*
 * Keeps one face maker for the whole program, created empty on first use, and passes requests to
 * it, answering null while it is empty.
 */
#include "engine/Faces.h"

#include <utility>

namespace engine {

namespace {

FaceProvider& InstalledProvider() {
    static FaceProvider provider;
    return provider;
}

}  // namespace

void SetFaceProvider(FaceProvider provider) { InstalledProvider() = std::move(provider); }

TexturePtr MakeFaceTexture(const FaceSpec& spec) {
    const FaceProvider& provider = InstalledProvider();
    return provider ? provider(spec) : nullptr;
}

}  // namespace engine
