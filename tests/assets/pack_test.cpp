// The built asset pack against its manifest and against the game's sources:
// every name the manifest lists loads through the engine at its listed size,
// and every asset name the game's code spells out is in the manifest.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/window.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "tools/assetgen/manifest.h"

namespace fs = std::filesystem;

namespace {

std::vector<assetgen::Entry> manifest() {
    std::string error;
    auto entries = assetgen::readManifest(std::string(GLOAM_TEST_SOURCE_DIR) + "/data/assets/manifest.txt", error);
    EXPECT_EQ(error, "");
    return entries;
}

std::vector<assetgen::Entry> entriesOf(const std::string& kind) {
    std::vector<assetgen::Entry> out;
    for (const auto& e : manifest())
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Every name a game asset can be asked for: image files, frames, sheets, sounds, fonts.
std::set<std::string> manifestNames() {
    std::set<std::string> names;
    for (const auto& e : manifest()) {
        names.insert(e.name);
        if (e.kind == "sheet") names.insert(e.sheet);
    }
    return names;
}

class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Files::get().clear();
        engine::TextureCache::get().clear();
        engine::SpriteFrameCache::get().clear();
        engine::Files::get().setRoot(GLOAM_TEST_ASSET_DIR);
        ASSERT_TRUE(engine::Files::get().loadAliases("aliases.txt")) << "build the asset_pack target first";
    }
    void TearDown() override {
        engine::SpriteFrameCache::get().clear();
        engine::TextureCache::get().clear();
        engine::Files::get().clear();
    }
    void loadSheets() {
        for (const auto& e : entriesOf("sheet"))
            ASSERT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithFile(e.sheet)) << e.sheet;
    }
};

TEST_F(PackTest, ImageFilesDecodeAtTheirListedSize) {
    auto images = entriesOf("image");
    ASSERT_GT(images.size(), 50u);
    for (const auto& e : images) {
        engine::Texture* t = engine::TextureCache::get().image(e.name);
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->width, e.width) << e.name;
        EXPECT_EQ(t->height, e.height) << e.name;
    }
}

TEST_F(PackTest, EveryFrameIsInItsOwnSheetAtItsListedSize) {
    auto& cache = engine::SpriteFrameCache::get();
    for (const auto& sheet : entriesOf("sheet")) {
        cache.clear();
        ASSERT_TRUE(cache.addSpriteFramesWithFile(sheet.sheet)) << sheet.sheet;
        engine::Texture* tex = engine::TextureCache::get().image(sheet.name);
        ASSERT_NE(tex, nullptr) << sheet.name;
        EXPECT_LE(tex->width, 2048) << sheet.name;
        EXPECT_LE(tex->height, 2048) << sheet.name;
        for (const auto& e : entriesOf("frame")) {
            if (e.sheet != sheet.sheet) continue;
            const engine::SpriteFrame* f = cache.frame(e.name);
            ASSERT_NE(f, nullptr) << e.name << " in " << sheet.sheet;
            EXPECT_EQ(f->originalSize.width, e.width) << e.name;
            EXPECT_EQ(f->originalSize.height, e.height) << e.name;
            EXPECT_FALSE(f->rotated) << e.name;
            EXPECT_LE(f->rect.origin.x + f->rect.size.width, tex->width) << e.name;
            EXPECT_LE(f->rect.origin.y + f->rect.size.height, tex->height) << e.name;
        }
    }
}

// The fraction of 8x8 blocks of `one` within (x0, y0, w, h) whose mean
// colour (premultiplied) differs by more than 32 from the same area of
// `two`, a picture of twice the pixels. Blocks wash out where hinting puts
// a glyph (1x text lays out on whole pixels, so a long line drifts by a few);
// a drawing moved or scaled wrong differs whole.
double blockDifference(const engine::Image& one, const engine::Image& two, int x0, int y0, int w, int h) {
    auto mean = [](const engine::Image& im, int bx, int by, int size, int c) {
        int sum = 0;
        for (int y = by; y < by + size; ++y)
            for (int x = bx; x < bx + size; ++x) {
                const uint8_t* p = &im.rgba[(size_t(y) * im.width + x) * 4];
                sum += c == 3 ? p[3] : p[c] * p[3] / 255;
            }
        return sum / (size * size);
    };
    int blocks = 0, far = 0;
    for (int y = y0; y + 8 <= y0 + h; y += 8)
        for (int x = x0; x + 8 <= x0 + w; x += 8) {
            ++blocks;
            for (int c = 0; c < 4; ++c)
                if (std::abs(mean(one, x, y, 8, c) - mean(two, x * 2, y * 2, 16, c)) > 32) {
                    ++far;
                    break;
                }
        }
    return blocks ? double(far) / blocks : 0;
}

// The 2x pack: every image and sheet again at twice the pixels, drawn from
// the same vectors in the same layout (every frame of a sheet where the 1x
// sheet has it, doubled), so that halved it matches the 1x picture.
TEST_F(PackTest, TwoXPicturesAreTheOnesAtTwiceThePixels) {
    fs::path root = GLOAM_TEST_ASSET_DIR;
    auto load = [&](const std::string& name, engine::Image& one, engine::Image& two) {
        ASSERT_TRUE(engine::loadPNG((root / name).string(), one)) << name;
        ASSERT_TRUE(engine::loadPNG((root / "2x" / name).string(), two)) << "2x/" << name;
        ASSERT_EQ(two.width, one.width * 2) << name;
        ASSERT_EQ(two.height, one.height * 2) << name;
    };
    for (const auto& e : entriesOf("image")) {
        engine::Image one, two;
        load(e.name, one, two);
        EXPECT_LT(blockDifference(one, two, 0, 0, one.width, one.height), 0.08) << e.name;
    }
    loadSheets();
    for (const auto& sheet : entriesOf("sheet")) {
        engine::Image one, two;
        load(sheet.name, one, two);
        for (const auto& e : entriesOf("frame")) {
            if (e.sheet != sheet.sheet) continue;
            const engine::SpriteFrame* f = engine::SpriteFrameCache::get().frame(e.name);
            ASSERT_NE(f, nullptr) << e.name;
            double d = blockDifference(one, two, int(f->rect.origin.x), int(f->rect.origin.y),
                                       int(f->rect.size.width), int(f->rect.size.height));
            EXPECT_LT(d, 0.4) << e.name << " in " << sheet.name;
        }
    }
}

TEST_F(PackTest, SoundsResolveToWaveFiles) {
    auto sounds = entriesOf("sound");
    ASSERT_GE(sounds.size(), 29u);
    for (const auto& e : sounds) {
        ASSERT_NE(engine::Files::get().resolve(e.name), "") << e.name;
        std::vector<uint8_t> data;
        ASSERT_TRUE(engine::Files::get().readFile(e.name, data)) << e.name;
        ASSERT_GT(data.size(), 44u) << e.name;
        EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "RIFF") << e.name;
        EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 12), "WAVE") << e.name;
        // The mixer opens at the pack's rate and channels, so nothing is resampled at load.
        auto le = [&](size_t at, int bytes) {
            int v = 0;
            for (int i = bytes - 1; i >= 0; --i) v = v << 8 | data[at + size_t(i)];
            return v;
        };
        EXPECT_EQ(le(22, 2), engine::kPackChannels) << e.name;
        EXPECT_EQ(le(24, 4), engine::kPackRate) << e.name;
        EXPECT_EQ(le(34, 2), 16) << e.name;
    }
}

TEST_F(PackTest, FontsResolveAndOpen) {
    for (const auto& e : entriesOf("font")) {
        EXPECT_NE(engine::Files::get().resolve(e.name), "") << e.name;
        EXPECT_NE(engine::Font::get(e.name, 17), nullptr) << e.name;
    }
    // The menu's countdown relies on the bold font giving every digit one advance.
    engine::Font* bold = engine::Font::get("tahomabd.ttf", 15);
    ASSERT_NE(bold, nullptr);
    for (char d = '1'; d <= '9'; ++d) EXPECT_EQ(bold->textWidth(std::string(1, d)), bold->textWidth("0")) << d;
}

// Names the game builds with a number (printf patterns, frame animations).
TEST_F(PackTest, NumberedSeriesAreComplete) {
    loadSheets();
    struct Series {
        const char* prefix;
        int first, last;
        bool frames;
    };
    const Series series[] = {
        {"char_anim/character4_", 1, 3, true}, {"char_anim/character1_", 1, 4, true},
        {"char_anim/character2_", 1, 4, true}, {"char_anim/character3_", 1, 4, true},
        {"Effect/effect0100", 1, 12, true},    {"star100", 1, 18, true},
        {"star200", 1, 22, true},              {"star300", 1, 26, true},
        {"star400", 1, 30, true},              {"Pdust_", 1, 24, true},
        {"icon00", 1, 28, true},               {"starEff00", 1, 22, true},
        {"credits/credits_", 1, 17, true},     {"popup", 1, 9, false},
    };
    auto& cache = engine::SpriteFrameCache::get();
    for (const Series& s : series)
        for (int i = s.first; i <= s.last; ++i) {
            char name[96];
            if (s.frames) std::snprintf(name, sizeof name, i < 10 ? "%s0%d.png" : "%s%d.png", s.prefix, i);
            else std::snprintf(name, sizeof name, "%s%d.png", s.prefix, i);
            if (s.frames) EXPECT_TRUE(cache.hasFrame(name)) << name;
            else EXPECT_NE(engine::Files::get().resolve(name), "") << name;
        }
    for (int n = 1; n <= 10; ++n) {
        std::string note = "Sounds/MATCH 3 MUSICAL NOTE " + std::to_string(n) + " NEW .mp3";
        EXPECT_NE(engine::Files::get().resolve(note), "") << note;
    }
}

// The board's cell is the tile image's size and specials replace tiles in place.
TEST_F(PackTest, TilesShareTheBoardCellSize) {
    loadSheets();
    engine::Texture* blank = engine::TextureCache::get().image("character_blank.png");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->width, 62);
    EXPECT_EQ(blank->height, 62);
    for (const auto& e : entriesOf("frame")) {
        bool tile = e.name.rfind("POWERUPS/", 0) == 0 || e.name.rfind("char_anim/", 0) == 0;
        if (!tile) continue;
        const engine::SpriteFrame* f = engine::SpriteFrameCache::get().frame(e.name);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->originalSize.width, 62) << e.name;
        EXPECT_EQ(f->originalSize.height, 62) << e.name;
    }
}

// String literals of the game's sources that name an asset.
std::vector<std::pair<std::string, std::string>> gameAssetLiterals() {
    std::vector<std::pair<std::string, std::string>> out;
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    const std::regex asset(R"(.*\.(png|plist|mp3|ttf)$|^arial$)");
    fs::path root = fs::path(GLOAM_TEST_SOURCE_DIR) / "game";
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(f.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string src = text.str();
        for (auto it = std::sregex_iterator(src.begin(), src.end(), literal); it != std::sregex_iterator(); ++it) {
            std::string s = (*it)[1];
            if (s.find('%') == std::string::npos && std::regex_match(s, asset))
                out.push_back({s, fs::relative(f.path(), root).string()});
        }
    }
    return out;
}

TEST(PackManifest, EveryAssetNameInTheGameIsListed) {
    std::set<std::string> names = manifestNames();
    auto literals = gameAssetLiterals();
    EXPECT_GT(literals.size(), 100u) << "the game's sources were not found";
    for (const auto& [name, file] : literals) EXPECT_TRUE(names.count(name)) << "\"" << name << "\" in game/" << file;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The launcher, the window and the icons carry one name, or the desktop
// shows the running game as a stranger with a generic icon.
TEST(DesktopIdentity, EntryWindowAndIconsShareTheAppId) {
    std::string id = app::kAppId;
    fs::path entry = fs::path(GLOAM_TEST_SOURCE_DIR) / "data/desktop" / (id + ".desktop");
    std::string text = readText(entry);
    ASSERT_FALSE(text.empty()) << entry;
    EXPECT_NE(text.find("\nIcon=" + id + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nStartupWMClass=" + id + "\n"), std::string::npos);
    fs::path icons = fs::path(GLOAM_TEST_ASSET_DIR) / "icons";
    for (int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512}) {
        engine::Image image;
        fs::path png = icons / (id + "-" + std::to_string(size) + ".png");
        ASSERT_TRUE(engine::loadPNG(png.string(), image)) << png;
        EXPECT_EQ(image.width, size) << png;
        EXPECT_EQ(image.height, size) << png;
    }
    std::string svg = readText(icons / (id + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "the scalable icon holds a bitmap";
    EXPECT_TRUE(fs::exists(fs::path(GLOAM_TEST_ASSET_DIR) / "window_icon.png"));
}

TEST(PackManifest, ReaderSplitsQuotedFieldsAndParams) {
    auto f = assetgen::splitFields(R"(image  "new_lvl_bar_bg copy.png"  176x22  bar_track text="HOW TO PLAY" n=3)");
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], "new_lvl_bar_bg copy.png");
    EXPECT_EQ(f[4], "text=HOW TO PLAY");
    int w = 0, h = 0;
    EXPECT_TRUE(assetgen::parseSize(f[2], w, h));
    EXPECT_EQ(w * 1000 + h, 176022);
    EXPECT_FALSE(assetgen::parseSize("62", w, h));
}

}  // namespace
