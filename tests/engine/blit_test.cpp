// The software window's own blend: the eight-, four- and one-at-a-time loops
// give the same bytes, so a processor without AVX2 (or SSE2) draws what this
// one draws.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "engine/render/blit.h"

using engine::blit::Lanes;

TEST(Blit, EveryLaneWidthBlendsTheSameBytes) {
    // Odd width: every loop leaves a tail to the one-at-a-time code.
    const int w = 37, h = 9, pitch = w * 4;
    std::vector<uint8_t> src(size_t(pitch) * h), under(src.size());
    uint32_t seed = 12345;
    auto next = [&] { return uint8_t((seed = seed * 1664525u + 1013904223u) >> 24); };
    for (size_t i = 0; i < src.size(); ++i) {
        under[i] = next();
        src[i] = next();
    }
    // Clear, opaque and in-between texels, in runs that make whole clear groups too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t& a = src[size_t(y) * pitch + size_t(x) * 4 + 3];
            if (y % 3 == 0 && x < 16) a = 0;
            if (y % 3 == 1 && x % 5 == 0) a = 255;
        }
    for (int alpha : {255, 254, 128, 1, 0}) {
        std::vector<uint8_t> out[3] = {under, under, under};
        const Lanes lanes[3] = {Lanes::Widest, Lanes::Four, Lanes::One};
        for (int i = 0; i < 3; ++i)
            engine::blit::blend(src.data(), pitch, out[i].data(), pitch, w, h, uint8_t(alpha), lanes[i]);
        EXPECT_EQ(out[0], out[2]) << "widest against one at a time, alpha " << alpha;
        EXPECT_EQ(out[1], out[2]) << "four against one at a time, alpha " << alpha;
        if (alpha == 0) {
            EXPECT_EQ(out[2], under);
        }
    }
}
