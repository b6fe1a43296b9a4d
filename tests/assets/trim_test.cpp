// The packer stores only the drawn part of each frame; the engine must put
// that part back exactly where it was in the whole drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/engine.h"
#include "engine/render/render.h"
#include "tools/assetgen/pack.h"

namespace fs = std::filesystem;

namespace {

struct TrimCase {
    const char* what;
    int w, h;
    std::vector<std::pair<int, int>> drawn;   // pixels with alpha
    int left, top, keptW, keptH;
};

assetgen::PackItem trimmed(const TrimCase& c) {
    std::vector<unsigned char> alpha(size_t(c.w) * c.h, 0);
    for (auto [x, y] : c.drawn) alpha[size_t(y) * c.w + x] = 200;
    assetgen::PackItem item{"f.png", c.w, c.h};
    assetgen::trimItem(item, alpha.data(), c.w, 1);
    return item;
}

}  // namespace

TEST(Trim, KeepsTheDrawnPartWithAClearPixelAroundAndEvenMargins) {
    const TrimCase cases[] = {
        // x: 5..7 widened to 4..7 so 6 pixels are cut; y: 1..3 widened to 0..3.
        {"one dot", 10, 8, {{6, 2}}, 4, 0, 4, 4},
        {"a dot in the corner", 5, 5, {{0, 0}}, 0, 0, 3, 3},
        {"drawn to every edge", 6, 4, {{0, 0}, {5, 3}}, 0, 0, 6, 4},
        {"nothing drawn", 62, 62, {}, 29, 29, 4, 4},
        {"odd sizes", 9, 7, {{4, 3}}, 3, 2, 3, 3},
    };
    for (const TrimCase& c : cases) {
        assetgen::PackItem item = trimmed(c);
        EXPECT_EQ(item.left, c.left) << c.what;
        EXPECT_EQ(item.top, c.top) << c.what;
        EXPECT_EQ(item.w, c.keptW) << c.what;
        EXPECT_EQ(item.h, c.keptH) << c.what;
        EXPECT_EQ(item.fullW, c.w) << c.what;
        EXPECT_EQ(item.fullH, c.h) << c.what;
        EXPECT_EQ((c.w - item.w) % 2, 0) << c.what;
        EXPECT_EQ((c.h - item.h) % 2, 0) << c.what;
    }
}

// A trimmed frame written by the packer and read by the engine: the sprite
// keeps the whole drawing's size and draws the kept part at its old place.
TEST(Trim, TheEngineDrawsATrimmedFrameWhereItWasDrawn) {
    char tmpl[] = "/tmp/gloam-trim-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    TrimCase dot{"", 10, 8, {{6, 2}}, 0, 0, 0, 0};
    std::vector<assetgen::PackItem> items{trimmed(dot)};
    int sheetW = 0, sheetH = 0;
    ASSERT_TRUE(assetgen::packSheet(items, 128, sheetW, sheetH));
    engine::Image sheet;
    sheet.width = sheetW;
    sheet.height = sheetH;
    sheet.rgba.assign(size_t(sheetW) * sheetH * 4, 255);
    ASSERT_TRUE(engine::savePNG(sheet, (root / "s.png").string()));
    std::ofstream(root / "s.plist") << assetgen::plistXml(items, "s.png", sheetW, sheetH);

    engine::Files::get().setRoot(root.string());
    ASSERT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithFile("s.plist"));
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("f.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 10);
    EXPECT_EQ(sprite->getContentSize().height, 8);
    sprite->setAnchorPoint({0, 0});
    engine::DrawList list;
    sprite->visit(list, engine::Affine(), 255, {255, 255, 255});
    ASSERT_EQ(list.size(), 1u);
    // Kept: x 4..8 and rows 0..4 from the top, so y up 4..8.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const engine::DrawVertex& v : list[0].v) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_FLOAT_EQ(minX, 4);
    EXPECT_FLOAT_EQ(maxX, 8);
    EXPECT_FLOAT_EQ(minY, 4);
    EXPECT_FLOAT_EQ(maxY, 8);

    engine::SpriteFrameCache::get().clear();
    engine::TextureCache::get().clear();
    engine::Files::get().clear();
    fs::remove_all(root);
}
