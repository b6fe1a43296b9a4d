// Sprite-sheet packing and the property list written beside each sheet.
#pragma once
#include <string>
#include <vector>

namespace assetgen {

struct PackItem {
    std::string name;
    int w = 0, h = 0;            // the stored (trimmed) size
    int x = 0, y = 0;            // filled in by packSheet
    int left = 0, top = 0;       // where the stored part lies in the drawing
    int fullW = 0, fullH = 0;    // the drawing's size; 0 means w x h
};

// The part of a drawing worth storing: its non-transparent pixels with a
// clear pixel around them (so filtering at the edge sees what it saw
// before), the margins even on each axis so the frame's offset stays whole.
// `alpha` is row-major, `stride` bytes a row, one byte a pixel at `step`.
void trimItem(PackItem& item, const unsigned char* alpha, int stride, int step);

// Shelf packing, tallest first, 2 pixels of clear space around every frame.
// Picks the smallest sheet no larger than maxSide; false when nothing fits.
bool packSheet(std::vector<PackItem>& items, int maxSide, int& sheetW, int& sheetH);

// Format-2 plist: unrotated frames, trimmed as trimItem left them.
std::string plistXml(const std::vector<PackItem>& items, const std::string& texture, int sheetW, int sheetH);

}  // namespace assetgen
