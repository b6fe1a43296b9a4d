// Private to engine/asset: the sprite-sheet property-list reader, apart from
// the caches so it can be fuzzed and tested on bytes alone.
#pragma once
#include <string>
#include <vector>
#include "engine/core/geometry.h"

namespace engine {

struct SheetFrame {
    std::string name;
    Rect rect;            // unrotated width and height, texture pixels, y down
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

struct SheetData {
    int format = 0;
    std::string texture;                  // from the metadata, or ""
    std::vector<SheetFrame> frames;
    std::vector<std::string> skipped;     // "'name': reason", one per frame left out
};

// False with `error` set when the whole sheet is unusable.
bool parseSpriteSheet(const char* data, size_t size, SheetData& out, std::string& error);

}  // namespace engine
