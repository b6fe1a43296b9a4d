// The sprite-sheet reader on arbitrary bytes: it must never crash, and every
// frame it accepts has sizes that are finite and not negative.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/asset/sprite_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SheetData sheet;
    std::string error;
    if (!engine::parseSpriteSheet(reinterpret_cast<const char*>(data), size, sheet, error)) return 0;
    if (sheet.format < 0 || sheet.format > 3) abort();
    for (const engine::SheetFrame& f : sheet.frames) {
        const float values[] = {f.rect.origin.x, f.rect.origin.y, f.rect.size.width, f.rect.size.height,
                                f.offset.x, f.offset.y, f.originalSize.width, f.originalSize.height};
        for (float v : values)
            if (!std::isfinite(v)) abort();
        if (f.rect.size.width < 0 || f.rect.size.height < 0 || f.originalSize.width < 0 ||
            f.originalSize.height < 0 || f.name.empty())
            abort();
    }
    return 0;
}
