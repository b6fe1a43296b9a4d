// Textures and quads made in code, for the renderer's tests (offscreen and
// in a real window).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "engine/engine.h"

namespace quads {

// A w x h texture of one colour.
inline engine::RefPtr<engine::Texture> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    engine::RefPtr<engine::Texture> t(engine::make<engine::Texture>());
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    t->setPixels(w, h, std::move(px));
    return t;
}

// A quad covering [x0,x1] x [y0,y1] in design space, the whole texture.
inline engine::DrawQuad quad(const engine::Texture* t, float x0, float y0, float x1, float y1, bool blend = true,
                             uint8_t alpha = 255) {
    engine::DrawQuad q;
    q.texture = t;
    q.blend = blend;
    q.v[0] = {x0, y0, 0, 1, 255, 255, 255, alpha};
    q.v[1] = {x1, y0, 1, 1, 255, 255, 255, alpha};
    q.v[2] = {x1, y1, 1, 0, 255, 255, 255, alpha};
    q.v[3] = {x0, y1, 0, 0, 255, 255, 255, alpha};
    return q;
}

}  // namespace quads
