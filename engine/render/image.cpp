/*
 * Moves RGBA images to and from PNG files through SDL_image and measures how far two of them
 * differ. comparePNG() loads both files with loadPNG() and passes the buffers to compareImages().
 * The comparisons report failure as 1.0, the same value as when every pixel differs.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <cstring>
#include "engine/core/log.h"

namespace engine {

bool savePNG(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    // The surface borrows the pixels without copying, so rgba must hold width * height * 4 bytes
    // and outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log("render: cannot write %s: %s", path.c_str(), IMG_GetError());
    return ok;
}

bool loadPNG(const std::string& path, Image& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(size_t(s->w) * s->h * 4);
    SDL_LockSurface(s);
    // Copied row by row: a surface's pitch can exceed width * 4, while rgba is packed without
    // gaps.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.rgba.data() + size_t(y) * s->w * 4,
                    static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch, size_t(s->w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

double compareImages(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) return 1.0;
    size_t pixels = size_t(a.width) * a.height, differing = 0;
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 4; ++c) {
            // A pixel counts once, however many channels differ: 10 against 13 is over tolerance 2
            // but not 3.
            if (std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return double(differing) / double(pixels);
}

double comparePNG(const std::string& a, const std::string& b, int tolerance) {
    Image ia, ib;
    if (!loadPNG(a, ia) || !loadPNG(b, ib)) return 1.0;
    return compareImages(ia, ib, tolerance);
}

}  // namespace engine
