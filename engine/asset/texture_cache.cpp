#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/asset/adopt.h"
#include "engine/asset/asset.h"

namespace engine {

namespace {

// Straight-alpha RGBA rows, top to bottom; null with SDL's error set.
bool toRgba(SDL_Surface* image, int& w, int& h, std::vector<uint8_t>& out) {
    // Most PNGs decode as RGBA already: no converted copy (25 MB for a 2x sheet).
    bool same = image->format->format == SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* rgba = same ? image : SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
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
    if (!same) SDL_FreeSurface(rgba);
    return true;
}

// The size in a PNG's header, without decoding it.
bool pngSize(const std::string& path, int& w, int& h) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[24];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!ok || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return int(uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
                   uint32_t(head[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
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

std::string TextureCache::pathFor(const std::string& name, float& density) const {
    density = 1;
    if (density_ == 2 && Files::isSafeName(name)) {
        std::string dense = Files::get().resolve("2x/" + name);
        if (!dense.empty()) {
            density = 2;
            return dense;
        }
    }
    return Files::get().resolve(name);
}

RefPtr<Texture> TextureCache::decode(const std::string& name) {
    float density = 1;
    std::string path = pathFor(name, density);
    if (path.empty()) {
        log("asset: missing image '%s'", name.c_str());
        return {};
    }
    int w = 0, h = 0;
    if (lazy_ && pngSize(path, w, h)) {
        RefPtr<Texture> texture = adopt(new Texture());
        texture->name = name;
        texture->width = w;
        texture->height = h;
        texture->density = density;
        pending_[texture->id] = name;
        return texture;
    }
    SDL_Surface* image = IMG_Load(path.c_str());
    std::vector<uint8_t> pixels;
    bool ok = image && toRgba(image, w, h, pixels);
    if (image) SDL_FreeSurface(image);
    if (!ok) {
        log("asset: cannot decode image '%s': %s", name.c_str(), SDL_GetError());
        return {};
    }
    RefPtr<Texture> texture = adopt(new Texture());
    texture->name = name;
    texture->setPixels(w, h, std::move(pixels));
    texture->density = density;
    return texture;
}

void TextureCache::setDensity(float density) {
    if (density != 1 && density != 2) return;
    if (density == density_) return;
    density_ = density;
    rematchDensity();
}

void TextureCache::rematchDensity() {
    for (auto& [name, texture] : images_) {
        float dense = 1;
        std::string path = pathFor(name, dense);
        int w = 0, h = 0;
        // Same point size, or the frames cut from it would not fit.
        if (path.empty() || !pngSize(path, w, h) || float(w) / dense != texture->pointWidth() ||
            float(h) / dense != texture->pointHeight()) {
            log("asset: image '%s' has no matching %gx picture", name.c_str(), double(density_));
            continue;
        }
        if (w == texture->width && h == texture->height) continue;
        // Read again when next drawn, at the new density.
        std::vector<uint8_t>().swap(texture->pixels);
        texture->width = w;
        texture->height = h;
        texture->density = dense;
        ++texture->version;
        pending_[texture->id] = name;
        if (!lazy_) dropped_.insert(texture->id);
    }
}

void TextureCache::uploaded(const Texture* texture) {
    if (!dropUploaded_ || !texture || texture->pixels.empty()) return;
    toDrop_[texture->id] = texture->name;
}

void TextureCache::keepPixels(const Texture* texture) {
    if (!texture) return;
    kept_[texture->id] = frame_;
}

void TextureCache::dropUploaded() {
    ++frame_;
    // Pixels kept for a renderer that has not asked again for a while.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (frame_ - it->second <= kKeepFrames) {
            toDrop_.erase(it->first);
            ++it;
            continue;
        }
        for (auto& [name, texture] : images_)
            if (texture->id == it->first && dropUploaded_) toDrop_[it->first] = name;
        it = kept_.erase(it);
    }
    for (auto& [id, name] : toDrop_) {
        auto it = images_.find(name);
        if (it == images_.end() || it->second->id != id || it->second->pixels.empty()) continue;
        std::vector<uint8_t>().swap(it->second->pixels);
        pending_[id] = name;
        dropped_.insert(id);
    }
    toDrop_.clear();
}

void TextureCache::decodePending(const Texture* texture) {
    auto it = texture ? pending_.find(texture->id) : pending_.end();
    if (it == pending_.end()) return;
    std::string name = it->second;
    pending_.erase(it);
    bool again = dropped_.erase(texture->id) > 0;
    auto cached = images_.find(name);
    if (cached == images_.end() || cached->second.get() != texture) return;
    bool lazy = lazy_;
    lazy_ = false;
    RefPtr<Texture> decoded = decode(name);
    lazy_ = lazy;
    Texture* t = cached->second.get();
    // A size that changed since the header was read would break the frames cut from it.
    if (!decoded || decoded->width != t->width || decoded->height != t->height) return;
    uint32_t version = t->version;
    t->setPixels(decoded->width, decoded->height, std::move(decoded->pixels));
    t->density = decoded->density;
    // The pixels a renderer already holds for this version: nothing to upload again.
    if (again) t->version = version;
}

void TextureCache::clear() {
    images_.clear();
    missing_.clear();
    pending_.clear();
    dropped_.clear();
    kept_.clear();
    toDrop_.clear();
    density_ = 1;
}

}  // namespace engine
