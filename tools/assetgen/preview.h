// Mock screens from the drawn pack, for judging the art in place.
#pragma once
#include <cairo.h>
#include <functional>
#include <string>

namespace assetgen {

// Finds a drawn image file (image = true) or sheet frame by name; null if absent.
using Lookup = std::function<cairo_surface_t*(bool image, const std::string& name)>;
void writePreviews(const Lookup& find, const std::string& dir);

}  // namespace assetgen
