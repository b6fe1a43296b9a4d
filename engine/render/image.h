// Images as the renderer reads them back, PNG files, and how far two images
// differ (the screenshot goldens). Apart from the renderer, so that a
// platform with another renderer keeps them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A pixel buffer read back from a renderer: RGBA, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
bool savePNG(const Image& image, const std::string& path);
bool loadPNG(const std::string& path, Image& out);

// The fraction of pixels whose channels differ by more than `tolerance` in
// any channel; 1.0 when the sizes differ or a file cannot be read.
double comparePNG(const std::string& a, const std::string& b, int tolerance);
double compareImages(const Image& a, const Image& b, int tolerance);

}  // namespace engine
