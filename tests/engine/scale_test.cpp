// The software window's scaler: bilinear within a step of the exact value,
// and a part scaled alone gives the pixels of the whole.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "engine/render/scale.h"

namespace {

// Reads one byte in memory order, c from 0 to 3, whatever colour it holds. Rows are found by pitch
// because a surface may pad them beyond four bytes a pixel.
uint8_t channel(const SDL_Surface* s, int x, int y, int c) {
    return static_cast<const uint8_t*>(s->pixels)[size_t(y) * s->pitch + size_t(x) * 4 + size_t(c)];
}

}  // namespace

TEST(SurfaceScaler, IsBilinearWithinAStepAndPartsMatchTheWhole) {
    const int sw = 97, sh = 61;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(src);
    auto* px = static_cast<uint8_t*>(src->pixels);
    // Hashes position and channel into every byte: the product wraps at 32 bits and its top byte
    // is kept. Neighbouring pixels then differ sharply, so a sample taken from the wrong place
    // gives a large error.
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            for (int c = 0; c < 4; ++c) px[size_t(y) * src->pitch + size_t(x) * 4 + c] = uint8_t((x * 37 + y * 91 + c * 53) * 2654435761u >> 24);
    // Down, up and to one side, and the same size.
    const SDL_Rect targets[] = {{3, 2, 72, 45}, {0, 0, 150, 100}, {5, 0, 97, 90}, {0, 0, 97, 61}};
    for (const SDL_Rect& to : targets) {
        SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, 160, 110, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Surface* parts = SDL_CreateRGBSurfaceWithFormat(0, 160, 110, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(whole && parts);
        // Cleared over the full pitch, because the comparison below covers the whole buffers: a
        // pixel written outside the area in only one of them would show as well.
        std::memset(whole->pixels, 0, size_t(whole->pitch) * whole->h);
        std::memset(parts->pixels, 0, size_t(parts->pitch) * parts->h);
        engine::SurfaceScaler scaler;
        // Prepared once for each target; the whole and all its parts then share that one setup.
        // Parts are given in destination coordinates, like the target itself.
        scaler.prepare(sw, sh, to);
        scaler.scale(src, whole, to);
        // Odd-sized parts that tile the area.
        for (int y = to.y; y < to.y + to.h; y += 13)
            for (int x = to.x; x < to.x + to.w; x += 7) scaler.scale(src, parts, {x, y, 7, 13});
        // The last tiles overhang the target. One 72 wide from x 3 ends at 75, yet the tile at 73
        // asks for 7 columns, so equality also needs parts to be clipped to the target.
        EXPECT_EQ(std::memcmp(whole->pixels, parts->pixels, size_t(whole->pitch) * whole->h), 0)
            << to.w << "x" << to.h;
        int worst = 0;
        double kx = double(sw) / to.w, ky = double(sh) / to.h;
        for (int y = 0; y < to.h; ++y)
            for (int x = 0; x < to.w; ++x) {
                // Maps pixel centres, not corners. For 97 to 72 columns, x 0 gives 0.5 * 1.347 -
                // 0.5 = 0.174, a blend of source columns 0 and 1. For 97 to 150 it gives -0.177,
                // which is clamped to the edge column.
                double fx = std::clamp((x + 0.5) * kx - 0.5, 0.0, sw - 1.0), fy = std::clamp((y + 0.5) * ky - 0.5, 0.0, sh - 1.0);
                int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                double ax = fx - x0, ay = fy - y0;
                // RGB888 has no alpha, so the fourth byte is no colour and is left out.
                for (int c = 0; c < 3; ++c) {
                    double want = (channel(src, x0, y0, c) * (1 - ax) + channel(src, x1, y0, c) * ax) * (1 - ay) +
                                  (channel(src, x0, y1, c) * (1 - ax) + channel(src, x1, y1, c) * ax) * ay;
                    // Adding 0.5 before the cut to int rounds the error: 3.4 counts as 3 and
                    // passes, 3.5 counts as 4 and fails.
                    worst = std::max(worst, int(std::abs(want - channel(whole, to.x + x, to.y + y, c)) + 0.5));
                }
            }
        EXPECT_LE(worst, 3) << to.w << "x" << to.h;
        // Nothing outside the area.
        EXPECT_EQ(channel(whole, 159, 109, 0) + channel(whole, 159, 109, 1), 0);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(parts);
    }
    SDL_FreeSurface(src);
}

TEST(SurfaceScaler, EveryLaneWidthScalesTheSameBytes) {
    // A processor without AVX2 (or SSE2) shows what this one does: down, up,
    // to odd sizes, and parts starting at odd columns, where each loop
    // leaves a tail to the one-at-a-time code.
    const int sw = 53, sh = 29;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src);
    auto* px = static_cast<uint8_t*>(src->pixels);
    uint32_t seed = 99;
    // A fixed seed gives the same image on every run. The top byte is taken because the low bits
    // of such a generator repeat after short cycles.
    for (int i = 0; i < src->pitch * sh; ++i) px[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const SDL_Rect targets[] = {{0, 0, 37, 20}, {1, 2, 71, 45}, {0, 0, 111, 61}, {2, 0, 26, 14}};
    // The first part is larger than any target and so takes in all of it. The last is one pixel
    // wide, too narrow for a loop that handles four at a time.
    const SDL_Rect parts[] = {{0, 0, 200, 200}, {3, 1, 13, 5}, {5, 4, 1, 9}};
    const engine::blit::Lanes lanes[] = {engine::blit::Lanes::Widest, engine::blit::Lanes::Four,
                                         engine::blit::Lanes::One};
    for (const SDL_Rect& to : targets) {
        engine::SurfaceScaler scaler;
        scaler.prepare(sw, sh, to);
        for (const SDL_Rect& part : parts) {
            std::vector<uint8_t> out[3];
            for (int i = 0; i < 3; ++i) {
                SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 120, 70, 32, SDL_PIXELFORMAT_ARGB8888);
                ASSERT_TRUE(dst);
                // A known non-zero fill: a lane width that writes beyond its part changes some of
                // these bytes and no longer matches the others.
                std::memset(dst->pixels, 7, size_t(dst->pitch) * dst->h);
                scaler.scale(src, dst, part, lanes[i]);
                const auto* p = static_cast<const uint8_t*>(dst->pixels);
                out[i].assign(p, p + size_t(dst->pitch) * dst->h);
                SDL_FreeSurface(dst);
            }
            // The one-at-a-time result, out[2], is the reference for both wider ones. The indices
            // follow the order of the lanes array.
            EXPECT_EQ(out[0], out[2]) << "widest against one at a time, " << to.w << "x" << to.h;
            EXPECT_EQ(out[1], out[2]) << "SSE2 against one at a time, " << to.w << "x" << to.h;
        }
    }
    SDL_FreeSurface(src);
}
