// OpenGL through a software rasteriser in a real window (Xvfb gives Mesa's):
// only the changed areas are drawn and copied to the window, and what the
// window shows is what a whole redraw shows.
#include <SDL.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "engine/engine.h"
#include "engine/render/render.h"
#include "tests/app/quads.h"
#include "tests/window/display.h"
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using engine::DrawList;
using engine::DrawQuad;
using engine::RefPtr;
using engine::Texture;
using quads::quad;
using quads::solid;

namespace {

// The window's pixels as the X server holds them.
std::vector<uint32_t> shown(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm)) return {};
    XSync(wm.info.x11.display, False);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    XImage* image = XGetImage(wm.info.x11.display, wm.info.x11.window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

// Two OpenGL windows of w x h side by side on a display of their own, to
// compare what two renderers show; closed with the video system after the
// renderers (declared later) are gone.
struct GLWindows {
    testing_window::VirtualDisplay display;
    SDL_Window* a = nullptr;
    SDL_Window* b = nullptr;
    std::string error;
    bool open(int w, int h) {
        if (!display.start(2 * w + 100, h + 100, false)) return error = display.error, false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return error = SDL_GetError(), false;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        a = SDL_CreateWindow("a", 0, 0, w, h, SDL_WINDOW_OPENGL);
        b = SDL_CreateWindow("b", w + 100, 0, w, h, SDL_WINDOW_OPENGL);
        return (a && b) || (error = SDL_GetError(), false);
    }
    // Lets the window manager map both before anything is drawn.
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~GLWindows() {
        if (a) SDL_DestroyWindow(a);
        if (b) SDL_DestroyWindow(b);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace

TEST(WindowRenderer, OpenGLOnASoftwareRasteriserShowsWhatAWholeRedrawShows) {
    GLWindows windows;
    ASSERT_TRUE(windows.open(100, 200)) << windows.error;
    SDL_Window *wa = windows.a, *wb = windows.b;
    {
        auto partial = engine::Renderer::forWindow(wa, false), whole = engine::Renderer::forWindow(wb, false);
        ASSERT_TRUE(partial && whole);
        if (partial->backend() != "opengl") GTEST_SKIP() << "no OpenGL renderer here";
        EXPECT_TRUE(partial->keepsPixels());
        GLWindows::settle();
        auto bg = solid(100, 200, 30, 30, 90, 255), fog = solid(20, 10, 250, 250, 250, 120),
             dot = solid(4, 4, 200, 40, 40, 255);
        auto at = [&](float fogY, float dotX) {
            return DrawList{quad(bg.get(), 0, 0, 100, 200, false), quad(fog.get(), 40.2f, fogY, 60.2f, fogY + 10),
                            quad(dot.get(), dotX, 150, dotX + 4, 154)};
        };
        // The first present learns the window's size; the next frame is drawn whole.
        partial->draw(at(100.1f, 10), {100, 200});
        partial->present();
        EXPECT_TRUE(partial->drawChanges(at(100.1f, 10), {100, 200}));
        partial->present();
        EXPECT_FALSE(partial->drawChanges(at(100.1f, 10), {100, 200}));
        struct Step {
            float fogY, dotX;
            bool drawn;
            float fogShown;   // where the fog is drawn: a move under a pixel leaves it
        };
        const Step steps[] = {{100.5f, 10, false, 100.1f}, {100.5f, 30, true, 100.1f}, {103.0f, 30, true, 103.0f},
                              {103.4f, 31, true, 103.0f}};
        for (const Step& s : steps) {
            EXPECT_EQ(partial->drawChanges(at(s.fogY, s.dotX), {100, 200}), s.drawn) << "fog at " << s.fogY;
            partial->present();
            whole->draw(at(s.fogShown, s.dotX), {100, 200});
            whole->present();
            std::vector<uint32_t> a = shown(wa), b = shown(wb);
            ASSERT_EQ(a.size(), size_t(100 * 200));
            ASSERT_EQ(a.size(), b.size());
            size_t differing = 0;
            for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
            EXPECT_EQ(differing, 0u) << "fog at " << s.fogY << ", dot at " << s.dotX;
        }
    }
}

// Without a GPU, OpenGL asked for by name draws without SDL's shaders (the
// rasteriser shades fixed-function drawing for a third of the CPU): the
// window shows what the shaders draw, filtered, blended and tinted alike.
TEST(WindowRenderer, OpenGLWithoutAGPUDrawsWhatTheShadersDraw) {
    GLWindows windows;
    ASSERT_TRUE(windows.open(150, 300)) << windows.error;
    SDL_Window *wa = windows.a, *wb = windows.b;
    {
        auto tuned = engine::Renderer::forWindow(wa, false, /*gpu=*/false);
        // The setting is the window's own: renderers made later keep the shaders.
        EXPECT_EQ(SDL_GetHint(SDL_HINT_RENDER_OPENGL_SHADERS), nullptr);
        auto shaded = engine::Renderer::forWindow(wb, false, /*gpu=*/true);
        ASSERT_TRUE(tuned && shaded);
        if (tuned->backend() != "opengl") GTEST_SKIP() << "no OpenGL renderer here";
        GLWindows::settle();
        // Gradients, so filtering shows; the window is 1.5 pixels a point.
        auto gradient = [](int w, int h, bool fading) {
            RefPtr<Texture> t(engine::make<Texture>());
            std::vector<uint8_t> px;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    px.insert(px.end(), {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x * 7 + y * 13) % 256),
                                         uint8_t(fading ? (x + y) * 255 / (w + h - 2) : 255)});
            t->setPixels(w, h, std::move(px));
            return t;
        };
        auto bg = gradient(50, 100, false), fog = gradient(30, 12, true), dot = solid(4, 4, 200, 40, 40, 255);
        DrawList list{quad(bg.get(), 0, 0, 100, 200, false), quad(fog.get(), 10.3f, 90.6f, 80.3f, 118.6f, true, 180),
                      quad(dot.get(), 20, 150, 24, 154)};
        for (auto* r : {tuned.get(), shaded.get()}) {
            r->draw(list, {100, 200});
            r->present();
            r->draw(list, {100, 200});   // after the present that learns the window's size
            r->present();
        }
        std::vector<uint32_t> a = shown(wa), b = shown(wb);
        ASSERT_EQ(a.size(), size_t(150 * 300));
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        EXPECT_LE(worst, 1);
    }
}
