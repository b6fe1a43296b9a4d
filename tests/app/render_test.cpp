// The renderer: batching, the texture cache, blending, the y flip and the
// letterbox, on both offscreen paths; and a golden screenshot of a small
// scene made in code.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <unistd.h>
#include "engine/engine.h"
#include "engine/render/render.h"
#include "tests/app/quads.h"

namespace fs = std::filesystem;
using engine::DrawList;
using engine::DrawQuad;
using engine::Image;
using engine::RefPtr;
using engine::Texture;
using quads::quad;
using quads::solid;

namespace {

const uint8_t* pixel(const Image& img, int x, int y) {
    return &img.rgba[(size_t(y) * img.width + x) * 4];
}

void expectRGB(const Image& img, int x, int y, int r, int g, int b, int tol = 3) {
    const uint8_t* p = pixel(img, x, y);
    EXPECT_NEAR(p[0], r, tol) << "red at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tol) << "green at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tol) << "blue at " << x << "," << y;
}

class RenderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        engine::initOffscreenVideo();
        auto make = [&](int w, int h) {
            return GetParam() ? engine::Renderer::offscreen(w, h) : engine::Renderer::software(w, h);
        };
        renderer_ = make(100, 200);
        wide_ = make(200, 200);
        ASSERT_TRUE(renderer_);
        ASSERT_TRUE(wide_);
    }
    std::unique_ptr<engine::Renderer> renderer_, wide_;
};

}  // namespace

TEST_P(RenderTest, BatchesConsecutiveQuadsAndUploadsEachTextureOnce) {
    auto a = solid(2, 2, 255, 0, 0, 255);
    auto b = solid(2, 2, 0, 255, 0, 255);
    DrawList list = {quad(a.get(), 0, 0, 10, 10), quad(a.get(), 10, 0, 20, 10),
                     quad(a.get(), 20, 0, 30, 10), quad(b.get(), 30, 0, 40, 10),
                     quad(a.get(), 40, 0, 50, 10)};
    renderer_->draw(list, {100, 200});
    // On OpenGL images share one atlas texture, so one call draws all.
    EXPECT_EQ(renderer_->batches(), GetParam() && renderer_->backend() != "software" ? 1 : 3);
    EXPECT_EQ(renderer_->uploads(), 2u);
    renderer_->draw(list, {100, 200});
    EXPECT_EQ(renderer_->uploads(), 2u);
    // New pixels: uploaded again, and drawn.
    a->setPixels(2, 2, std::vector<uint8_t>(16, 255));
    renderer_->draw(list, {100, 200});
    EXPECT_EQ(renderer_->uploads(), 3u);
    Image img;
    ASSERT_TRUE(renderer_->readPixels(img));
    expectRGB(img, 5, 195, 255, 255, 255);
    expectRGB(img, 35, 195, 0, 255, 0);
}

TEST_P(RenderTest, DesignYGoesUpAndOpaqueQuadsAreNotBlended) {
    auto white = solid(2, 2, 255, 255, 255, 255);
    auto halfRed = solid(2, 2, 255, 0, 0, 128);
    DrawList list = {quad(white.get(), 0, 0, 100, 200, false),
                     quad(halfRed.get(), 0, 0, 50, 20, true),      // bottom-left, blended
                     quad(halfRed.get(), 50, 180, 100, 200, false)}; // top-right, copied
    renderer_->draw(list, {100, 200});
    Image img;
    ASSERT_TRUE(renderer_->readPixels(img));
    ASSERT_EQ(img.width, 100);
    ASSERT_EQ(img.height, 200);
    expectRGB(img, 10, 195, 255, 127, 127, 4);   // image rows run top to bottom
    expectRGB(img, 90, 5, 255, 0, 0);
    expectRGB(img, 10, 5, 255, 255, 255);
    expectRGB(img, 90, 195, 255, 255, 255);
}

TEST_P(RenderTest, LetterboxLeavesBlackBarsAndClipsToTheDesignArea) {
    auto green = solid(2, 2, 0, 200, 0, 255);
    // The quad reaches far outside the design area; the bars stay black.
    DrawList list = {quad(green.get(), -100, -100, 200, 300, false)};
    wide_->draw(list, {100, 200});
    EXPECT_FLOAT_EQ(wide_->letterbox().scale, 1.0f);
    EXPECT_FLOAT_EQ(wide_->letterbox().x, 50.0f);
    Image img;
    ASSERT_TRUE(wide_->readPixels(img));
    expectRGB(img, 10, 100, 0, 0, 0);
    expectRGB(img, 190, 100, 0, 0, 0);
    expectRGB(img, 100, 100, 0, 200, 0);
}

TEST_P(RenderTest, VertexTintAndOpacityModulate) {
    auto white = solid(2, 2, 255, 255, 255, 255);
    DrawQuad q = quad(white.get(), 0, 0, 100, 200, true, 255);
    for (auto& v : q.v) v.g = v.b = 0;  // tinted red
    DrawQuad faded = quad(white.get(), 0, 0, 100, 100, true, 128);
    renderer_->draw({q, faded}, {100, 200});
    Image img;
    ASSERT_TRUE(renderer_->readPixels(img));
    expectRGB(img, 50, 50, 255, 0, 0);
    expectRGB(img, 50, 150, 255, 128, 128, 4);
}

TEST_P(RenderTest, QuadsThatCannotShowAreSkippedWithoutChangingThePicture) {
    auto red = solid(2, 2, 255, 0, 0, 255), blue = solid(2, 2, 0, 0, 255, 255);
    auto cover = solid(2, 2, 20, 40, 60, 255), clear = solid(2, 2, 255, 255, 255, 0);
    EXPECT_TRUE(clear->transparent);
    EXPECT_FALSE(red->transparent || clear->opaque);
    // Under the covering opaque quad, at opacity 0, off the output, or of a
    // texture with nothing in it.
    DrawList list = {quad(red.get(), 0, 0, 100, 200, false), quad(cover.get(), 0, 0, 100, 200, false),
                     quad(red.get(), 10, 10, 50, 50, true, 0), quad(red.get(), 300, 10, 350, 50),
                     quad(clear.get(), 40, 40, 60, 60), quad(blue.get(), 60, 60, 90, 90)};
    renderer_->draw(list, {100, 200});
    EXPECT_EQ(renderer_->batches(), 2);
    Image img;
    ASSERT_TRUE(renderer_->readPixels(img));
    expectRGB(img, 5, 195, 20, 40, 60);
    expectRGB(img, 30, 170, 20, 40, 60);
    expectRGB(img, 75, 125, 0, 0, 255);
}

// A large image that is mostly transparent is drawn as its non-empty blocks
// on OpenGL; nothing of it may go missing, at whole pixels or between them.
TEST_P(RenderTest, SparseImagesLoseNothing) {
    // Taller than the OpenGL atlas takes, so both paths split it.
    RefPtr<Texture> sparse(engine::make<Texture>());
    std::vector<uint8_t> px(256 * 600 * 4, 0);
    auto put = [&](int x, int y, uint8_t a) {
        uint8_t* p = &px[(size_t(y) * 256 + x) * 4];
        p[0] = 200, p[1] = 30, p[2] = 40, p[3] = a;
    };
    for (int y = 95; y < 160; ++y)
        for (int x = 31; x < 97; ++x) put(x, y, 255);     // across block edges
    put(69, 3, 255);                                       // a lone texel in another block
    sparse->setPixels(256, 600, std::move(px));
    auto white = solid(2, 2, 255, 255, 255, 255);
    for (float dx : {0.0f, 0.5f}) {
        // Texture row y lands on image row y (design y = 200 - row).
        DrawList list = {quad(white.get(), 0, 0, 100, 200, false),
                         quad(sparse.get(), -20 + dx, -400, 236 + dx, 200)};
        wide_->draw(list, {100, 200});
        Image img;
        ASSERT_TRUE(wide_->readPixels(img));
        SCOPED_TRACE(dx);
        int ox = 50 - 20;   // the letterbox puts design x 0 at pixel 50
        expectRGB(img, ox + 31 + 1, 95, 200, 30, 40);
        expectRGB(img, ox + 63, 127, 200, 30, 40);
        expectRGB(img, ox + 95, 159, 200, 30, 40);
        expectRGB(img, ox + 20, 120, 255, 255, 255);
        expectRGB(img, ox + 110, 40, 255, 255, 255);
        if (dx == 0) expectRGB(img, ox + 69, 3, 200, 30, 40);
    }
}

// Stretched images filter at their edges as if alone (OpenGL draws them from
// a shared atlas): the outermost pixels keep the edge texels' colours.
TEST_P(RenderTest, StretchedImagesKeepTheirEdges) {
    RefPtr<Texture> pair(engine::make<Texture>());
    pair->setPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});   // red | blue
    auto green = solid(4, 4, 0, 255, 0, 255);
    DrawList list = {quad(green.get(), 0, 0, 100, 200, false), quad(pair.get(), 0, 0, 100, 200),
                     quad(green.get(), 0, 0, 1, 1)};
    renderer_->draw(list, {100, 200});
    Image img;
    ASSERT_TRUE(renderer_->readPixels(img));
    expectRGB(img, 0, 100, 255, 0, 0, 8);
    expectRGB(img, 99, 100, 0, 0, 255, 8);
    expectRGB(img, 50, 0, 128, 0, 127, 8);
}

// Redrawing only what changed gives the picture a full redraw gives.
TEST(RenderChanges, PartialRedrawMatchesAFullOne) {
    // The background at its own size; the other quads stretched.
    auto bg = solid(100, 200, 30, 30, 90, 255), a = solid(2, 2, 250, 120, 0, 200),
         b = solid(2, 2, 0, 220, 100, 255);
    auto partial = engine::Renderer::software(100, 200), full = engine::Renderer::software(100, 200);
    ASSERT_TRUE(partial && full);
    ASSERT_TRUE(partial->keepsPixels());
    DrawList before = {quad(bg.get(), 0, 0, 100, 200, false), quad(a.get(), 10, 10, 40, 40),
                       quad(b.get(), 50, 150, 70, 170), quad(a.get(), 60, 20, 90, 50)};
    partial->draw(before, {100, 200});
    EXPECT_FALSE(partial->drawChanges(before, {100, 200}));
    // One quad moves by a fraction of a pixel, one goes, one comes, a texture changes.
    // The last quad crosses the edge of the changed area.
    DrawList after = {before[0], quad(a.get(), 12.5f, 11, 42.5f, 41), quad(b.get(), 5, 100, 25, 120),
                      before[3], quad(a.get(), 30, 30, 80, 60)};
    b->setPixels(2, 2, std::vector<uint8_t>(16, 180));
    EXPECT_TRUE(partial->drawChanges(after, {100, 200}));
    full->draw(after, {100, 200});
    Image got, want;
    ASSERT_TRUE(partial->readPixels(got));
    ASSERT_TRUE(full->readPixels(want));
    EXPECT_EQ(engine::compareImages(got, want, 0), 0.0);
    expectRGB(got, 60, 40, 30, 30, 90);   // where b was
}

// An unstretched sprite lands on whole pixels on the software renderer: a
// slow drift redraws only when it reaches the next pixel, and the picture
// is always what a full draw gives.
TEST(RenderChanges, ADriftWithinAPixelDrawsNothingNew) {
    auto bg = solid(100, 200, 30, 30, 90, 255), fog = solid(20, 10, 250, 250, 250, 120);
    auto partial = engine::Renderer::software(100, 200), full = engine::Renderer::software(100, 200);
    ASSERT_TRUE(partial && full);
    auto at = [&](float y) {
        return DrawList{quad(bg.get(), 0, 0, 100, 200, false), quad(fog.get(), 40.2f, y, 60.2f, y + 10)};
    };
    partial->draw(at(100.1f), {100, 200});
    struct Step {
        float y;
        bool drawn;
    };
    // The last two: moving wholly outside the output shows nothing new.
    const Step steps[] = {{100.3f, false}, {100.45f, false}, {100.6f, true}, {101.2f, false}, {101.7f, true},
                          {99.0f, true}, {300.0f, true}, {320.0f, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(partial->drawChanges(at(s.y), {100, 200}), s.drawn) << "fog at " << s.y;
        full->draw(at(s.y), {100, 200});
        Image got, want;
        ASSERT_TRUE(partial->readPixels(got));
        ASSERT_TRUE(full->readPixels(want));
        EXPECT_EQ(engine::compareImages(got, want, 0), 0.0) << "fog at " << s.y;
    }
}

// At two pixels a point (the 2x pack), a sprite that moved less than a
// point from where it was drawn stays there: a slow drift redraws once a
// point, as at 1x, and the picture is a full draw at the place it was drawn.
TEST(RenderChanges, ADriftAtTwoPixelsAPointRedrawsOnceAPoint) {
    ASSERT_TRUE(engine::initOffscreenVideo());
    auto bg = solid(200, 400, 30, 30, 90, 255), fog = solid(40, 20, 250, 250, 250, 120);
    SDL_Window* wa = SDL_CreateWindow("a", 0, 0, 200, 400, SDL_WINDOW_HIDDEN);
    SDL_Window* wb = SDL_CreateWindow("b", 0, 0, 200, 400, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(wa && wb);
    {
        auto partial = engine::Renderer::scaledToWindow(wa), full = engine::Renderer::scaledToWindow(wb);
        ASSERT_TRUE(partial && full);
        partial->setDensity(2);
        full->setDensity(2);
        auto at = [&](float y) {
            return DrawList{quad(bg.get(), 0, 0, 100, 200, false), quad(fog.get(), 40.2f, y, 60.2f, y + 10)};
        };
        partial->draw(at(100.1f), {100, 200});
        struct Step {
            float y;
            bool drawn;
            float shownAt;   // where the fog is drawn
        };
        const Step steps[] = {{100.3f, false, 100.1f}, {100.6f, false, 100.1f}, {101.05f, false, 100.1f},
                              {101.2f, true, 101.2f},  {101.7f, false, 101.2f}, {100.3f, false, 101.2f},
                              {99.0f, true, 99.0f}};
        for (const Step& s : steps) {
            EXPECT_EQ(partial->drawChanges(at(s.y), {100, 200}), s.drawn) << "fog at " << s.y;
            partial->present();
            full->draw(at(s.shownAt), {100, 200});
            full->present();
            SDL_Surface *sa = SDL_GetWindowSurface(wa), *sb = SDL_GetWindowSurface(wb);
            ASSERT_TRUE(sa && sb);
            int differing = 0;
            for (int y = 0; y < sa->h; ++y)
                differing += std::memcmp(static_cast<uint8_t*>(sa->pixels) + size_t(y) * sa->pitch,
                                         static_cast<uint8_t*>(sb->pixels) + size_t(y) * sb->pitch,
                                         size_t(sa->w) * 4) != 0;
            EXPECT_EQ(differing, 0) << "fog at " << s.y;
        }
    }
    SDL_DestroyWindow(wa);
    SDL_DestroyWindow(wb);
}

// The software window draws at the pack's density and scales to the window
// once: the changed areas scaled alone give the pixels a whole scale gives
// (no seam at their edges), at every window size and density.
TEST(RenderScaled, ChangedAreasMatchAWholeScale) {
    ASSERT_TRUE(engine::initOffscreenVideo());
    auto bg = solid(100, 200, 30, 30, 90, 255), a = solid(2, 2, 250, 120, 0, 200),
         b = solid(7, 5, 0, 220, 100, 255);
    DrawList before = {quad(bg.get(), 0, 0, 100, 200, false), quad(a.get(), 10, 10, 40, 40),
                       quad(b.get(), 50, 150, 57, 155), quad(a.get(), 60, 20, 90, 50)};
    DrawList after = {before[0], quad(a.get(), 12.5f, 11, 42.5f, 41), quad(b.get(), 5.2f, 100, 12.2f, 105),
                      before[3], quad(b.get(), 30, 30, 37, 35)};
    struct Case {
        int w, h;
        float density;
    };
    // Shown 1:1 (drawn into the window's own pixels), with bars too, and scaled.
    const Case cases[] = {{100, 200, 1}, {130, 200, 1}, {150, 300, 1}, {173, 250, 1}, {200, 400, 2},
                          {200, 460, 2}, {150, 300, 2}, {60, 90, 1}};
    for (const Case& c : cases) {
        SDL_Window* wa = SDL_CreateWindow("a", 0, 0, c.w, c.h, SDL_WINDOW_HIDDEN);
        SDL_Window* wb = SDL_CreateWindow("b", 0, 0, c.w, c.h, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(wa && wb);
        {
            auto partial = engine::Renderer::scaledToWindow(wa), whole = engine::Renderer::scaledToWindow(wb);
            ASSERT_TRUE(partial && whole);
            EXPECT_TRUE(partial->keepsPixels());
            partial->setDensity(c.density);
            whole->setDensity(c.density);
            partial->draw(before, {100, 200});
            partial->present();
            EXPECT_EQ(partial->width(), int(100 * c.density));
            EXPECT_TRUE(partial->drawChanges(after, {100, 200}));
            partial->present();
            whole->draw(after, {100, 200});
            whole->present();
            SDL_Surface *sa = SDL_GetWindowSurface(wa), *sb = SDL_GetWindowSurface(wb);
            ASSERT_TRUE(sa && sb);
            int differing = 0;
            for (int y = 0; y < sa->h; ++y)
                differing += std::memcmp(static_cast<uint8_t*>(sa->pixels) + size_t(y) * sa->pitch,
                                         static_cast<uint8_t*>(sb->pixels) + size_t(y) * sb->pitch,
                                         size_t(sa->w) * 4) != 0;
            EXPECT_EQ(differing, 0) << c.w << "x" << c.h << " at density " << c.density;
            // The background's colour inside, black bars outside the design area.
            Uint8 r, g, bl;
            auto at = [&](int x, int y) {
                SDL_GetRGB(static_cast<uint32_t*>(sa->pixels)[y * sa->pitch / 4 + x], sa->format, &r, &g, &bl);
            };
            at(c.w / 2, c.h / 4);
            EXPECT_NEAR(r, 30, 2);
            EXPECT_NEAR(bl, 90, 2);
            if (c.w * 200 > c.h * 100) {
                at(0, c.h / 2);
                EXPECT_EQ(r + g + bl, 0);
            }
        }
        SDL_DestroyWindow(wa);
        SDL_DestroyWindow(wb);
    }
}

// A window resized between frames gets a window surface anew; the renderer
// draws the whole picture into it even when asked only for the changes,
// whether the frame is drawn into the window's pixels (1:1) or scaled.
TEST(RenderScaled, AResizedWindowShowsTheWholePictureAgain) {
    ASSERT_TRUE(engine::initOffscreenVideo());
    auto bg = solid(100, 200, 30, 30, 90, 255), a = solid(2, 2, 250, 120, 0, 200);
    const DrawList lists[] = {{quad(bg.get(), 0, 0, 100, 200, false), quad(a.get(), 10, 10, 40, 40)},
                              {quad(bg.get(), 0, 0, 100, 200, false), quad(a.get(), 20, 60, 50, 90)}};
    SDL_Window* wa = SDL_CreateWindow("a", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(wa);
    {
        auto r = engine::Renderer::scaledToWindow(wa);
        ASSERT_TRUE(r);
        r->draw(lists[0], {100, 200});
        r->present();
        struct Size {
            int w, h;
        };
        int k = 0;
        for (Size size : {Size{150, 300}, Size{130, 200}, Size{100, 200}, Size{120, 240}, Size{100, 210}}) {
            const DrawList& list = lists[++k % 2];
            SDL_SetWindowSize(wa, size.w, size.h);
            EXPECT_TRUE(r->drawChanges(list, {100, 200}));
            r->present();
            SDL_Window* wb = SDL_CreateWindow("b", 0, 0, size.w, size.h, SDL_WINDOW_HIDDEN);
            ASSERT_TRUE(wb);
            {
                auto whole = engine::Renderer::scaledToWindow(wb);
                ASSERT_TRUE(whole);
                whole->draw(list, {100, 200});
                whole->present();
                SDL_Surface *sa = SDL_GetWindowSurface(wa), *sb = SDL_GetWindowSurface(wb);
                ASSERT_TRUE(sa && sb);
                ASSERT_EQ(sa->w, sb->w);
                ASSERT_EQ(sa->h, sb->h);
                int differing = 0;
                for (int y = 0; y < sa->h; ++y)
                    differing += std::memcmp(static_cast<uint8_t*>(sa->pixels) + size_t(y) * sa->pitch,
                                             static_cast<uint8_t*>(sb->pixels) + size_t(y) * sb->pitch,
                                             size_t(sa->w) * 4) != 0;
                EXPECT_EQ(differing, 0) << size.w << "x" << size.h;
            }
            SDL_DestroyWindow(wb);
        }
    }
    SDL_DestroyWindow(wa);
}

// The software window copies and blends unscaled pictures itself: the
// picture is the one SDL's software renderer draws, within a few steps of
// rounding, and a changed area redrawn alone gives the whole redraw's pixels.
TEST(RenderScaled, OwnBlitsDrawWhatSDLDraws) {
    ASSERT_TRUE(engine::initOffscreenVideo());
    // Half clear, half a gradient of alpha: every block kind and alpha.
    RefPtr<Texture> glass(engine::make<Texture>());
    std::vector<uint8_t> px;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 140; ++x)
            px.insert(px.end(), {uint8_t(x * 2), uint8_t(y * 2), 200, uint8_t(y < 40 ? 0 : (x * 7 + y) % 256)});
    glass->setPixels(140, 130, std::move(px));
    auto bg = solid(100, 200, 30, 60, 90, 255), dot = solid(7, 5, 250, 20, 100, 255);
    auto scene = [&](float x) {
        return DrawList{quad(bg.get(), 0, 0, 100, 200, false), quad(glass.get(), x, 30, x + 140, 160),
                        quad(dot.get(), 20, 20, 27, 25), quad(glass.get(), -20, 100, 120, 230, true, 150),
                        quad(dot.get(), 60, 10, 67, 15, false)};
    };
    SDL_Window* wa = SDL_CreateWindow("a", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
    SDL_Window* wb = SDL_CreateWindow("b", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(wa && wb);
    {
        auto own = engine::Renderer::scaledToWindow(wa), whole = engine::Renderer::scaledToWindow(wb);
        auto sdl = engine::Renderer::software(100, 200);
        ASSERT_TRUE(own && whole && sdl);
        own->draw(scene(-30), {100, 200});
        own->present();
        EXPECT_TRUE(own->drawChanges(scene(-27), {100, 200}));
        own->present();
        whole->draw(scene(-27), {100, 200});
        whole->present();
        sdl->draw(scene(-27), {100, 200});
        Image want;
        ASSERT_TRUE(sdl->readPixels(want));
        SDL_Surface *sa = SDL_GetWindowSurface(wa), *sb = SDL_GetWindowSurface(wb);
        ASSERT_TRUE(sa && sb);
        int worst = 0, differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 100; ++x) {
                uint32_t a = static_cast<uint32_t*>(sa->pixels)[y * sa->pitch / 4 + x];
                uint32_t b = static_cast<uint32_t*>(sb->pixels)[y * sb->pitch / 4 + x];
                differing += (a & 0xFFFFFF) != (b & 0xFFFFFF);
                Uint8 rgb[3];
                SDL_GetRGB(a, sa->format, &rgb[0], &rgb[1], &rgb[2]);
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(rgb[c]) - int(pixel(want, x, y)[c])));
            }
        EXPECT_EQ(differing, 0);
        EXPECT_LE(worst, 3);
        expectRGB(want, 62, 187, 250, 20, 100, 0);   // the opaque dot, in SDL's picture
    }
    SDL_DestroyWindow(wa);
    SDL_DestroyWindow(wb);
}

// A quad turned about its centre by `degrees` (y up, counter-clockwise).
DrawQuad turnedQuad(const Texture* t, float cx, float cy, float half, float degrees) {
    DrawQuad q = quad(t, cx - half, cy - half, cx + half, cy + half);
    float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    for (auto& v : q.v) {
        float x = v.x - cx, y = v.y - cy;
        v.x = cx + x * c - y * s;
        v.y = cy + x * s + y * c;
    }
    return q;
}

// Red on the left half, blue on the right: any turn shows which way it went.
RefPtr<Texture> halves(int n) {
    RefPtr<Texture> t(engine::make<Texture>());
    std::vector<uint8_t> px;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px.insert(px.end(), {uint8_t(x < n / 2 ? 230 : 20), 20, uint8_t(x < n / 2 ? 20 : 230), 255});
    t->setPixels(n, n, std::move(px));
    return t;
}

// Writes a texture as a PNG file (its folder made first).
bool writePNG(const Texture* texture, const fs::path& file) {
    const Texture& t = *texture;
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels.data()), t.width, t.height,
                                                        32, t.width * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = s && IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// The texture cache as a window has it: images from `root`, decoded when
// first drawn, their pixels let go of once uploaded.
engine::TextureCache& windowCache(const fs::path& root) {
    engine::Files::get().setRoot(root.string());
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.clear();
    cache.setLazy(true);
    cache.setDropUploadedPixels(true);
    return cache;
}

// The software renderer draws turned quads from pre-rendered rotation
// steps: the picture is the one OpenGL rasterises, within the step's half
// angle and soft edges, at every quarter.
TEST(RenderTurned, MatchesOpenGLAtEveryQuarter) {
    engine::initOffscreenVideo();
    auto gl = engine::Renderer::offscreen(100, 200);
    if (!gl || gl->backend() == "software") GTEST_SKIP() << "no OpenGL renderer here";
    auto sw = engine::Renderer::software(100, 200);
    auto bg = solid(100, 200, 0, 0, 0, 255), t = halves(40);
    for (float degrees : {17.f, 100.f, 200.f, 291.f}) {
        DrawList list = {quad(bg.get(), 0, 0, 100, 200, false), turnedQuad(t.get(), 50, 100, 20, degrees)};
        sw->draw(list, {100, 200});
        gl->draw(list, {100, 200});
        gl->present();
        Image a, b;
        ASSERT_TRUE(sw->readPixels(a));
        ASSERT_TRUE(gl->readPixels(b));
        EXPECT_LT(engine::compareImages(a, b, 60), 0.01) << degrees << " degrees";
    }
}

// A spinning quad redraws only when it reaches the next rotation step, and
// the changed areas give what a full draw gives.
TEST(RenderTurned, SpinningRedrawsAtEachStepAndMatchesAFullDraw) {
    auto bg = solid(100, 200, 30, 30, 90, 255), glow = solid(30, 30, 250, 200, 60, 180);
    auto partial = engine::Renderer::software(100, 200), full = engine::Renderer::software(100, 200);
    ASSERT_TRUE(partial && full);
    auto at = [&](float degrees) {
        return DrawList{quad(bg.get(), 0, 0, 100, 200, false), turnedQuad(glow.get(), 40.3f, 90.2f, 15, degrees),
                        turnedQuad(bg.get(), 60, 140, 10, -degrees)};
    };
    partial->draw(at(10), {100, 200});
    int drawn = 0;
    for (float d = 10.1f; d < 30; d += 0.25f) {
        drawn += partial->drawChanges(at(d), {100, 200});
        full->draw(at(d), {100, 200});
        Image got, want;
        ASSERT_TRUE(partial->readPixels(got));
        ASSERT_TRUE(full->readPixels(want));
        ASSERT_EQ(engine::compareImages(got, want, 0), 0.0) << d << " degrees";
    }
    // 20 degrees in steps of 2: ten new pictures, not one a frame.
    EXPECT_GE(drawn, 9);
    EXPECT_LE(drawn, 11);
}

// A picture decoded ahead goes to the renderer on a frame with time to
// spare: the frame that first draws it uploads nothing.
TEST(RenderAhead, APrefetchedPictureIsUploadedBeforeItIsDrawn) {
    fs::path root = fs::temp_directory_path() / ("gloam-ahead-" + std::to_string(getpid()));
    ASSERT_TRUE(writePNG(halves(16).get(), root / "next.png"));
    engine::TextureCache& cache = windowCache(root);
    cache.setPrefetching(true);
    auto r = engine::Renderer::software(100, 200);
    ASSERT_TRUE(r);
    EXPECT_EQ(cache.takeReady(), nullptr);
    cache.prefetch({"next.png"});
    const Texture* next = nullptr;
    for (int i = 0; i < 500 && !next; ++i) {
        next = cache.takeReady();
        if (!next) SDL_Delay(10);
    }
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->pixels.size(), 16u * 16 * 4);
    r->uploadAhead(next);
    EXPECT_TRUE(next->pixels.empty()) << "let go of once uploaded";
    uint64_t uploads = r->uploads();
    EXPECT_EQ(cache.image("next.png"), next);
    r->draw({quad(next, 0, 0, 16, 16)}, {100, 200});
    EXPECT_EQ(r->uploads(), uploads);
    // Asked for again while the renderer holds it: not decoded for nothing;
    // once the renderer has let go of it, decoded again.
    auto readyWithin = [&](int tries) {
        const Texture* got = nullptr;
        for (int i = 0; i < tries && !got; ++i) {
            got = cache.takeReady();
            if (!got) SDL_Delay(10);
        }
        return got;
    };
    cache.prefetch({"next.png"});
    EXPECT_EQ(readyWithin(20), nullptr);
    EXPECT_EQ(cache.prefetchedBytes(), 0u);
    r.reset();
    cache.prefetch({"next.png"});
    EXPECT_EQ(readyWithin(500), next);
    cache.setPrefetching(false);
    cache.setLazy(false);
    cache.setDropUploadedPixels(false);
    cache.clear();
    engine::Files::get().clear();
    fs::remove_all(root);
}

// A large picture goes up ahead a band of rows a frame (a 2x sheet whole
// took 25 ms); once all there it draws without another upload, as a whole
// upload draws it. Drawn before the last band, it is uploaded whole then.
TEST(RenderAhead, ALargePictureGoesUpABandAtATimeAndDrawsAsAWholeUpload) {
    engine::initOffscreenVideo();
    // 512 x 3072, 6 MB: bands of colour, a clear stripe across a band's edge.
    auto big = [] {
        RefPtr<Texture> t(engine::make<Texture>());
        std::vector<uint8_t> px;
        for (int y = 0; y < 3072; ++y)
            for (int x = 0; x < 512; ++x) {
                bool clear = y >= 1000 && y < 1100 && x < 300;
                px.insert(px.end(), {uint8_t(y / 4), uint8_t(x / 2), uint8_t(200 - y / 16), uint8_t(clear ? 0 : 255)});
            }
        t->setPixels(512, 3072, std::move(px));
        return t;
    };
    auto bg = solid(100, 200, 20, 90, 20, 255);
    auto aheadOne = big(), wholeOne = big();
    DrawList list = {quad(bg.get(), 0, 0, 100, 200, false), quad(aheadOne.get(), 0, 0, 100, 200)};
    DrawList whole = {list[0], quad(wholeOne.get(), 0, 0, 100, 200)};
    auto ahead = engine::Renderer::software(100, 200), plain = engine::Renderer::software(100, 200);
    ASSERT_TRUE(ahead && plain);
    ahead->draw({list[0]}, {100, 200});
    uint64_t uploads = ahead->uploads();
    ahead->uploadAhead(aheadOne.get());
    EXPECT_EQ(ahead->uploads(), uploads) << "one band up, not all";
    int steps = 1;
    while (ahead->uploadAheadStep()) ++steps;
    EXPECT_EQ(steps, 3) << "6 MB in bands of 2 MB";
    EXPECT_EQ(ahead->uploads(), uploads + 1);
    ahead->draw(list, {100, 200});
    EXPECT_EQ(ahead->uploads(), uploads + 1) << "drawn from what went up ahead";
    plain->draw(whole, {100, 200});
    Image got, want;
    ASSERT_TRUE(ahead->readPixels(got));
    ASSERT_TRUE(plain->readPixels(want));
    EXPECT_EQ(engine::compareImages(got, want, 0), 0.0);

    // Drawn halfway through: uploaded whole on that frame, the bands given up.
    auto early = big();
    auto again = engine::Renderer::software(100, 200);
    ASSERT_TRUE(again);
    again->uploadAhead(early.get());
    again->draw({list[0], quad(early.get(), 0, 0, 100, 200)}, {100, 200});
    EXPECT_FALSE(again->uploadAheadStep());
    Image mid;
    ASSERT_TRUE(again->readPixels(mid));
    EXPECT_EQ(engine::compareImages(mid, want, 0), 0.0);
}

// Large textures unused for a second stay while those held fit in 64 MB (a
// picture that comes back within a screen is not uploaded again); over it,
// the least recently used go first.
TEST(RenderEvict, LargeTexturesGoOnlyOverTheirBudgetOldestFirst) {
    auto r = engine::Renderer::software(100, 200);
    ASSERT_TRUE(r);
    auto bg = solid(100, 200, 0, 0, 0, 255);
    std::vector<RefPtr<Texture>> big;   // 4 MB each
    for (int i = 0; i < 18; ++i) big.push_back(solid(1024, 1024, uint8_t(i * 10), 0, 0, 255));
    big[0]->name = "next.png";
    auto drawBig = [&](int from, int to) {
        DrawList list = {quad(bg.get(), 0, 0, 100, 200, false)};
        for (int i = from; i < to; ++i) list.push_back(quad(big[i].get(), 0, 0, 10, 10));
        r->draw(list, {100, 200});
    };
    auto idle = [&] {
        for (int frame = 0; frame < 130; ++frame) r->draw({quad(bg.get(), 0, 0, 100, 200, false)}, {100, 200});
    };
    drawBig(0, 14);
    uint64_t uploads = r->uploads();
    idle();
    drawBig(0, 14);
    EXPECT_EQ(r->uploads(), uploads) << "56 MB: kept though unused for two seconds";
    drawBig(14, 18);
    uploads = r->uploads();
    idle();
    drawBig(14, 18);
    EXPECT_EQ(r->uploads(), uploads) << "the most recently used stay";
    drawBig(0, 14);
    EXPECT_EQ(r->uploads(), uploads + 2) << "72 MB: two of the oldest went";

    // On the last prefetch list (what the next screen shows), the oldest stays
    // over the budget however long it goes unused, and only while listed.
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.setPrefetching(true);
    for (bool listed : {true, false}) {
        cache.prefetch(listed ? std::vector<std::string>{"next.png"} : std::vector<std::string>{});
        drawBig(0, 1);
        drawBig(1, 18);
        idle();
        drawBig(1, 18);
        uploads = r->uploads();
        drawBig(0, 1);
        EXPECT_EQ(r->uploads(), uploads + (listed ? 0 : 1))
            << (listed ? "listed: kept, though the oldest" : "no longer listed: gone as the oldest");
    }
    cache.setPrefetching(false);
    cache.clear();
}

// A new prefetch list lets go at once of the large pictures kept for the
// last one that it does not name (the menu's sub-screens stayed beside the
// round's pictures at its start); what shows, was drawn within a second, is
// small or is listed again stays.
TEST(RenderEvict, ANewListLetsGoOfLargePicturesTheLastKeptAndThisOneDoesNotName) {
    auto r = engine::Renderer::software(100, 200);
    ASSERT_TRUE(r);
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.setPrefetching(true);
    auto bg = solid(100, 200, 0, 0, 0, 255);
    auto big = [](const char* name) {
        auto t = solid(1024, 1024, 10, 20, 30, 255);
        t->name = name;
        return t;
    };
    auto ahead = big("sub.png"), shown = big("shown.png"), recent = big("recent.png"), again = big("again.png");
    auto small = solid(64, 64, 1, 2, 3, 255);
    small->name = "small.png";
    auto frame = [&](std::vector<const Texture*> extra) {
        DrawList list = {quad(bg.get(), 0, 0, 100, 200, false)};
        for (const Texture* t : extra) list.push_back(quad(t, 0, 0, 10, 10));
        r->draw(list, {100, 200});
    };
    cache.prefetch({"sub.png", "again.png", "small.png"});
    for (const Texture* t : {ahead.get(), again.get(), small.get()}) {
        r->uploadAhead(t);
        while (r->uploadAheadStep()) {}
    }
    frame({recent.get()});
    for (int i = 0; i < 70; ++i) frame({shown.get()});
    frame({recent.get(), shown.get()});
    cache.prefetch({"again.png", "next.png"});
    frame({shown.get()});
    uint64_t uploads = r->uploads();
    struct Case {
        const Texture* texture;
        bool kept;
    } cases[] = {{shown.get(), true}, {recent.get(), true}, {again.get(), true}, {small.get(), true}, {ahead.get(), false}};
    for (const Case& c : cases) {
        frame({shown.get(), c.texture});
        EXPECT_EQ(r->uploads(), uploads + (c.kept ? 0 : 1)) << c.texture->name;
        uploads = r->uploads();
    }
    cache.setPrefetching(false);
    cache.clear();
}

// Turned quads are drawn from copies of their frames' texels: a window's
// cache lets go of the sheet's pixels after the first frame (the menu's one
// turned eye held its whole 25 MB sheet) and new steps need no decode.
TEST(RenderTurned, NewStepsComeFromACopyOfTheFrameNotTheSheet) {
    fs::path root = fs::temp_directory_path() / ("gloam-turned-" + std::to_string(getpid()));
    auto made = halves(40);
    ASSERT_TRUE(writePNG(made.get(), root / "sheet.png"));
    engine::TextureCache& cache = windowCache(root);
    auto r = engine::Renderer::software(100, 200), plain = engine::Renderer::software(100, 200);
    ASSERT_TRUE(r && plain);
    auto bg = solid(100, 200, 0, 0, 0, 255);
    Texture* sheet = cache.image("sheet.png");
    ASSERT_NE(sheet, nullptr);
    auto at = [&](const Texture* t, float degrees) {
        return DrawList{quad(bg.get(), 0, 0, 100, 200, false), quad(t, 10, 10, 30, 30),
                        turnedQuad(t, 50, 100, 20, degrees)};
    };
    Image got, want;
    for (float degrees : {30.f, 30.f, 75.f, 200.f}) {
        r->draw(at(sheet, degrees), {100, 200});
        cache.dropUploaded();
        EXPECT_TRUE(sheet->pixels.empty()) << degrees << " degrees: the sheet's pixels are let go of";
        plain->draw(at(made.get(), degrees), {100, 200});
        ASSERT_TRUE(r->readPixels(got));
        ASSERT_TRUE(plain->readPixels(want));
        EXPECT_EQ(engine::compareImages(got, want, 0), 0.0) << degrees << " degrees";
    }
    // The window's renderer: another frame of the sheet, turned once its
    // pixels are gone, is copied from the renderer's own texture.
    SDL_Window* window = SDL_CreateWindow("turned", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
    SDL_Window* other = SDL_CreateWindow("plain", 0, 0, 100, 200, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window && other);
    {
        auto shown = engine::Renderer::scaledToWindow(window), reference = engine::Renderer::scaledToWindow(other);
        ASSERT_TRUE(shown && reference);
        shown->draw({quad(bg.get(), 0, 0, 100, 200, false), quad(sheet, 10, 10, 30, 30)}, {100, 200});
        cache.dropUploaded();
        ASSERT_TRUE(sheet->pixels.empty());
        fs::remove(root / "sheet.png");   // no decoding it again
        DrawQuad half = turnedQuad(sheet, 50, 100, 20, 40);
        for (auto& v : half.v) v.u *= 0.5f;
        shown->draw({quad(bg.get(), 0, 0, 100, 200, false), half}, {100, 200});
        ASSERT_TRUE(shown->readPixels(got));
        half.texture = made.get();
        reference->draw({quad(bg.get(), 0, 0, 100, 200, false), half}, {100, 200});
        ASSERT_TRUE(reference->readPixels(want));
        EXPECT_EQ(engine::compareImages(got, want, 0), 0.0);
    }
    SDL_DestroyWindow(window);
    SDL_DestroyWindow(other);
    cache.setLazy(false);
    cache.setDropUploadedPixels(false);
    cache.clear();
    engine::Files::get().clear();
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Offscreen" : "Software"; });

TEST(RenderOffscreen, UsesTheOpenGLRendererWhereItStarts) {
    engine::initOffscreenVideo();
    auto r = engine::Renderer::offscreen(64, 64);
    ASSERT_TRUE(r);
    // Software is the fallback; either is a working renderer.
    EXPECT_TRUE(r->backend() == "opengl" || r->backend() == "software") << r->backend();
    std::printf("offscreen renderer: %s\n", r->backend().c_str());
}

TEST(ComparePNG, CountsDifferingPixelsAndRejectsMismatches) {
    fs::path dir = fs::temp_directory_path() / ("gloam-png-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Image a{4, 4, std::vector<uint8_t>(64, 100)};
    Image b = a;
    b.rgba[0] = 110;                 // one pixel off by 10
    b.rgba[4 * 5 + 3] = 0;           // one pixel's alpha off by 100
    Image c{4, 2, std::vector<uint8_t>(32, 100)};
    std::string pa = (dir / "a.png").string(), pb = (dir / "b.png").string(),
                pc = (dir / "c.png").string();
    ASSERT_TRUE(engine::savePNG(a, pa));
    ASSERT_TRUE(engine::savePNG(b, pb));
    ASSERT_TRUE(engine::savePNG(c, pc));
    EXPECT_DOUBLE_EQ(engine::comparePNG(pa, pa, 0), 0.0);
    EXPECT_DOUBLE_EQ(engine::comparePNG(pa, pb, 0), 2.0 / 16);
    EXPECT_DOUBLE_EQ(engine::comparePNG(pa, pb, 10), 1.0 / 16);
    EXPECT_DOUBLE_EQ(engine::comparePNG(pa, pb, 100), 0.0);
    EXPECT_DOUBLE_EQ(engine::comparePNG(pa, pc, 255), 1.0);
    EXPECT_DOUBLE_EQ(engine::comparePNG(pa, (dir / "missing.png").string(), 255), 1.0);
    fs::remove_all(dir);
}

// --- a golden screenshot of a scene made in code ------------------------------

namespace {

// A disc of one colour with a soft edge, so blending and filtering show.
RefPtr<Texture> disc(int size, uint8_t r, uint8_t g, uint8_t b) {
    RefPtr<Texture> t(engine::make<Texture>());
    std::vector<uint8_t> px;
    float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c) / c;
            float a = d < 0.8f ? 1.0f : d > 1.0f ? 0.0f : (1.0f - d) / 0.2f;
            px.insert(px.end(), {r, g, b, uint8_t(a * 255)});
        }
    t->setPixels(size, size, std::move(px));
    return t;
}

engine::Sprite* spriteOf(const RefPtr<Texture>& t, std::vector<std::unique_ptr<engine::SpriteFrame>>& keep) {
    auto f = std::make_unique<engine::SpriteFrame>();
    f->name = "test";
    f->texture = t;
    f->rect = engine::Rect(0, 0, float(t->width), float(t->height));
    f->originalSize = engine::Size(float(t->width), float(t->height));
    engine::Sprite* s = engine::Sprite::create();
    s->setDisplayFrame(f.get());
    keep.push_back(std::move(f));
    return s;
}

}  // namespace

TEST(Screenshot, SmallSceneMatchesTheGolden) {
    engine::initOffscreenVideo();
    engine::Director& d = engine::Director::get();
    d.reset();
    d.setDesignSize({120, 200});
    std::vector<std::unique_ptr<engine::SpriteFrame>> frames;
    engine::Scene* scene = engine::Scene::create();
    auto night = solid(4, 4, 40, 20, 70, 255);
    engine::Sprite* bg = spriteOf(night, frames);
    bg->setScaleX(30);
    bg->setScaleY(50);
    bg->setPosition(60, 100);
    scene->addChild(bg, -1);
    auto pumpkin = disc(32, 240, 130, 20), ghost = disc(32, 140, 230, 150), moon = disc(16, 250, 250, 210);
    engine::Sprite* a = spriteOf(pumpkin, frames);
    a->setPosition(30, 40);
    scene->addChild(a);
    engine::Sprite* b = spriteOf(ghost, frames);
    b->setPosition(80, 120);
    b->setScale(1.5f);
    b->setOpacity(160);
    scene->addChild(b);
    engine::Sprite* c = spriteOf(moon, frames);
    c->setPosition(95, 180);
    c->setRotation(30);
    c->setScaleX(2);
    scene->addChild(c, 2);
    d.runWithScene(scene);

    fs::path out = fs::temp_directory_path() / ("gloam-shot-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(engine::saveScreenshot(out.string()));
    std::string golden = std::string(GLOAM_TEST_SOURCE_DIR) + "/tests/golden/app_small_scene.png";
    const char* update = std::getenv("GLOAM_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "golden written: " << golden;
    }
    // Small differences between the OpenGL and the software rasteriser are fine.
    EXPECT_LT(engine::comparePNG(out.string(), golden, 24), 0.01)
        << "see " << out << " (GLOAM_UPDATE_GOLDEN=1 rewrites the golden)";
    Image shot;
    ASSERT_TRUE(engine::loadPNG(out.string(), shot));
    EXPECT_EQ(shot.width, 120);
    EXPECT_EQ(shot.height, 200);
    d.reset();
    d.setDesignSize({480, 800});
    if (!::testing::Test::HasFailure()) fs::remove(out);
}
