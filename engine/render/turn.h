// Rotated quads on the software renderer, drawn as plain rectangles: SDL's
// software renderer rasterises a rotated quad as triangles, some twelve
// times slower than a rectangle copy (a spinning 78x78 tile: 154 us against
// 12.5 us). A rotated quad is snapped to one of kSteps rotation steps, its
// centre to a whole pixel, and drawn from an image of it pre-rendered at
// that step (bilinear, soft edges), kept while it is in use.
//
// Private to engine/render. Depends on core's draw list and the letterbox.
#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "engine/core/core.h"
#include "engine/render/render.h"

namespace engine {

namespace turn {

constexpr int kSteps = 180;   // 2 degrees each: at the tiles' 60 degrees a second, 30 changes a second

// A turned quad in view pixels: a parallelogram, textured, of one colour,
// not axis-aligned.
struct Shape {
    Vec2 centre;
    Vec2 e1, e2;          // corner 0 to corner 1, corner 0 to corner 3
    Vec2 t0, t1, t3;      // texture coordinates of corners 0, 1 and 3
};
bool shapeOf(const DrawQuad& q, const Letterbox& box, Shape& out);
// Snaps a turned quad in place: its rotation to the nearest step, its
// centre to a whole view pixel. False when it is not a turned quad.
bool snap(DrawQuad& q, const Letterbox& box);

// The texel rectangle a quad draws from: [x0, x1) x [y0, y1).
struct TexelRect {
    int x0, y0, x1, y1;
};
TexelRect texelsOf(const Texture& t, const Shape& s);
// A copy of the texels a quad draws from, so a picture can be made after
// the texture's pixels are let go of (a frame, not its whole sheet).
struct Texels {
    int width = 0, height = 0;   // the whole texture's, for its coordinates
    TexelRect rect{0, 0, 0, 0};
    std::vector<uint8_t> rgba;   // the rectangle's, rows of its width
};
Texels copyTexels(const Texture& t, const TexelRect& r);
// The texels look the same turned by a quarter (within a small tolerance).
bool quarterSymmetric(const Texels& t);
// Turns a square shape back by quarter turns to its first quarter: for a
// quarter-symmetric texture it draws the same picture.
void toFirstQuarter(Shape& s);

// What a snapped shape's picture depends on: texture, its coordinates and
// the edges.
using Key = std::array<int64_t, 12>;
Key keyOf(const Texture& t, const Shape& s);

// The picture of a snapped shape: straight-alpha RGBA, its top-left corner
// at (dx, dy) from the shape's centre, trimmed to what shows.
struct Picture {
    int dx = 0, dy = 0, w = 0, h = 0;
    std::vector<uint8_t> rgba;
};
Picture render(const Texels& t, const Shape& s);

}  // namespace turn

}  // namespace engine
