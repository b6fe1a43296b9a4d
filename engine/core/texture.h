// Decoded image data shared by sprites and the renderer. Pixels are RGBA,
// 8 bits a channel, straight (not premultiplied) alpha, rows top to bottom.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/core/ref.h"

namespace engine {

class Texture : public Ref {
public:
    std::string name;              // the file it came from, or a label's text
    int width = 0, height = 0;     // pixels
    float density = 1;             // pixels a design point: 2 for the 2x pack
    std::vector<uint8_t> pixels;   // width * height * 4
    bool opaque = false;           // every alpha is 255: drawn without blending
    bool transparent = false;      // every alpha is 0: nothing to draw
    uint64_t id = 0;               // unique for the process
    uint32_t version = 0;          // bumped when the pixels change

    Texture();
    void setPixels(int w, int h, std::vector<uint8_t> rgba);
    // The size in design points, which is what sprites and frames measure.
    float pointWidth() const { return float(width) / density; }
    float pointHeight() const { return float(height) / density; }
};

}  // namespace engine
