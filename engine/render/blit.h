// Unscaled rectangles of RGBA texels copied or blended onto a surface of
// blue, green, red and a spare byte (SDL's RGB888 and ARGB8888 on little
// endian, what an X11 window shows), for the software window: SDL's own
// blitter converts and blends pixel by pixel, this does four at a time.
//
// Private to engine/render.
#pragma once
#include <cstdint>
#include <vector>

namespace engine::blit {

// w x h texels from src (R, G, B, A bytes) to dst: copied (opaque), or
// blended by their alpha times `alpha` (0..255) over what dst holds.
void copy(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h);
void blend(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h, uint8_t alpha);

// For each tile x tile block of a w x h RGBA image, row by row: 1 when any
// of its texels has alpha, else 0.
std::vector<uint8_t> clearBlocks(const uint8_t* rgba, int w, int h, int tile);

}  // namespace engine::blit
