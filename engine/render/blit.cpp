/*
 * Copies, blends and swaps pixels row by row, and marks which blocks of an image have any alpha.
 * Pitches are in bytes and may exceed the row's width, in which case the padding is left alone.
 * The vector loops take whole groups of pixels and a one-pixel loop finishes the row. The blend
 * loops repeat blendOne's integer arithmetic step by step, so a change to its rounding must be
 * made in all three.
 */
#include "engine/render/blit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine::blit {

namespace {

// R, G, B, A bytes to B, G, R, A, and back.
inline uint32_t swapOne(uint32_t p) { return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16); }

// One pixel: the texel's alpha times `alpha`, then s * a + d * (1 - a) with
// a in 0..256, per channel.
inline uint32_t blendOne(uint32_t s, uint32_t d, uint32_t alpha) {
    uint32_t a = s >> 24;
    // Divides by 255 with rounding, without a division: 128 times 128 gives 16512 after the 128 is
    // added, and times 257, shifted down 16, that is 64.
    if (alpha != 255) a = (a * alpha + 128) * 257 >> 16;
    // The two early returns only save work: the arithmetic below gives the same d for 0 and the
    // same s for 255.
    if (a == 0) return d;
    if (a == 255) return s;
    // Stretches 0..255 to 0..256 so the shift by 8 can stand for the division: 127 stays 127, 128
    // becomes 129 and 255 becomes 256.
    a += a >> 7;
    uint32_t inv = 256 - a;
    // Two channels share each multiplication, 16 bits apart. A sum is at most 255 * 256 = 65280,
    // so nothing carries into the neighbour. With a at 129, 200 over 100 gives 38500 >> 8 = 150.
    uint32_t rb = ((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * inv) >> 8;
    // Not shifted back down: the wanted high bytes already stand where alpha and green belong, and
    // the mask drops the rest.
    uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * inv;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

}  // namespace

bool hasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    // Initialised on the first call and kept, so later calls don't query the processor.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

void copy(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
#if defined(__SSE2__)
        // As in blend(): the next row's texels are asked for ahead.
        if (y + 1 < h) {
            const char* next = reinterpret_cast<const char*>(src) + long(y + 1) * srcPitch;
            for (int x = 0; x < w * 4; x += 64) _mm_prefetch(next + x, _MM_HINT_T0);
        }
#endif
        // Source and destination must not overlap, as memcpy requires.
        std::memcpy(dst + long(y) * dstPitch, src + long(y) * srcPitch, size_t(w) * 4);
    }
}

void swapRedBlue(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + long(y) * srcPitch);
        auto* d = reinterpret_cast<uint32_t*>(dst + long(y) * dstPitch);
        int x = 0;
#if defined(__SSE2__)
        // Green and alpha stay in place while the outer two bytes trade: 0x80102030 becomes
        // 0x80302010. Doing it twice restores the pixel, so one function serves both directions.
        const __m128i keep = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
        for (; x + 4 <= w; x += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i q = _mm_or_si128(_mm_and_si128(p, keep),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                                  _mm_slli_epi32(_mm_and_si128(p, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), q);
        }
#endif
        for (; x < w; ++x) d[x] = swapOne(s[x]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// blend() tests this macro before naming the function below. The target attribute allows AVX2
// instructions in that function alone, so it may run only after hasAvx2() has said yes.
#define GLOAM_BLEND_AVX2 1
// The same as the SSE2 loop below, eight pixels at a time, on processors
// that have AVX2 (checked once).
__attribute__((target("avx2"))) static void blendAvx2(const uint8_t* src, int srcPitch, uint8_t* dst,
                                                     int dstPitch, int w, int h, uint8_t alpha) {
    const __m256i zero = _mm256_setzero_si256(), alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i mod = _mm256_set1_epi16(int16_t(alpha)), round = _mm256_set1_epi16(128),
                  k257 = _mm256_set1_epi16(257), full = _mm256_set1_epi16(256);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + long(y) * srcPitch);
        auto* d = reinterpret_cast<uint32_t*>(dst + long(y) * dstPitch);
        // The texels come from a large picture the cache has long dropped:
        // ask for the next row's while this one is blended.
        const char* sNext = y + 1 < h ? reinterpret_cast<const char*>(s) + srcPitch : nullptr;
        const char* dNext = reinterpret_cast<const char*>(d) + dstPitch;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            if (sNext) {
                _mm_prefetch(sNext + x * 4, _MM_HINT_T0);
                _mm_prefetch(dNext + x * 4, _MM_HINT_T0);
            }
            __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            // The destination is neither read nor written for such a group.
            if (_mm256_testz_si256(sp, alphaMask)) continue;   // eight clear texels
            __m256i dp = _mm256_loadu_si256(reinterpret_cast<__m256i*>(d + x));
            __m256i out[2];
            for (int half = 0; half < 2; ++half) {
                // Unpacking works within each 128-bit half, so the low pass holds pixels 0, 1, 4,
                // 5 and the high pass 2, 3, 6, 7. The pack at the end works by halves too, which
                // restores the order.
                __m256i s16 = half ? _mm256_unpackhi_epi8(sp, zero) : _mm256_unpacklo_epi8(sp, zero);
                __m256i d16 = half ? _mm256_unpackhi_epi8(dp, zero) : _mm256_unpacklo_epi8(dp, zero);
                // Copies each pixel's alpha into all four of its 16-bit lanes, so that alpha is
                // blended like the colours.
                __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                   _MM_SHUFFLE(3, 3, 3, 3));
                // Fits unsigned 16 bits: 255 * 255 + 128 = 65153. Taking the high half of the
                // product with 257 is blendOne's shift by 16.
                if (alpha != 255) a = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(a, mod), round), k257);
                a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
                __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(s16, a),
                                               _mm256_mullo_epi16(d16, _mm256_sub_epi16(full, a)));
                out[half] = _mm256_srli_epi16(sum, 8);
            }
            // After the shift by 8 every lane is within 0..255, so the saturating pack changes no
            // value.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(out[0], out[1]));
        }
        for (; x < w; ++x) d[x] = blendOne(s[x], d[x], alpha);
    }
}
#endif

void blend(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h, uint8_t alpha,
           Lanes lanes) {
#if defined(GLOAM_BLEND_AVX2)
    // Widest without AVX2 falls through to the four-pixel loop, as Four does.
    if (lanes == Lanes::Widest && hasAvx2()) return blendAvx2(src, srcPitch, dst, dstPitch, w, h, alpha);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i mod = _mm_set1_epi16(int16_t(alpha)), round = _mm_set1_epi16(128), k257 = _mm_set1_epi16(257);
    const __m128i full = _mm_set1_epi16(256);
#endif
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + long(y) * srcPitch);
        auto* d = reinterpret_cast<uint32_t*>(dst + long(y) * dstPitch);
        int x = 0;
#if defined(__SSE2__)
        // Lanes::One skips this loop, leaving the whole row to blendOne.
        for (; lanes != Lanes::One && x + 4 <= w; x += 4) {
            __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i alphas = _mm_and_si128(sp, alphaMask);
            // Four clear texels: nothing to do.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
            __m128i dp = _mm_loadu_si128(reinterpret_cast<__m128i*>(d + x));
            __m128i out[2];
            for (int half = 0; half < 2; ++half) {
                __m128i s16 = half ? _mm_unpackhi_epi8(sp, zero) : _mm_unpacklo_epi8(sp, zero);
                __m128i d16 = half ? _mm_unpackhi_epi8(dp, zero) : _mm_unpacklo_epi8(dp, zero);
                __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
                if (alpha != 255) a = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, mod), round), k257);
                a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
                __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a)));
                out[half] = _mm_srli_epi16(sum, 8);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(out[0], out[1]));
        }
#endif
        // Takes the last w % 4 pixels after the vector loop, or the full row when that loop is
        // skipped or not built.
        for (; x < w; ++x) d[x] = blendOne(s[x], d[x], alpha);
    }
}

std::vector<uint8_t> clearBlocks(const uint8_t* rgba, int w, int h, int tile) {
    // Rounds up so a partial block at the right or bottom edge gets its own mark: a width of 100
    // with tile 32 gives 4 blocks, the last 4 texels wide. The tile size must be above zero.
    int tilesX = (w + tile - 1) / tile, tilesY = (h + tile - 1) / tile;
    std::vector<uint8_t> blocks(size_t(tilesX) * size_t(tilesY), 0);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rgba + size_t(y) * size_t(w) * 4);
        // All rows of a block share one mark, so a block found to have alpha is skipped on its
        // later rows.
        uint8_t* marks = &blocks[size_t(y / tile) * tilesX];
        for (int bx = 0; bx < tilesX; ++bx) {
            if (marks[bx]) continue;
            int x0 = bx * tile, x1 = std::min(w, x0 + tile);
            // ORing the texels leaves a nonzero top byte exactly when one of them has alpha;
            // colour in fully clear texels doesn't count.
            uint32_t any = 0;
            for (int x = x0; x < x1; ++x) any |= row[x];
            marks[bx] = (any >> 24) != 0;
        }
    }
    return blocks;
}

}  // namespace engine::blit
