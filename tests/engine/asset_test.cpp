// Files, images, sprite sheets and fonts, against a temporary asset root.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/asset/asset.h"
#include "engine/scene/scene.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

const fs::path kData = fs::path(GLOAM_TEST_SOURCE_DIR) / "tests/engine/data";
// The font tests copy a face from this system folder. If it isn't installed, copy_file throws in
// SetUp and those tests fail there.
const fs::path kFonts = "/usr/share/fonts/truetype/dejavu";

// Creates the folders on the way. Binary mode and a std::string keep line endings and zero bytes
// just as the test wrote them.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An RGBA image whose pixel (x, y) from the top-left is fill(x, y).
template <class Fill>
void writePng(const fs::path& path, int w, int h, Fill fill) {
    fs::create_directories(path.parent_path());
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine, which is what the byte
    // writes below count on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are pitch bytes apart, which may be more than w * 4, so the row offset must not
            // be worked out from the width.
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            uint32_t c = fill(x, y);
            // The colour is written 0xRRGGBBAA: 0x10203FFF is stored as 0x10, 0x20, 0x3F, 0xFF.
            p[0] = c >> 24, p[1] = c >> 16, p[2] = c >> 8, p[3] = c;
        }
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// A fresh asset root inside a fresh temp dir (so "outside the root" exists
// and holds a file a broken resolver could reach), logs captured.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gloam-asset-XXXXXX";
        // mkdtemp writes the final name into its argument, so tmpl must be a writable array and
        // not a pointer to a literal.
        base_ = mkdtemp(tmpl);
        root_ = base_ / "root";
        fs::create_directories(root_);
        writeText(base_ / "secret.txt", "outside");
        writeText(base_ / "outside.png", "not reachable");
        // The caches are shared by every test in the process, so what an earlier test loaded or
        // set has to go before this one begins.
        Files::get().clear();
        Files::get().setRoot(root_.string());
        TextureCache::get().clear();
        SpriteFrameCache::get().clear();
        Font::clearCache();
        // The sink holds a pointer to this fixture. TearDown has to put the previous one back
        // before the fixture is destroyed.
        old_ = setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        setLogSink(old_);
        SpriteFrameCache::get().clear();
        TextureCache::get().clear();
        Font::clearCache();
        Files::get().clear();
        fs::remove_all(base_);
    }
    // Counts the lines that contain part anywhere, so a test can give only the start of a message.
    int logCount(const std::string& part) const {
        return static_cast<int>(std::count_if(logs_.begin(), logs_.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    // Puts the test plists into the root with the two pictures they draw from. The 64x64 size
    // matters: frames are checked against the bounds of their texture.
    void copySheets() {
        for (const auto& e : fs::directory_iterator(kData))
            if (e.path().extension() == ".plist") fs::copy_file(e.path(), root_ / e.path().filename());
        writePng(root_ / "atlas.png", 64, 64, [](int, int) { return 0x808080FFu; });
        writePng(root_ / "sheet0.png", 64, 64, [](int, int) { return 0x808080FFu; });
    }

    fs::path base_, root_;
    std::vector<std::string> logs_;
    LogSink old_;
};

TEST_F(AssetTest, AliasesMapNamesWithSpacesAndFolders) {
    writeText(root_ / "sounds/button.wav", "x");
    writeText(root_ / "fonts/bold.ttf", "x");
    writeText(root_ / "plain.txt", "x");
    // Each line is a case of its own: a byte order mark before the first name, a comment, a blank
    // line, names and targets padded with spaces and ended by a carriage return, no spaces at all,
    // an indented comment, a line without '=', and an alias whose target doesn't exist.
    writeText(root_ / "aliases.txt",
              "\xEF\xBB\xBFplain alias.txt = plain.txt\n"
              "# the pack's names\n"
              "\n"
              "Sounds/MATCH 3 BUTTON.mp3   =   sounds/button.wav\r\n"
              "tahomabd.ttf=fonts/bold.ttf\n"
              "  # indented comment = not an alias\n"
              "no equals sign here\n"
              "gone.png = missing/gone.png\n");
    ASSERT_TRUE(Files::get().loadAliases("aliases.txt"));
    EXPECT_EQ(Files::get().resolve("Sounds/MATCH 3 BUTTON.mp3"), (root_ / "sounds/button.wav").string());
    EXPECT_EQ(Files::get().resolve("tahomabd.ttf"), (root_ / "fonts/bold.ttf").string());
    EXPECT_EQ(Files::get().resolve("plain.txt"), (root_ / "plain.txt").string());
    // Works only if the byte order mark is stripped; otherwise it would be part of the first name.
    EXPECT_EQ(Files::get().resolve("plain alias.txt"), (root_ / "plain.txt").string());
    EXPECT_EQ(Files::get().resolve("# indented comment"), "");
    EXPECT_EQ(Files::get().resolve("gone.png"), "");
    EXPECT_EQ(Files::get().resolve("sounds"), "") << "a folder is not a file";
    EXPECT_FALSE(Files::get().loadAliases("no-such-aliases.txt"));
}

TEST_F(AssetTest, NoNameOrAliasLeavesTheRoot) {
    Files::get().addAlias("escape.png", "../secret.txt");
    Files::get().addAlias("abs.png", (base_ / "secret.txt").string());
    Files::get().addAlias("sneaky.png", "sub/../../secret.txt");
    // Plain climbs, a climb hidden behind a folder, backslashes, absolute paths, aliases that lead
    // to the same places, and the empty name. secret.txt does exist in base_, so an empty result
    // for it comes from the refusal and not from a missing file.
    const std::string refused[] = {
        "../secret.txt", "sub/../../secret.txt", "..\\secret.txt", (base_ / "secret.txt").string(),
        "/etc/passwd", "escape.png", "abs.png", "sneaky.png", ""};
    std::vector<uint8_t> bytes;
    for (const std::string& name : refused) {
        EXPECT_EQ(Files::get().resolve(name), "") << name;
        EXPECT_FALSE(Files::get().readFile(name, bytes)) << name;
    }
    // The loop asked for this name twice, through resolve and through readFile, yet one line was
    // logged. The opening quote in the pattern keeps 'sub/../../secret.txt' from matching.
    EXPECT_EQ(logCount("asset: refused name '../secret.txt'"), 1) << "logged once per name";
    EXPECT_EQ(logCount("asset: refused name '../secret.txt' outside the asset root"), 1);
    // Dots inside a name are fine.
    writeText(root_ / "a..b/..c.png", "x");
    // Only a whole path part equal to ".." climbs, so names that merely contain two dots must
    // still resolve.
    EXPECT_NE(Files::get().resolve("a..b/..c.png"), "");
}

TEST_F(AssetTest, ImagesDecodeToStraightRgbaTopDown) {
    // Top row red and half transparent, the rest opaque blue.
    writePng(root_ / "img/half.png", 3, 2, [](int, int y) { return y == 0 ? 0xFF000080u : 0x0000FFFFu; });
    writePng(root_ / "solid.png", 2, 2, [](int, int) { return 0x10203FFFu; });
    Texture* half = TextureCache::get().image("img/half.png");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 3);
    EXPECT_EQ(half->height, 2);
    ASSERT_EQ(half->pixels.size(), 3u * 2 * 4);
    // The first four bytes are the top-left pixel, which shows that rows run from the top. Red is
    // still 255 beside alpha 128; premultiplied, it would be about 128.
    EXPECT_EQ(std::vector<uint8_t>(half->pixels.begin(), half->pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(std::vector<uint8_t>(half->pixels.end() - 4, half->pixels.end()),
              (std::vector<uint8_t>{0, 0, 255, 255}));
    // One pixel with alpha below 255 is enough to make the whole texture count as not opaque.
    EXPECT_FALSE(half->opaque);
    EXPECT_EQ(half->name, "img/half.png");
    Texture* solid = TextureCache::get().image("solid.png");
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(solid->opaque);
    EXPECT_EQ(TextureCache::get().image("solid.png"), solid) << "decoded once";
}

// Lazy (headless): the size at once, the pixels when a renderer asks.
TEST_F(AssetTest, LazyImagesGetTheirPixelsWhenFirstNeeded) {
    writePng(root_ / "solid.png", 3, 2, [](int, int) { return 0x10203FFFu; });
    writeText(root_ / "garbage.png", "this is not a png at all");
    TextureCache::get().setLazy(true);
    Texture* solid = TextureCache::get().image("solid.png");
    Texture* garbage = TextureCache::get().image("garbage.png");
    // Turning lazy off does not decode what is pending: solid keeps its size and has no pixels
    // until decodePending below.
    TextureCache::get().setLazy(false);
    ASSERT_NE(solid, nullptr);
    // Even in lazy mode a file that is no picture gives null at once, since no size can be read
    // from it.
    EXPECT_EQ(garbage, nullptr);
    EXPECT_EQ(solid->width, 3);
    EXPECT_EQ(solid->height, 2);
    EXPECT_TRUE(solid->pixels.empty());
    // Whether a picture is opaque is known only from its pixels, so it reads false until they are
    // there.
    EXPECT_FALSE(solid->opaque);
    TextureCache::get().decodePending(solid);
    ASSERT_EQ(solid->pixels.size(), 3u * 2 * 4);
    EXPECT_EQ(std::vector<uint8_t>(solid->pixels.begin(), solid->pixels.begin() + 4),
              (std::vector<uint8_t>{0x10, 0x20, 0x3F, 0xFF}));
    EXPECT_TRUE(solid->opaque);
    EXPECT_EQ(TextureCache::get().image("solid.png"), solid);
}

// The quad a node draws alone, in its parent's space.
DrawList drawn(Node* node) {
    DrawList list;
    // An identity transform, full opacity and white leave the quad's position and colour as the
    // node itself sets them.
    node->visit(list, Affine{}, 255, Color3B{255, 255, 255});
    return list;
}

// The 2x pack: twice the pixels under "2x/", the same points. Switching
// swaps the pixels of the textures sprites already hold.
TEST_F(AssetTest, TheTwoXPackSwapsPixelsAndKeepsPoints) {
    // The 1x picture is red and the 2x one blue, so a single colour byte tells which of them was
    // decoded. b.png has no 2x version.
    writePng(root_ / "a.png", 4, 2, [](int, int) { return 0xFF0000FFu; });
    writePng(root_ / "2x/a.png", 8, 4, [](int, int) { return 0x0000FFFFu; });
    writePng(root_ / "b.png", 3, 3, [](int, int) { return 0x00FF00FFu; });
    TextureCache& cache = TextureCache::get();
    Texture* a = cache.image("a.png");
    Texture* b = cache.image("b.png");
    ASSERT_TRUE(a && b);
    RefPtr<Sprite> sprite(Sprite::create("a.png"));
    uint32_t version = a->version;

    cache.setDensity(2);
    EXPECT_EQ(cache.image("a.png"), a) << "the same texture, so sprites keep it";
    cache.decodePending(a);
    // Width and height are checked in one number: 8 * 100 + 4 = 804. The line for points works
    // alike: 8 / 2 = 4 and 4 / 2 = 2 give 402.
    EXPECT_EQ(a->width * 100 + a->height, 804);
    EXPECT_EQ(a->density, 2.0f);
    EXPECT_EQ(a->pointWidth() * 100 + a->pointHeight(), 402.0f);
    ASSERT_EQ(a->pixels.size(), 8u * 4 * 4);
    // Byte 2 is the blue of the first pixel, which would be 0 in the red 1x picture.
    EXPECT_EQ(a->pixels[2], 0xFF) << "the 2x picture's pixels";
    EXPECT_NE(a->version, version) << "renderers upload it again";
    EXPECT_EQ(b->width * 100 + b->density, 301.0f) << "no 2x picture: stays 1x";
    EXPECT_EQ(sprite->getContentSize().width, 4.0f);
    DrawList list = drawn(sprite.get());
    ASSERT_EQ(list.size(), 1u);
    // Vertices 0 and 2 are opposite corners, so their difference is the size of the quad. It stays
    // at the 1x size in points although the texture is now 8 pixels wide.
    EXPECT_EQ(list[0].v[2].x - list[0].v[0].x, 4.0f) << "4 points wide";
    EXPECT_EQ(list[0].v[2].u - list[0].v[0].u, 1.0f) << "the whole texture";
    EXPECT_EQ(RefPtr<Sprite>(Sprite::create("a.png"))->getContentSize().height, 2.0f);

    cache.setDensity(1);
    cache.decodePending(a);
    EXPECT_EQ(a->width * 100 + a->density, 401.0f);
    EXPECT_EQ(a->pixels[0], 0xFF) << "the 1x picture again";
    // Lets the pool give up its references while the caches are still filled, before TearDown
    // clears them.
    AutoreleasePool::drain();
}

// A window's cache lets go of pixels a renderer has, and reads them back
// unchanged (same version: nothing to upload again) when asked.
TEST_F(AssetTest, UploadedPixelsAreDroppedAndReadBack) {
    writePng(root_ / "a.png", 4, 2, [](int, int) { return 0x112233FFu; });
    TextureCache& cache = TextureCache::get();
    Texture* a = cache.image("a.png");
    ASSERT_NE(a, nullptr);
    // Dropping is still turned off here, so neither call may touch the pixels.
    cache.uploaded(a);
    cache.dropUploaded();
    EXPECT_FALSE(a->pixels.empty()) << "off unless a window asks";
    cache.setDropUploadedPixels(true);
    uint32_t version = a->version;
    cache.uploaded(a);
    // Capacity, not size, is checked: clear() alone would empty the vector and keep its memory.
    EXPECT_EQ(a->pixels.capacity(), 0u) << "let go of at once, not held twice to the frame's end";
    EXPECT_TRUE(a->opaque) << "what the pixels were stays known";
    // The pixels come from the file again, so a dropped texture relies on its file still being
    // under the root.
    cache.decodePending(a);
    ASSERT_EQ(a->pixels.size(), 4u * 2 * 4);
    EXPECT_EQ(a->pixels[0], 0x11);
    EXPECT_EQ(a->version, version);
    // A turned quad further on in the frame still finds them.
    cache.drawsLaterThisFrame(a);
    cache.uploaded(a);
    EXPECT_FALSE(a->pixels.empty());
    cache.dropUploaded();
    EXPECT_EQ(a->pixels.capacity(), 0u);
    cache.decodePending(a);
    // A renderer that draws from the texels itself keeps them.
    cache.keepPixels(a);
    // Two rounds, so that keepPixels is seen to last and not just to skip the next drop.
    cache.uploaded(a);
    cache.dropUploaded();
    cache.uploaded(a);
    cache.dropUploaded();
    EXPECT_FALSE(a->pixels.empty());
    // The cache outlives this test, so the setting is put back for the next one.
    cache.setDropUploadedPixels(false);
}

TEST_F(AssetTest, MissingAndBadImagesLogOnceAndYieldNull) {
    writeText(root_ / "garbage.png", "this is not a png at all");
    // Failures are remembered by name: the second and third rounds get null again without another
    // line in the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextureCache::get().image("nothing.png"), nullptr);
        EXPECT_EQ(TextureCache::get().image("garbage.png"), nullptr);
    }
    EXPECT_EQ(logCount("asset: missing image 'nothing.png'"), 1);
    EXPECT_EQ(logCount("asset: cannot decode image 'garbage.png'"), 1);
}

// Decoded ahead on the prefetch thread: the same texture image() would give,
// the same one line for a bad file, and nothing asked twice.
TEST_F(AssetTest, PrefetchedImagesAreTheDecodedOnes) {
    writePng(root_ / "img/half.png", 3, 2, [](int, int y) { return y == 0 ? 0xFF000080u : 0x0000FFFFu; });
    writePng(root_ / "solid.png", 2, 2, [](int, int) { return 0x10203FFFu; });
    writeText(root_ / "garbage.png", "this is not a png at all");
    Texture* solid = TextureCache::get().image("solid.png");
    TextureCache::get().setPrefetching(true);
    // The list mixes a new picture, one already cached, a broken file, a missing one and a repeat
    // of the first.
    TextureCache::get().prefetch({"img/half.png", "solid.png", "garbage.png", "nothing.png", "img/half.png"});
    TextureCache::get().setPrefetching(false);
    Texture* half = TextureCache::get().image("img/half.png");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->name, "img/half.png");
    ASSERT_EQ(half->pixels.size(), 3u * 2 * 4);
    // The expected bytes are those of the file, so they hold whether the thread or image() did the
    // decoding.
    EXPECT_EQ(std::vector<uint8_t>(half->pixels.begin(), half->pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_FALSE(half->opaque);
    EXPECT_EQ(TextureCache::get().image("img/half.png"), half);
    EXPECT_EQ(TextureCache::get().image("solid.png"), solid) << "a cached image is not decoded again";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(TextureCache::get().image("garbage.png"), nullptr);
        EXPECT_EQ(TextureCache::get().image("nothing.png"), nullptr);
    }
    // The prefetch and two image() calls have all met this name, and together they may log it
    // once.
    EXPECT_EQ(logCount("asset: cannot decode image 'garbage.png'"), 1);
    EXPECT_EQ(logCount("asset: missing image 'nothing.png'"), 1);
    // Lazy (a window decodes when first drawing): the pending decode takes the prefetched pixels.
    writePng(root_ / "later.png", 2, 1, [](int x, int) { return x ? 0x00FF00FFu : 0xFF0000FFu; });
    TextureCache::get().setLazy(true);
    Texture* later = TextureCache::get().image("later.png");
    ASSERT_NE(later, nullptr);
    TextureCache::get().setPrefetching(true);
    TextureCache::get().prefetch({"later.png"});
    TextureCache::get().setPrefetching(false);
    TextureCache::get().setLazy(false);
    // Prefetching never fills a texture by itself. The pixels stay apart until decodePending takes
    // them over, and only then does the texture change.
    EXPECT_TRUE(later->pixels.empty());
    TextureCache::get().decodePending(later);
    EXPECT_EQ(later->pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

// Polls `done` for up to five seconds (the prefetch thread's work).
template <class Pred>
bool eventually(Pred done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        SDL_Delay(10);
    }
    // One more look after the last delay, so work that finished during it still counts.
    return done();
}

// The prefetch thread holds no more than its budget of pixels not taken (one
// picture always, however large); a decode of a picture still queued does
// not wait for it; a new list lets go of what the last one left untaken; a
// density change asks again at the new density.
TEST_F(AssetTest, PrefetchHoldsItsBudgetAndNeverMakesADecodeWait) {
    // Makes a fill function for writePng that returns the same colour for every pixel.
    auto colour = [](uint32_t c) { return [c](int, int) { return c; }; };
    writePng(root_ / "a.png", 16, 16, colour(0xFF0000FFu));   // 1024 bytes decoded
    writePng(root_ / "b.png", 16, 16, colour(0x00FF00FFu));
    writePng(root_ / "c.png", 16, 16, colour(0x0000FFFFu));
    writePng(root_ / "big.png", 32, 32, colour(0x808080FFu));  // 4096 bytes, over the budget alone
    TextureCache& cache = TextureCache::get();
    // Lazy mode gives textures without pixels, so each decodePending below has real work to do, or
    // to take from the thread.
    cache.setLazy(true);
    cache.setPrefetching(true);
    // One 1024-byte picture fits in 1500 bytes, two (2048) do not, so the thread has to stop after
    // a.png.
    cache.setPrefetchBudget(1500);
    Texture* a = cache.image("a.png");
    Texture* b = cache.image("b.png");
    Texture* c = cache.image("c.png");
    ASSERT_TRUE(a && b && c);
    cache.prefetch({"a.png", "b.png", "c.png"});
    EXPECT_TRUE(eventually([&] { return cache.prefetchedBytes() == 1024; }));
    // That something does not happen can only be tested by waiting: the pause gives the thread
    // time to go over its budget if it were going to.
    SDL_Delay(100);
    EXPECT_EQ(cache.prefetchedBytes(), 1024u) << "b waits until a is taken";
    // c is still queued: decoded here, at once, and taken off the queue.
    cache.decodePending(c);
    ASSERT_EQ(c->pixels.size(), 1024u);
    EXPECT_EQ(c->pixels[2], 255);
    // Taking a's pixels brings the held bytes to 0, which makes room for the thread to go on with
    // b.
    cache.decodePending(a);
    ASSERT_EQ(a->pixels.size(), 1024u);
    EXPECT_EQ(a->pixels[0], 255);
    // a taken: b comes; c does not (decoded already).
    EXPECT_TRUE(eventually([&] { return cache.prefetchedBytes() == 1024; }));
    SDL_Delay(100);
    EXPECT_EQ(cache.prefetchedBytes(), 1024u);
    // The next screen's list: b, never taken, is let go of; a picture over the budget still comes.
    Texture* big = cache.image("big.png");
    cache.prefetch({"big.png"});
    // Exactly 4096, that is 32 * 32 * 4, shows that b's 1024 bytes are gone; with them it would be
    // 5120.
    EXPECT_TRUE(eventually([&] { return cache.prefetchedBytes() == 4096; }));
    cache.decodePending(big);
    EXPECT_EQ(big->pixels.size(), 4096u);
    EXPECT_EQ(cache.prefetchedBytes(), 0u);
    cache.decodePending(b);
    EXPECT_EQ(b->pixels.size(), 1024u) << "let go of, then decoded when needed";

    // Asked for at 1x; the window then goes 2x: the thread holds the 2x picture.
    writePng(root_ / "d.png", 4, 4, colour(0xFF0000FFu));
    writePng(root_ / "2x/d.png", 8, 8, colour(0x0000FFFFu));
    // 64 MiB, so that the budget plays no part in the density check that follows.
    cache.setPrefetchBudget(64u << 20);
    cache.prefetch({"d.png"});
    cache.setDensity(2);
    // The byte count tells the two pictures apart: 8 * 8 * 4 = 256 for the 2x one, against 64 for
    // the 1x one.
    EXPECT_TRUE(eventually([&] { return cache.prefetchedBytes() == 8u * 8 * 4; }));
    Texture* d = cache.image("d.png");
    ASSERT_NE(d, nullptr);
    cache.decodePending(d);
    EXPECT_EQ(d->density, 2);
    ASSERT_EQ(d->pixels.size(), 8u * 8 * 4);
    EXPECT_EQ(d->pixels[2], 255);
    EXPECT_EQ(cache.prefetchedBytes(), 0u);
    // The cache is shared, so these three settings go back to where the other tests expect them.
    cache.setPrefetching(false);
    cache.setLazy(false);
    cache.setDensity(1);
}

// One frame as the sheet's reader should report it. rect is the area in the texture, with its size
// given as if unrotated: ghost.png, 30x10 and rotated, covers 10 across and 30 down. offset is how
// far the trimmed picture's centre lies from that of the original, and original is the size before
// trimming.
struct FrameCase {
    const char* sheet;
    const char* frame;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

TEST_F(AssetTest, ReadsEveryPlistFormat) {
    copySheets();
    const FrameCase cases[] = {
        {"sheet0.plist", "eye.png", Rect(0, 32, 16, 16), false, Vec2(1, -1), Size(18, 20)},
        {"sheet1.plist", "moon.png", Rect(32, 32, 16, 16), false, Vec2(0, 0), Size(16, 16)},
        {"sheet2.plist", "pumpkin.png", Rect(0, 0, 20, 30), false, Vec2(0, 0), Size(20, 30)},
        // Rotated and trimmed: the unrotated size, the trimmed centre's offset, y up.
        {"sheet2.plist", "ghost.png", Rect(20, 0, 30, 10), true, Vec2(2, -3), Size(40, 20)},
        {"sheet3.plist", "bone.png", Rect(40, 40, 8, 16), true, Vec2(1, 2), Size(10, 20)},
        {"sheet3.plist", "bone_alias.png", Rect(40, 40, 8, 16), true, Vec2(1, 2), Size(10, 20)},
    };
    for (const FrameCase& c : cases) {
        // Names the frame in any failure below, since all the cases share the same lines.
        SCOPED_TRACE(c.frame);
        // sheet2 and sheet3 come up more than once; adding a loaded sheet again must return true
        // as well.
        ASSERT_TRUE(SpriteFrameCache::get().addSpriteFramesWithFile(c.sheet));
        const SpriteFrame* f = SpriteFrameCache::get().frame(c.frame);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name, c.frame);
        EXPECT_EQ(f->rect.origin, c.rect.origin);
        EXPECT_EQ(f->rect.size, c.rect.size);
        EXPECT_EQ(f->rotated, c.rotated);
        EXPECT_EQ(f->offset, c.offset);
        EXPECT_EQ(f->originalSize, c.original);
    }
    // The texture comes through the image cache, from the metadata or beside the plist.
    EXPECT_EQ(SpriteFrameCache::get().frame("ghost.png")->texture.get(), TextureCache::get().image("atlas.png"));
    EXPECT_EQ(SpriteFrameCache::get().frame("eye.png")->texture.get(), TextureCache::get().image("sheet0.png"));
    EXPECT_TRUE(SpriteFrameCache::get().hasSheet("sheet2.plist"));
}

TEST_F(AssetTest, SheetInAFolderFindsItsTextureThere) {
    fs::create_directories(root_ / "sheets");
    fs::copy_file(kData / "sheet1.plist", root_ / "sheets/sheet1.plist");
    fs::copy_file(kData / "sheet0.plist", root_ / "sheets/sheet0.plist");
    // The pictures exist only inside the folder, so looking for them from the root would find
    // nothing.
    writePng(root_ / "sheets/atlas.png", 64, 64, [](int, int) { return 0x808080FFu; });
    writePng(root_ / "sheets/sheet0.png", 64, 64, [](int, int) { return 0x808080FFu; });
    ASSERT_TRUE(SpriteFrameCache::get().addSpriteFramesWithFile("sheets/sheet1.plist"));
    ASSERT_TRUE(SpriteFrameCache::get().addSpriteFramesWithFile("sheets/sheet0.plist"));
    EXPECT_EQ(SpriteFrameCache::get().frame("moon.png")->texture->name, "sheets/atlas.png");
    EXPECT_EQ(SpriteFrameCache::get().frame("eye.png")->texture->name, "sheets/sheet0.png");
}

TEST_F(AssetTest, BadFramesAreSkippedEachWithOneLine) {
    copySheets();
    ASSERT_TRUE(SpriteFrameCache::get().addSpriteFramesWithFile("sheet2.plist"));
    // Outside the 64x64 texture; "edge" would fit unrotated but not turned.
    for (const char* name : {"bat.png", "edge.png", "negative.png", "wrongtype.png", "badrotated.png", "nokey.png"}) {
        EXPECT_FALSE(SpriteFrameCache::get().hasFrame(name)) << name;
        // Each bad frame is dropped on its own with a line that names it; the sheet still loads,
        // as pumpkin.png shows below.
        EXPECT_EQ(logCount(std::string("skips frame '") + name + "'"), 1) << name;
    }
    EXPECT_EQ(logCount("skips frame 'bat.png': outside its texture"), 1);
    EXPECT_EQ(logCount("skips frame 'negative.png': a negative size"), 1);
    EXPECT_TRUE(SpriteFrameCache::get().hasFrame("pumpkin.png"));
    // Adding it again does nothing, logs nothing.
    size_t before = logs_.size();
    EXPECT_TRUE(SpriteFrameCache::get().addSpriteFramesWithFile("sheet2.plist"));
    EXPECT_EQ(logs_.size(), before);
}

TEST_F(AssetTest, BrokenSheetsLoadNothing) {
    copySheets();
    // The literal has zero bytes in it, so its length must be given: 8 + 2 + 6 = 16. Without it
    // the string would end at the first zero.
    writeText(root_ / "notxml.plist", std::string("\x89PNG\r\n\x1a\n\0\0binary", 16));
    // This plist is well formed, and the only thing to object to is its format number.
    writeText(root_ / "format9.plist",
              "<plist><dict><key>frames</key><dict/><key>metadata</key><dict>"
              "<key>format</key><integer>9</integer></dict></dict></plist>");
    struct Case {
        const char* sheet;
        const char* line;
    } cases[] = {
        {"truncated.plist", "asset: bad sprite sheet 'truncated.plist'"},
        {"notxml.plist", "asset: bad sprite sheet 'notxml.plist'"},
        {"format9.plist", "asset: bad sprite sheet 'format9.plist': unsupported format 9"},
        {"escape.plist", "asset: bad sprite sheet 'escape.plist': refused texture name '../outside.png'"},
        {"nosuch.plist", "asset: missing sprite sheet 'nosuch.plist'"},
    };
    // Every sheet is asked for twice. Both calls must fail, but the second adds no line to the
    // log.
    for (const Case& c : cases) {
        EXPECT_FALSE(SpriteFrameCache::get().addSpriteFramesWithFile(c.sheet)) << c.sheet;
        EXPECT_FALSE(SpriteFrameCache::get().addSpriteFramesWithFile(c.sheet)) << c.sheet;
        EXPECT_EQ(logCount(c.line), 1) << c.sheet;
        EXPECT_FALSE(SpriteFrameCache::get().hasSheet(c.sheet));
    }
    EXPECT_FALSE(SpriteFrameCache::get().hasFrame("pumpkin.png")) << "nothing of a torn sheet loads";
    EXPECT_FALSE(SpriteFrameCache::get().hasFrame("thief.png"));
    EXPECT_EQ(SpriteFrameCache::get().frame("nothing.png"), nullptr);
    // Asked again on purpose, so that the count below proves a missing frame is logged once.
    EXPECT_EQ(SpriteFrameCache::get().frame("nothing.png"), nullptr);
    EXPECT_EQ(logCount("asset: missing frame 'nothing.png'"), 1);
}

// Adds one real font file to the temporary root, reached through an alias, so the tests below go
// through name resolution as well as the font code. TearDown is inherited unchanged.
class FontTest : public AssetTest {
protected:
    void SetUp() override {
        // Must come first: it creates root_ and clears Files, which would otherwise wipe the alias
        // added below.
        AssetTest::SetUp();
        fs::create_directories(root_ / "fonts");
        fs::copy_file(kFonts / "DejaVuSans-Bold.ttf", root_ / "fonts/DejaVuSans-Bold.ttf");
        Files::get().addAlias("tahomabd.ttf", "fonts/DejaVuSans-Bold.ttf");
    }
};

// Text renders at the pack's density and keeps its size in points.
TEST_F(FontTest, LabelsRenderAtThePacksDensity) {
    RefPtr<Label> label(Label::create("Gloamhollow 42", "tahomabd.ttf", 20));
    Size points = label->getContentSize();
    DrawList one = drawn(label.get());
    ASSERT_EQ(one.size(), 1u);
    int oneWidth = one[0].texture->width;   // the label lets go of it when it renders again
    TextureCache::get().setDensity(2);
    DrawList two = drawn(label.get());
    // Put back before the checks, because a failing ASSERT leaves the test and would pass density
    // 2 on to later ones.
    TextureCache::get().setDensity(1);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(label->getContentSize().width, points.width);
    EXPECT_EQ(two[0].texture->density, 2.0f);
    // Glyphs are laid out in whole pixels at each size, so the doubled width is only near twice
    // the first, hence the slack here and in the quad sizes.
    EXPECT_NEAR(two[0].texture->width, 2 * oneWidth, 3);
    EXPECT_NEAR(two[0].v[2].x - two[0].v[0].x, one[0].v[2].x - one[0].v[0].x, 1.5f);
    EXPECT_NEAR(two[0].v[2].y - two[0].v[0].y, one[0].v[2].y - one[0].v[0].y, 1.5f);
    AutoreleasePool::drain();
}

TEST_F(FontTest, MetricsAreRealAdvances) {
    Font* font = Font::get("tahomabd.ttf", 17);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Font::get("tahomabd.ttf", 17), font) << "cached";
    EXPECT_GT(font->lineHeight(), 17 * 0.8f);
    float zero = font->textWidth("0");
    EXPECT_GT(zero, 0);
    // Exact equality holds because a line's width is the plain sum of its characters' advances.
    EXPECT_EQ(font->textWidth("00"), 2 * zero);
    EXPECT_EQ(font->textWidth("0 0"), 2 * zero + font->textWidth(" "));
    EXPECT_GT(font->textWidth(" "), 0) << "spaces count";
    EXPECT_EQ(font->textWidth(""), 0);
    // Every digit has one advance in the bold face, so a countdown never jiggles.
    for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(font->textWidth(std::string(1, d)), zero) << d;
    Font* big = Font::get("tahomabd.ttf", 34);
    ASSERT_NE(big, nullptr);
    // Twice the font size should give about twice the width; 1.8 leaves room for advances rounded
    // to whole pixels.
    EXPECT_GT(big->textWidth("00"), font->textWidth("00") * 1.8f);
}

TEST_F(FontTest, WrapsAtSpaces) {
    Font* font = Font::get("tahomabd.ttf", 20);
    ASSERT_NE(font, nullptr);
    float width = font->textWidth("one two");
    // A line that is exactly as wide as the limit still fits, and one pixel less in the next check
    // breaks it.
    EXPECT_EQ(font->wrap("one two three", width), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(font->wrap("one two three", width - 1), (std::vector<std::string>{"one", "two", "three"}));
    // Runs of spaces shrink to one, and those at either end vanish, so the result still fits the
    // same width.
    EXPECT_EQ(font->wrap("  one   two  ", width), (std::vector<std::string>{"one two"}));
    // A word wider than the limit is never split; it gets a line to itself and overflows.
    EXPECT_EQ(font->wrap("unbreakable x", 5), (std::vector<std::string>{"unbreakable", "x"}));
    // Line breaks in the text are kept, and an empty line between two of them stays as an empty
    // string.
    EXPECT_EQ(font->wrap("a\n\nb", 1000), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(font->wrap("", 100).empty());
}

TEST_F(FontTest, RendersCentredWhiteLines) {
    Font* font = Font::get("tahomabd.ttf", 20);
    ASSERT_NE(font, nullptr);
    RefPtr<Texture> t = font->render({"WIDE LINE", "i"}, 200);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 200);
    // The line height is cut to whole pixels before doubling, so each line begins on a pixel row,
    // as the scan below assumes.
    EXPECT_EQ(t->height, 2 * static_cast<int>(font->lineHeight()));
    // Ink columns of each line: roughly centred in the 200 pixels.
    int lh = static_cast<int>(font->lineHeight());
    for (int line = 0; line < 2; ++line) {
        // Start values beyond both ends: the first inked pixel replaces both, and maxX still at -1
        // means that the line has no ink.
        int minX = t->width, maxX = -1;
        for (int y = line * lh; y < (line + 1) * lh; ++y)
            for (int x = 0; x < t->width; ++x) {
                const uint8_t* p = &t->pixels[(static_cast<size_t>(y) * t->width + x) * 4];
                // The AND of the three channels is 255 only if each of them is, so even clear
                // pixels must be white; the letter shapes are in the alpha alone.
                EXPECT_EQ(p[0] & p[1] & p[2], 255);
                if (p[3] > 0) minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        ASSERT_GE(maxX, 0) << "line " << line << " has ink";
        EXPECT_NEAR((minX + maxX) / 2.0, 100, 4) << "line " << line;
    }
    // Width 0 asks for a texture that just fits the widest line, rounded up to a whole pixel.
    RefPtr<Texture> fit = font->render({"abc", "a"}, 0);
    EXPECT_EQ(fit->width, static_cast<int>(std::ceil(font->textWidth("abc"))));
}

TEST_F(FontTest, MissingOrBrokenFontLogsOnceForEverySize) {
    // The leading zero byte makes the length necessary. The 16 bytes are the 15 written here and
    // the literal's own terminator.
    writeText(root_ / "fonts/broken.ttf", std::string("\0\1\0\0 not a font", 16));
    // Size 12 twice and then 20: a failure is remembered for the font's name, so neither a repeat
    // nor a new size logs again. The line for the broken font therefore names size 12, the first
    // one asked for.
    for (int size : {12, 12, 20}) {
        EXPECT_EQ(Font::get("nofont.ttf", size), nullptr);
        EXPECT_EQ(Font::get("fonts/broken.ttf", size), nullptr);
    }
    EXPECT_EQ(logCount("asset: missing font 'nofont.ttf'"), 1);
    EXPECT_EQ(logCount("asset: cannot open font 'fonts/broken.ttf' at size 12"), 1);
    // The total rules out extra lines with some other wording, which the two counts above would
    // miss.
    EXPECT_EQ(logs_.size(), 2u);
}

}  // namespace
