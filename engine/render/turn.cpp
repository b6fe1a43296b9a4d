/*
 * Turns a rotated quad into an upright picture that can be copied without rotation. shapeOf tests
 * and measures a quad, snap rewrites it onto the rotation grid, keyOf names the resulting picture,
 * and render draws it from the texels that texelsOf and copyTexels pick out. snap changes only the
 * quad, so the shape has to be measured again before it goes to keyOf or render. For a texture
 * that passes quarterSymmetric, toFirstQuarter must come before both, so that four rotations share
 * one key. Nothing is kept between calls: all state travels in the arguments.
 */
#include "engine/render/turn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace turn {

namespace {

constexpr float kPi = 3.14159265358979f;

Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 scaled(Vec2 a, float k) { return {a.x * k, a.y * k}; }

bool near(float a, float b, float eps) { return std::abs(a - b) <= eps; }

// Rounds to a whole number of 1/unit steps, so float noise smaller than a step seldom changes a
// key: 10.26 at 64 steps gives 656.64, stored as 657.
int64_t fixed(float v, float unit) { return int64_t(std::llround(double(v) * unit)); }

}  // namespace

// `out` is written only once every test has passed, so a false result leaves it as it was.
bool shapeOf(const DrawQuad& q, const Letterbox& box, Shape& out) {
    if (!q.texture) return false;
    // A Key has no colour in it and Shape has no room for one, so quads shaded from corner to
    // corner are turned down.
    for (int i = 1; i < 4; ++i)
        if (q.v[i].r != q.v[0].r || q.v[i].g != q.v[0].g || q.v[i].b != q.v[0].b || q.v[i].a != q.v[0].a)
            return false;
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = box.designToView({q.v[i].x, q.v[i].y});
    // Any side along an axis: SDL blits it (or it is no rectangle turned).
    if (near(p[0].x, p[1].x, 1e-3f) || near(p[0].y, p[1].y, 1e-3f)) return false;
    // In a parallelogram corner 2 is p1 + p3 - p0. With (0,0), (3,4) and (-4,3) it must lie at
    // (-1,7), give or take 0.01 pixel.
    Vec2 far = sub(add(p[1], p[3]), p[0]);
    if (!near(far.x, p[2].x, 0.01f) || !near(far.y, p[2].y, 0.01f)) return false;
    const DrawVertex &a = q.v[0], &b = q.v[1], &c = q.v[2], &d = q.v[3];
    // Shape stores no coordinates for corner 2, so they too must follow from the other three.
    if (!near(b.u + d.u - a.u, c.u, 1e-5f) || !near(b.v + d.v - a.v, c.v, 1e-5f)) return false;
    // Texture coordinates along the texel axes (a frame stored turned too).
    bool straight = (a.u == d.u && b.u != a.u && a.v == b.v) || (a.u == b.u && d.u != a.u && a.v == d.v);
    if (!straight) return false;
    out.centre = scaled(add(p[0], p[2]), 0.5f);
    out.e1 = sub(p[1], p[0]);
    out.e2 = sub(p[3], p[0]);
    out.t0 = {a.u, a.v};
    out.t1 = {b.u, b.v};
    out.t3 = {d.u, d.v};
    return true;
}

// Measures both edges, rounds their angles and lengths, and rebuilds the corners around the
// rounded centre. With 2-degree steps an edge at 30.7 degrees becomes 30. One at 0.4 becomes
// level, and shapeOf then answers false for the snapped quad.
bool snap(DrawQuad& q, const Letterbox& box) {
    Shape s;
    if (!shapeOf(q, box, s) || box.scale <= 0) return false;
    // Made again from whole steps and lengths in 1/64 pixels, so a quad
    // that stays within one step gives the same corners bit for bit.
    float step = 2 * kPi / kSteps;
    float a1 = std::atan2(s.e1.y, s.e1.x), a2 = std::atan2(s.e2.y, s.e2.x);
    // The angle between the edges is rounded on its own, which keeps skewed and mirrored quads as
    // they are. It may come out as -270 instead of 90 degrees; the direction is the same.
    float turn1 = std::round(a1 / step) * step, between = std::round((a2 - a1) / step) * step;
    float l1 = std::round(std::hypot(s.e1.x, s.e1.y) * 64) / 64, l2 = std::round(std::hypot(s.e2.x, s.e2.y) * 64) / 64;
    Vec2 e1{l1 * std::cos(turn1), l1 * std::sin(turn1)};
    Vec2 e2{l2 * std::cos(turn1 + between), l2 * std::sin(turn1 + between)};
    // A picture's offset from the centre is in whole pixels, so the centre must be whole for the
    // copy to land on the pixel grid.
    Vec2 centre{std::round(s.centre.x), std::round(s.centre.y)};
    Vec2 p0 = sub(centre, scaled(add(e1, e2), 0.5f));
    // Same corner order as before, because each vertex keeps its texture coordinates and colour.
    Vec2 p[4] = {p0, add(p0, e1), add(add(p0, e1), e2), add(p0, e2)};
    for (int i = 0; i < 4; ++i) {
        // Back from view pixels to design units, where y grows upwards: with scale 2, box.y 10 and
        // design height 320, view y 110 becomes 320 - 50 = 270.
        q.v[i].x = (p[i].x - box.x) / box.scale;
        q.v[i].y = box.design.height - (p[i].y - box.y) / box.scale;
    }
    return true;
}

// Takes minimum and maximum because a frame may be stored turned or mirrored, so corner 0 need not
// have the smallest coordinates. In a texture 256 wide, u from 0.25 to 0.5 gives texels 64 to 128.
TexelRect texelsOf(const Texture& t, const Shape& s) {
    float u0 = std::min({s.t0.x, s.t1.x, s.t3.x}), u1 = std::max({s.t0.x, s.t1.x, s.t3.x});
    float v0 = std::min({s.t0.y, s.t1.y, s.t3.y}), v1 = std::max({s.t0.y, s.t1.y, s.t3.y});
    TexelRect r{int(std::lround(u0 * float(t.width))), int(std::lround(v0 * float(t.height))),
                int(std::lround(u1 * float(t.width))), int(std::lround(v1 * float(t.height)))};
    // The low bound is clamped first and then limits the high one, so the rectangle can be empty
    // but never inverted.
    r.x0 = std::clamp(r.x0, 0, t.width), r.x1 = std::clamp(r.x1, r.x0, t.width);
    r.y0 = std::clamp(r.y0, 0, t.height), r.y1 = std::clamp(r.y1, r.y0, t.height);
    return r;
}

// `r` must lie inside the texture, as texelsOf ensures. If the texture holds fewer bytes than its
// size needs, the result is empty, and render makes an empty picture of it.
Texels copyTexels(const Texture& t, const TexelRect& r) {
    Texels out;
    if (t.pixels.size() < size_t(t.width) * t.height * 4) return out;
    out.width = t.width, out.height = t.height, out.rect = r;
    size_t row = size_t(r.x1 - r.x0) * 4;
    out.rgba.resize(row * size_t(r.y1 - r.y0));
    for (int y = r.y0; y < r.y1; ++y)
        std::copy_n(&t.pixels[(size_t(y) * t.width + size_t(r.x0)) * 4], row, &out.rgba[size_t(y - r.y0) * row]);
    return out;
}

// Compares each texel with the one a quarter turn away: for n = 4, (1,0) with (3,1). Empty or
// non-square rectangles are never symmetric.
bool quarterSymmetric(const Texels& t) {
    const TexelRect& r = t.rect;
    int n = r.x1 - r.x0;
    if (n <= 0 || n != r.y1 - r.y0 || t.rgba.size() < size_t(n) * n * 4) return false;
    auto at = [&](int x, int y) { return &t.rgba[(size_t(y) * n + size_t(x)) * 4]; };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const uint8_t *a = at(x, y), *b = at(n - 1 - y, x);
            for (int c = 0; c < 4; ++c) {
                // Compared as they show: colour weighted by alpha.
                int pa = c == 3 ? a[3] : a[c] * a[3] / 255, pb = c == 3 ? b[3] : b[c] * b[3] / 255;
                // Neighbours in a cycle of four may differ by 12, so texels half a turn apart may
                // differ by up to 24.
                if (std::abs(pa - pb) > 12) return false;
            }
        }
    }
    return true;
}

// Edges of unequal length are left alone, since a quarter turn would change the outline. kSteps
// must divide by 4.
void toFirstQuarter(Shape& s) {
    if (!near(std::hypot(s.e1.x, s.e1.y), std::hypot(s.e2.x, s.e2.y), 0.01f)) return;
    float step = 2 * kPi / kSteps;
    int index = int(std::lround(std::atan2(s.e1.y, s.e1.x) / step));
    // The double modulo brings negative angles into range: -30 degrees is step -15, then 165,
    // which is 3 quarters of 45 steps, and turning back leaves 60 degrees.
    int quarters = ((index % kSteps) + kSteps) % kSteps / (kSteps / 4);
    // A quarter turn back is exact: (x, y) -> (y, -x).
    for (int i = 0; i < quarters; ++i) {
        s.e1 = {s.e1.y, -s.e1.x};
        s.e2 = {s.e2.y, -s.e2.x};
    }
}

// The centre is left out, so a quad that only moves keeps its key.
Key keyOf(const Texture& t, const Shape& s) {
    constexpr float kUv = 1 << 20, kPx = 64;
    return {int64_t(t.id),       int64_t(t.version),      fixed(s.t0.x, kUv),   fixed(s.t0.y, kUv),
            fixed(s.t1.x, kUv),  fixed(s.t1.y, kUv),      fixed(s.t3.x, kUv),   fixed(s.t3.y, kUv),
            fixed(s.e1.x, kPx),  fixed(s.e1.y, kPx),      fixed(s.e2.x, kPx),   fixed(s.e2.y, kPx)};
}

// The picture stays empty when there are too few texels, the edges are parallel or nothing is
// visible.
Picture render(const Texels& t, const Shape& s) {
    Picture out;
    const TexelRect& r = t.rect;
    if (t.rgba.size() < size_t(r.x1 - r.x0) * size_t(r.y1 - r.y0) * 4) return out;
    // The corners relative to the centre, and the box around them with a pixel for the soft edge.
    Vec2 p0 = scaled(add(s.e1, s.e2), -0.5f);
    float xs[4] = {p0.x, p0.x + s.e1.x, p0.x + s.e1.x + s.e2.x, p0.x + s.e2.x};
    float ys[4] = {p0.y, p0.y + s.e1.y, p0.y + s.e1.y + s.e2.y, p0.y + s.e2.y};
    int x0 = int(std::floor(*std::min_element(xs, xs + 4))) - 1, x1 = int(std::ceil(*std::max_element(xs, xs + 4))) + 1;
    int y0 = int(std::floor(*std::min_element(ys, ys + 4))) - 1, y1 = int(std::ceil(*std::max_element(ys, ys + 4))) + 1;
    int w = x1 - x0, h = y1 - y0;
    float det = s.e1.x * s.e2.y - s.e1.y * s.e2.x;
    if (w <= 0 || h <= 0 || std::abs(det) < 1e-6f || r.x1 <= r.x0 || r.y1 <= r.y0) return out;
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    // A view point to texels: (a, b) along the edges, then the texture coordinates.
    Vec2 du = sub(s.t1, s.t0), dv = sub(s.t3, s.t0);
    float tw = float(t.width), th = float(t.height);
    // Texels outside the rectangle add nothing, which fades the border to clear and keeps
    // neighbouring frames of a sheet out of the picture.
    auto texel = [&](int x, int y, float (&acc)[4], float weight) {
        if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1 || weight <= 0) return;
        const uint8_t* c = &t.rgba[(size_t(y - r.y0) * size_t(r.x1 - r.x0) + size_t(x - r.x0)) * 4];
        float a = float(c[3]) * weight;
        acc[0] += float(c[0]) * a, acc[1] += float(c[1]) * a, acc[2] += float(c[2]) * a, acc[3] += a;
    };
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            Vec2 d = sub({float(x0 + i) + 0.5f, float(y0 + j) + 0.5f}, p0);
            // Solves d = a * e1 + b * e2 by Cramer's rule. With e1 (3,4), e2 (-4,3) and d (-1,7),
            // det is 25 and a = b = 1, the far corner.
            float a = (d.x * s.e2.y - d.y * s.e2.x) / det, b = (s.e1.x * d.y - s.e1.y * d.x) / det;
            // Texel centres lie at halves, hence the 0.5 taken off: sx = 10.25 mixes three
            // quarters of texel 10 with one quarter of texel 11.
            float sx = (s.t0.x + du.x * a + dv.x * b) * tw - 0.5f, sy = (s.t0.y + du.y * a + dv.y * b) * th - 0.5f;
            int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            float fx = sx - float(ix), fy = sy - float(iy);
            float acc[4] = {0, 0, 0, 0};
            // Premultiplied, so the clear texels around a frame add no colour.
            texel(ix, iy, acc, (1 - fx) * (1 - fy));
            texel(ix + 1, iy, acc, fx * (1 - fy));
            texel(ix, iy + 1, acc, (1 - fx) * fy);
            texel(ix + 1, iy + 1, acc, fx * fy);
            // Alpha that would round to 0 is skipped, which also keeps the division below away
            // from zero and the trimmed box tight.
            if (acc[3] < 0.5f) continue;
            uint8_t* o = &px[(size_t(j) * w + size_t(i)) * 4];
            for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::clamp(acc[c] / acc[3] + 0.5f, 0.f, 255.f));
            o[3] = uint8_t(std::clamp(acc[3] + 0.5f, 0.f, 255.f));
            minX = std::min(minX, i), maxX = std::max(maxX, i), minY = std::min(minY, j), maxY = std::max(maxY, j);
        }
    }
    if (maxX < 0) return out;
    out.dx = x0 + minX;
    out.dy = y0 + minY;
    out.w = maxX - minX + 1;
    out.h = maxY - minY + 1;
    out.rgba.resize(size_t(out.w) * out.h * 4);
    for (int j = 0; j < out.h; ++j)
        std::copy_n(&px[(size_t(minY + j) * w + size_t(minX)) * 4], size_t(out.w) * 4,
                    &out.rgba[size_t(j) * out.w * 4]);
    return out;
}

}  // namespace turn
}  // namespace engine
