/*
 * Trims drawings to their visible part, arranges them on one texture and writes the property list
 * describing the result. The functions share the PackItem records: trimItem sets the stored size
 * and margins, packSheet needs those sizes and fills in positions, and plistXml turns both into
 * text. They run in that order, though trimming may be left out. No pixels are copied here, so
 * drawing into the sheet must use the positions packSheet leaves behind.
 */
#include "tools/assetgen/pack.h"

#include <algorithm>
#include <sstream>

namespace assetgen {
namespace {

// Neighbours share one gap, so two frames stand 2 pixels apart, not 4.
constexpr int kPad = 2;

// Places items in rows across a sheet `width` wide; returns the height used.
int shelf(std::vector<PackItem>& items, int width) {
    int x = kPad, y = kPad, rowH = 0;
    for (PackItem& it : items) {
        // Too wide for any row. Passing this test also guarantees that an item opening a new row
        // fits there.
        if (it.w + 2 * kPad > width) return -1;
        // At width 128, items 60x50 and 60x40 land at x 2 and 64; a 30x30 one would end at 158, so
        // it opens a row at y = 2 + 50 + 2 = 54 and the height returned is 86.
        if (x + it.w + kPad > width) {
            y += rowH + kPad;
            x = kPad;
            rowH = 0;
        }
        it.x = x;
        it.y = y;
        x += it.w + kPad;
        rowH = std::max(rowH, it.h);
    }
    return y + rowH + kPad;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

void trimItem(PackItem& item, const unsigned char* alpha, int stride, int step) {
    // Copied because span overwrites item.w and item.h, which must hold the whole drawing's size
    // on entry.
    int w = item.w, h = item.h;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha[size_t(y) * stride + size_t(x) * step]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) x0 = x1 = w / 2, y0 = y1 = h / 2;   // nothing drawn: a clear pixel or two
    // One clear pixel around, then grow until the margins match in parity.
    auto span = [](int lo, int hi, int full, int& start, int& size) {
        lo = std::max(0, lo - 1), hi = std::min(full - 1, hi + 1);
        // For full = 10 and pixels 3 to 5, the clear border gives 2 to 6, size 5; the margins
        // total 5, so lo drops to 1 and the size becomes 6. The loop ends at the latest when the
        // part fills the drawing.
        while ((full - (hi - lo + 1)) % 2) {
            if (lo > 0) --lo;
            else ++hi;
        }
        start = lo, size = hi - lo + 1;
    };
    item.fullW = w, item.fullH = h;
    span(x0, x1, w, item.left, item.w);
    span(y0, y1, h, item.top, item.h);
}

bool packSheet(std::vector<PackItem>& items, int maxSide, int& sheetW, int& sheetH) {
    // Reorders the caller's vector; the stable sort keeps equal sizes in input order, so the
    // layout is repeatable.
    std::stable_sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
        return a.h != b.h ? a.h > b.h : a.w > b.w;
    });
    long bestArea = -1;
    int bestW = 0, bestH = 0;
    for (int w = 128; w <= maxSide; w *= 2) {
        int h = shelf(items, w);
        if (h < 0 || h > maxSide) continue;
        h = (h + 3) / 4 * 4;
        long area = long(w) * h;
        // On equal area the squarer sheet wins: 256x256 replaces 128x512.
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::max(w, h) < std::max(bestW, bestH))) {
            bestArea = area;
            bestW = w;
            bestH = h;
        }
    }
    if (bestArea < 0) return false;
    sheetW = bestW;
    sheetH = bestH;
    // The trials overwrote the positions, so lay out once more at the chosen width.
    shelf(items, bestW);
    return true;
}

std::string plistXml(const std::vector<PackItem>& items, const std::string& texture, int sheetW, int sheetH) {
    std::vector<const PackItem*> sorted;
    for (const PackItem& it : items) sorted.push_back(&it);
    // Sorting pointers by name leaves the packed order of items untouched.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const PackItem* it : sorted) {
        // An untrimmed item gets offset 0. With full width 10, left 1 and stored width 6, offX is
        // 1 + 3 - 5 = -1.
        int fullW = it->fullW ? it->fullW : it->w, fullH = it->fullH ? it->fullH : it->h;
        // Centre of the stored part minus the drawing's centre, y up.
        int offX = it->left + it->w / 2 - fullW / 2, offY = fullH / 2 - (it->top + it->h / 2);
        o << "        <key>" << escape(it->name) << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << it->x << "," << it->y << "},{" << it->w
          << "," << it->h << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{" << offX << "," << offY << "}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{" << it->left << "," << it->top << "},{"
          << it->w << "," << it->h << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << fullW << "," << fullH << "}</string>\n"
          << "        </dict>\n";
    }
    o << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>realTextureFileName</key>\n        <string>" << escape(texture) << "</string>\n"
      << "        <key>size</key>\n        <string>{" << sheetW << "," << sheetH << "}</string>\n"
      << "        <key>textureFileName</key>\n        <string>" << escape(texture) << "</string>\n"
      << "    </dict>\n</dict>\n</plist>\n";
    return o.str();
}

}  // namespace assetgen
