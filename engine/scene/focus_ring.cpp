// The focus outline: a small rounded-ring texture made once, stretched
// around the box in nine pieces so the corners keep their shape.
#include <algorithm>
#include <cmath>

#include "engine/scene/scene.h"

namespace engine {

void appendQuad(DrawList& out, const Texture* tex, const Affine& toWorld, float x0, float y0, float x1,
                float y1, const float uv[4][2], int opacity, Color3B color);

namespace {

constexpr int kSide = 24;        // texture pixels
constexpr float kCorner = 10;    // pixels of each corner piece, and its points
constexpr float kOutset = 2;     // points outside the box

// Dark, bright, dark bands from the edge inwards, so the ring reads on any
// background; alpha 0..255 by the distance inside the rounded edge.
void bandColour(float inset, uint8_t& grey, uint8_t& alpha) {
    grey = 0;
    alpha = 0;
    if (inset < 0 || inset >= 6) return;
    if (inset < 1.5f) {
        alpha = 170;
    } else if (inset < 4.5f) {
        grey = 255;
        alpha = 255;
    } else {
        alpha = 110;
    }
}

// Distance of a point inside the edge of the texture's rounded square.
float insetAt(float x, float y) {
    const float half = kSide / 2.0f, radius = 8;
    float qx = std::abs(x - half) - (half - radius), qy = std::abs(y - half) - (half - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return radius - outside;
}

// Four by four samples a pixel, for soft edges.
Texture* ringTexture() {
    static RefPtr<Texture> texture;
    if (texture) return texture.get();
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            float grey = 0, alpha = 0;
            for (int s = 0; s < 16; ++s) {
                uint8_t g, a;
                bandColour(insetAt(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4), g, a);
                grey += g * a;
                alpha += a;
            }
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            uint8_t g = alpha > 0 ? uint8_t(grey / alpha) : 0;
            p[0] = p[1] = p[2] = g;
            p[3] = uint8_t(alpha / 16);
        }
    }
    texture = RefPtr<Texture>(make<Texture>());
    texture->name = "focus ring";
    texture->setPixels(kSide, kSide, std::move(rgba));
    return texture.get();
}

}  // namespace

FocusRing* FocusRing::create() { return make<FocusRing>(); }

void FocusRing::draw(DrawList& out, const Affine& toWorld, int opacity, Color3B color) {
    Texture* tex = ringTexture();
    Size size = getContentSize();
    float w = size.width + 2 * kOutset, h = size.height + 2 * kOutset;
    float cx = std::min(kCorner, w / 2), cy = std::min(kCorner, h / 2);
    const float xs[4] = {-kOutset, -kOutset + cx, -kOutset + w - cx, -kOutset + w};
    const float ys[4] = {-kOutset, -kOutset + cy, -kOutset + h - cy, -kOutset + h};
    const float us[4] = {0, cx / kSide, 1 - cx / kSide, 1};
    // Texture rows run top to bottom, the points bottom to top.
    const float vs[4] = {1, 1 - cy / kSide, cy / kSide, 0};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;  // the hollow middle
            float uv[4][2] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            appendQuad(out, tex, toWorld, xs[i], ys[j], xs[i + 1], ys[j + 1], uv, opacity, color);
        }
    }
}

}  // namespace engine
