/*
 * Numbers textures from a process-wide counter starting at 1, and classifies their alpha whenever
 * pixels are set.
 */
#include "engine/core/texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};
}

Texture::Texture() : id(nextId++) {}

void Texture::setPixels(int w, int h, std::vector<uint8_t> rgba) {
    width = w;
    height = h;
    pixels = std::move(rgba);
    opaque = !pixels.empty();
    transparent = !pixels.empty();
    // Index 3 is the first alpha byte. The scan stops once both flags are false, as after alphas
    // 255 and 0; empty pixels leave both false.
    for (size_t i = 3; i < pixels.size() && (opaque || transparent); i += 4) {
        opaque = opaque && pixels[i] == 255;
        transparent = transparent && pixels[i] == 0;
    }
    ++version;
}

}  // namespace engine
