// Unscaled rectangles of texels copied or blended onto a surface, for the
// software window: both hold blue, green, red and alpha bytes (SDL's
// ARGB8888, and the RGB888 an X11 window shows, on little endian). SDL's own
// blitter blends pixel by pixel; these do four at a time.
//
// Private to engine/render.
#pragma once
#include <cstdint>
#include <vector>

namespace engine::blit {

// w x h texels from src to dst: copied (opaque), or blended by their alpha
// times `alpha` (0..255) over what dst holds.
void copy(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h);
// Lanes: how many pixels at a time, the widest this processor has unless
// told fewer (every width gives the same pixels; the tests hold them to it).
enum class Lanes { Widest, Four, One };
// True when this processor runs the AVX2 loops (asked once).
bool hasAvx2();
void blend(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h, uint8_t alpha,
           Lanes lanes = Lanes::Widest);
// R, G, B, A bytes (an image as decoded) to B, G, R, A, or back.
void swapRedBlue(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h);

// For each tile x tile block of a w x h RGBA image, row by row: 1 when any
// of its texels has alpha, else 0.
std::vector<uint8_t> clearBlocks(const uint8_t* rgba, int w, int h, int tile);

}  // namespace engine::blit
