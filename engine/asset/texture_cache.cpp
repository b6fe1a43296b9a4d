#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/asset/adopt.h"
#include "engine/asset/asset.h"

namespace engine {

namespace {

// Straight-alpha RGBA rows, top to bottom; null with SDL's error set.
bool toRgba(SDL_Surface* image, int& w, int& h, std::vector<uint8_t>& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    out.resize(static_cast<size_t>(w) * h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        memcpy(&out[static_cast<size_t>(y) * w * 4],
               static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
               static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool allOpaque(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

}  // namespace

TextureCache& TextureCache::get() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::image(const std::string& name) {
    auto it = images_.find(name);
    if (it != images_.end()) return it->second.get();
    if (missing_.count(name)) return nullptr;
    RefPtr<Texture> texture = decode(name);
    if (!texture) {
        missing_.insert(name);
        return nullptr;
    }
    return (images_[name] = texture).get();
}

RefPtr<Texture> TextureCache::decode(const std::string& name) {
    std::string path = Files::get().resolve(name);
    if (path.empty()) {
        log("asset: missing image '%s'", name.c_str());
        return {};
    }
    SDL_Surface* image = IMG_Load(path.c_str());
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    bool ok = image && toRgba(image, w, h, pixels);
    if (image) SDL_FreeSurface(image);
    if (!ok) {
        log("asset: cannot decode image '%s': %s", name.c_str(), SDL_GetError());
        return {};
    }
    RefPtr<Texture> texture = adopt(new Texture());
    texture->name = name;
    bool opaque = allOpaque(pixels);
    texture->setPixels(w, h, std::move(pixels));
    texture->opaque = opaque;
    return texture;
}

void TextureCache::clear() {
    images_.clear();
    missing_.clear();
}

}  // namespace engine
