#include "engine/render/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Blends two pixels byte by byte, `w` of b (0..256): two bytes at a time
// in 16-bit lanes.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t inv = 256 - w;
    uint32_t rb = ((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * w) >> 8;
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * w;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

}  // namespace

// Target pixel i's centre falls on source position (i + 0.5) * from / to - 0.5.
std::vector<SurfaceScaler::Tap> SurfaceScaler::taps(int from, int to) {
    std::vector<Tap> out(size_t(std::max(to, 0)));
    double k = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        double t = (i + 0.5) * k - 0.5;
        int first = int(std::floor(t));
        double f = t - first;
        if (first < 0) first = 0, f = 0;
        if (first >= from - 1) first = from - 1, f = 0;
        uint32_t w = uint32_t(std::lround(f * 256));
        out[size_t(i)] = {first, std::min(first + 1, from - 1), w};
    }
    return out;
}

void SurfaceScaler::prepare(int srcW, int srcH, SDL_Rect to) {
    if (srcW == srcW_ && srcH == srcH_ && std::memcmp(&to, &to_, sizeof to) == 0) return;
    srcW_ = srcW;
    srcH_ = srcH;
    to_ = to;
    cols_ = taps(srcW, to.w);
    rows_ = taps(srcH, to.h);
}

SDL_Rect SurfaceScaler::affected(const SDL_Rect& s) const {
    if (srcW_ <= 0 || srcH_ <= 0 || to_.w <= 0 || to_.h <= 0) return {0, 0, 0, 0};
    // A target pixel reads source pixels first and first + 1.
    auto range = [](double lo, double hi, int from, int to, int origin, int& a, int& b) {
        double k = double(to) / double(from);
        a = origin + std::max(0, int(std::floor((lo - 0.5) * k - 0.5)) - 1);
        b = origin + std::min(to, int(std::ceil((hi + 0.5) * k - 0.5)) + 1);
    };
    int x0, x1, y0, y1;
    range(s.x, s.x + s.w, srcW_, to_.w, to_.x, x0, x1);
    range(s.y, s.y + s.h, srcH_, to_.h, to_.y, y0, y1);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SurfaceScaler::scale(const SDL_Surface* src, SDL_Surface* dst, SDL_Rect part) const {
    SDL_Rect r;
    if (!SDL_IntersectRect(&part, &to_, &r) || src->w != srcW_ || src->h != srcH_) return;
    const auto* base = static_cast<const uint8_t*>(src->pixels);
    auto* out = static_cast<uint8_t*>(dst->pixels);
    bool same = srcW_ == to_.w && srcH_ == to_.h;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * dst->pitch) + r.x;
        const Tap& ty = rows_[size_t(y - to_.y)];
        const auto* top = reinterpret_cast<const uint32_t*>(base + size_t(ty.first) * src->pitch);
        const auto* bottom = reinterpret_cast<const uint32_t*>(base + size_t(ty.second) * src->pitch);
        if (same) {
            std::memcpy(row, top + (r.x - to_.x), size_t(r.w) * 4);
            continue;
        }
        const Tap* tx = &cols_[size_t(r.x - to_.x)];
        if (ty.weight == 0) {
            for (int x = 0; x < r.w; ++x) row[x] = mix(top[tx[x].first], top[tx[x].second], tx[x].weight);
            continue;
        }
        for (int x = 0; x < r.w; ++x) {
            uint32_t a = mix(top[tx[x].first], top[tx[x].second], tx[x].weight);
            uint32_t b = mix(bottom[tx[x].first], bottom[tx[x].second], tx[x].weight);
            row[x] = mix(a, b, ty.weight);
        }
    }
}

}  // namespace engine
