// What one frame draws: textured quads in design space, in drawing order.
// The scene fills it; a render backend consumes it.
#pragma once
#include <cstdint>
#include <vector>
#include "engine/core/texture.h"

namespace engine {

struct DrawVertex {
    float x, y;          // design points, y up
    float u, v;          // texture coordinates 0..1, v down
    uint8_t r, g, b, a;  // tint and opacity
};

struct DrawQuad {
    const Texture* texture;
    DrawVertex v[4];     // bottom-left, bottom-right, top-right, top-left
    bool blend;          // false only for opaque textures drawn fully opaque
};

using DrawList = std::vector<DrawQuad>;

}  // namespace engine
