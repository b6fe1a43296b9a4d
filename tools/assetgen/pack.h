// Sprite-sheet packing and the property list written beside each sheet.
#pragma once
#include <string>
#include <vector>

namespace assetgen {

struct PackItem {
    std::string name;
    int w = 0, h = 0;
    int x = 0, y = 0;  // filled in by packSheet
};

// Shelf packing, tallest first, 2 pixels of clear space around every frame.
// Picks the smallest sheet no larger than maxSide; false when nothing fits.
bool packSheet(std::vector<PackItem>& items, int maxSide, int& sheetW, int& sheetH);

// Format-2 plist: untrimmed, unrotated frames.
std::string plistXml(const std::vector<PackItem>& items, const std::string& texture, int sheetW, int sheetH);

}  // namespace assetgen
