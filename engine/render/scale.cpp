#include "engine/render/scale.h"

#include "engine/render/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GLOAM_SCALE_AVX2 1
#endif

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
    // Each column's two weights, four lanes each, as blendColumns() reads them.
    weights_.assign(cols_.size() * 8, 0);
    for (size_t i = 0; i < cols_.size(); ++i)
        for (int k = 0; k < 8; ++k) weights_[i * 8 + size_t(k)] = int16_t(k < 4 ? 256 - cols_[i].weight : cols_[i].weight);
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

// Two source rows blended, `w` of the bottom one (0..256), for n pixels;
// four at a time with SSE2 unless told one.
static void blendRows(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int n, uint32_t w,
                      blit::Lanes lanes) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), wb = _mm_set1_epi16(int16_t(w)),
                  wt = _mm_set1_epi16(int16_t(256 - w));
    for (; lanes != blit::Lanes::One && x + 4 <= n; x += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wt),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wt),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    (void)lanes;
    for (; x < n; ++x) out[x] = mix(top[x], bottom[x], w);
}

// Each target pixel from two neighbouring pixels of `line` (its taps,
// relative to the line's first pixel); the line holds one pixel more than
// the last tap reads. Two at a time with SSE2 unless told one.
static void blendColumns(const uint32_t* line, const SurfaceScaler::Tap* taps, const int16_t* weights, int first,
                         uint32_t* out, int n, blit::Lanes lanes) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; lanes != blit::Lanes::One && x + 2 <= n; x += 2) {
        const auto &t0 = taps[x], &t1 = taps[x + 1];
        // Two pixels side by side, each with its weights: first in the low
        // four lanes, second in the high four.
        __m128i p0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + (t0.first - first))), zero);
        __m128i p1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + (t1.first - first))), zero);
        __m128i m0 = _mm_mullo_epi16(p0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + size_t(x) * 8)));
        __m128i m1 = _mm_mullo_epi16(p1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + size_t(x) * 8 + 8)));
        // Sum the halves: pixel 0 in lanes 0-3, pixel 1 in lanes 4-7.
        __m128i lo = _mm_unpacklo_epi64(m0, m1), hi = _mm_unpackhi_epi64(m0, m1);
        __m128i sum = _mm_srli_epi16(_mm_add_epi16(lo, hi), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(sum, zero));
    }
#endif
    (void)weights;
    (void)lanes;
    for (; x < n; ++x)
        out[x] = mix(line[taps[x].first - first], line[taps[x].second - first], taps[x].weight);
}

#if defined(GLOAM_SCALE_AVX2)
// The loops above, eight rows' pixels and four columns' at a time, on
// processors that have AVX2 (checked once); the same bytes.
__attribute__((target("avx2"))) static void blendRowsAvx2(const uint32_t* top, const uint32_t* bottom,
                                                          uint32_t* out, int n, uint32_t w) {
    const __m256i zero = _mm256_setzero_si256(), wb = _mm256_set1_epi16(int16_t(w)),
                  wt = _mm256_set1_epi16(int16_t(256 - w));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x));
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wt),
                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wb));
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wt),
                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    for (; x < n; ++x) out[x] = mix(top[x], bottom[x], w);
}

__attribute__((target("avx2"))) static void blendColumnsAvx2(const uint32_t* line, const SurfaceScaler::Tap* taps,
                                                             const int16_t* weights, int first, uint32_t* out,
                                                             int n) {
    const __m256i zero = _mm256_setzero_si256(), order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
    auto pair = [&](int i) {
        long long p;
        std::memcpy(&p, line + (taps[i].first - first), sizeof p);
        return p;
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        // Pixel pairs x and x + 2 in the low 128 bits, x + 1 and x + 3 in
        // the high: unpacked, each half meets its column's weights in order.
        __m256i v = _mm256_set_epi64x(pair(x + 3), pair(x + 1), pair(x + 2), pair(x));
        __m256i m0 = _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + size_t(x) * 8)));
        __m256i m1 = _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + size_t(x) * 8 + 16)));
        // Low half: columns x, x + 2; high half: x + 1, x + 3.
        __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(m0, m1), _mm256_unpackhi_epi64(m0, m1)), 8);
        __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(sum, sum), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(packed));
    }
    for (; x < n; ++x)
        out[x] = mix(line[taps[x].first - first], line[taps[x].second - first], taps[x].weight);
}
#endif

void SurfaceScaler::scale(const SDL_Surface* src, SDL_Surface* dst, SDL_Rect part, blit::Lanes lanes) const {
    SDL_Rect r;
    if (!SDL_IntersectRect(&part, &to_, &r) || src->w != srcW_ || src->h != srcH_) return;
    const auto* base = static_cast<const uint8_t*>(src->pixels);
    auto* out = static_cast<uint8_t*>(dst->pixels);
    bool same = srcW_ == to_.w && srcH_ == to_.h;
    bool avx2 = false;
#if defined(GLOAM_SCALE_AVX2)
    avx2 = lanes == blit::Lanes::Widest && blit::hasAvx2();
#endif
    const Tap* tx = &cols_[size_t(r.x - to_.x)];
    const int16_t* wx = &weights_[size_t(r.x - to_.x) * 8];
    // The source columns the area reads, blended down the rows first.
    int first = tx[0].first, last = tx[r.w - 1].second, n = last - first + 1;
    line_.resize(size_t(n + 1));
    line_.back() = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * dst->pitch) + r.x;
        const Tap& ty = rows_[size_t(y - to_.y)];
        const auto* top = reinterpret_cast<const uint32_t*>(base + size_t(ty.first) * src->pitch);
        const auto* bottom = reinterpret_cast<const uint32_t*>(base + size_t(ty.second) * src->pitch);
        if (same) {
            std::memcpy(row, top + (r.x - to_.x), size_t(r.w) * 4);
            continue;
        }
        if (ty.weight == 0) std::memcpy(line_.data(), top + first, size_t(n) * 4);
#if defined(GLOAM_SCALE_AVX2)
        else if (avx2) blendRowsAvx2(top + first, bottom + first, line_.data(), n, ty.weight);
#endif
        else blendRows(top + first, bottom + first, line_.data(), n, ty.weight, lanes);
#if defined(GLOAM_SCALE_AVX2)
        if (avx2) {
            blendColumnsAvx2(line_.data(), tx, wx, first, row, r.w);
            continue;
        }
#endif
        blendColumns(line_.data(), tx, wx, first, row, r.w, lanes);
    }
}

}  // namespace engine
