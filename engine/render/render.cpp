// The SDL_Renderer backend: window, offscreen OpenGL and software paths.
#include "engine/render/render.h"
#include "engine/asset/asset.h"
#include "engine/director/director.h"
#include "engine/render/damage.h"
#include "engine/render/blit.h"
#include "engine/render/scale.h"
#include "engine/render/turn.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <unistd.h>
#include <dlfcn.h>
#include <link.h>

namespace engine {

namespace {

// Textures unused for this many frames are dropped from the cache; a
// Texture's id is never reused, so a freed one would otherwise stay forever.
constexpr uint64_t kEvictAfterFrames = 600;
// Textures this large (a screen's sheet or background at 2x) go after a
// second unused while those held are over kLargeBytes, least recently used
// first: the last screen's would otherwise sit beside the next's. Under it
// they stay, so a picture that comes back within a screen (insane mode's, a
// sheet under a popup) is not decoded again on the frame that shows it.
constexpr uint64_t kEvictLargeAfterFrames = 60;
constexpr size_t kLargeTexels = 1024 * 1024;
constexpr size_t kLargeBytes = 64u << 20;
// An upload ahead counts as used for this long: its screen comes within
// seconds (the splash's three, the results after time-up's).
constexpr uint64_t kAheadFrames = 300;
// What one frame with time to spare uploads ahead: about 2 ms.
constexpr size_t kAheadBandBytes = 2u << 20;
// On OpenGL, images and quads this large are drawn as their non-transparent
// blocks.
constexpr int kTile = 32;
constexpr int kSparseMinArea = 128 * 128;
// The side of the OpenGL atlas of sprite sheets and small images.
constexpr int kAtlasSize = 2048;
// From this many output pixels a design point, a quad that moved less than
// a point is left where it was drawn (see drawsAlike()).
constexpr float kHoldFromScale = 1.5f;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// The two triangles of a quad, split along the diagonal from its top-left
// to its bottom-right corner. Either split draws the same pixels, but SDL's
// software renderer blits an axis-aligned quad as a rectangle only when it
// is split this way; otherwise it rasterises triangles, many times slower.
std::array<int, 6> quadIndices(const SDL_Vertex* v) {
    auto sum = [&](int i) { return v[i].position.x + v[i].position.y; };
    float d02 = std::abs(sum(0) - sum(2)), d13 = std::abs(sum(1) - sum(3));
    if (d13 > d02) return {0, 1, 3, 1, 2, 3};
    return {0, 1, 2, 0, 2, 3};
}

// A quad can show: it is opaque, or some corner has opacity.
bool canShow(const DrawQuad& q) {
    return !q.blend || q.v[0].a || q.v[1].a || q.v[2].a || q.v[3].a;
}

// An opaque, axis-aligned quad that covers the whole design area: nothing
// drawn before it shows.
bool coversDesign(const DrawQuad& q, Size design) {
    if (q.blend || !q.texture) return false;
    float x0 = q.v[0].x, x1 = q.v[0].x, y0 = q.v[0].y, y1 = q.v[0].y;
    for (const DrawVertex& v : q.v) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    for (const DrawVertex& v : q.v)
        if ((v.x != x0 && v.x != x1) || (v.y != y0 && v.y != y1)) return false;
    return x0 <= 0 && y0 <= 0 && x1 >= design.width && y1 >= design.height;
}

// The first quad that can show: the last one covering the design area.
size_t firstShown(const DrawList& list, Size design) {
    for (size_t i = list.size(); i-- > 0;)
        if (coversDesign(list[i], design)) return i;
    return 0;
}

// A quad's bounding box in view pixels, rounded outwards with a pixel to
// spare for linear filtering.
SDL_Rect viewBounds(const DrawQuad& q, const Letterbox& box) {
    Vec2 p = box.designToView({q.v[0].x, q.v[0].y});
    float x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (const DrawVertex& v : q.v) {
        p = box.designToView({v.x, v.y});
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    int ix = int(std::floor(x0)) - 1, iy = int(std::floor(y0)) - 1;
    return {ix, iy, int(std::ceil(x1)) + 1 - ix, int(std::ceil(y1)) + 1 - iy};
}

// Corners in view space forming a rectangle with sides along the axes,
// either way round (a frame stored turned starts on a vertical side).
bool axisAligned(const Vec2 (&p)[4]) {
    return (p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x) ||
           (p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y);
}

// An axis-aligned quad drawn at another size than its texels: SDL's
// software renderer stretches it, and a stretch cut by the clip rectangle
// lands up to a texel off, so such a quad is redrawn whole or not at all.
bool stretched(const DrawQuad& q, const Letterbox& box) {
    if (!q.texture) return false;
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = box.designToView({q.v[i].x, q.v[i].y});
    if (!axisAligned(p)) return false;   // rasterised as triangles, exact under a clip
    const Vec2 &a = p[0], &b = p[1], &c = p[2];
    float texW = std::abs(q.v[2].u - q.v[0].u) * float(q.texture->width);
    float texH = std::abs(q.v[2].v - q.v[0].v) * float(q.texture->height);
    float viewW = std::abs(c.x - a.x), viewH = std::abs(c.y - a.y);
    if (a.x == b.x) std::swap(viewW, viewH);   // a frame stored turned
    return std::abs(texW - viewW) > 0.01f || std::abs(texH - viewH) > 0.01f;
}

// An unstretched, axis-aligned quad whose corners lie on whole pixels: its
// pixel centres fall on texel centres, where nearest sampling gives exactly
// what linear filtering gives, at about half the cost for Mesa's llvmpipe.
bool onPixels(const DrawQuad& q, const Letterbox& box) {
    if (!q.texture || stretched(q, box)) return false;
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = box.designToView({q.v[i].x, q.v[i].y});
        if (std::abs(p[i].x - std::round(p[i].x)) > 1e-3f || std::abs(p[i].y - std::round(p[i].y)) > 1e-3f)
            return false;
    }
    // Axis-aligned, and texture corners on texel corners.
    if (!axisAligned(p)) return false;
    for (const DrawVertex& v : q.v) {
        float tu = v.u * float(q.texture->width), tv = v.v * float(q.texture->height);
        if (std::abs(tu - std::round(tu)) > 1e-3f || std::abs(tv - std::round(tv)) > 1e-3f) return false;
    }
    return true;
}

}  // namespace

Letterbox fitLetterbox(Size design, Size view) {
    Letterbox box;
    box.design = design;
    box.view = view;
    if (design.width <= 0 || design.height <= 0 || view.width <= 0 || view.height <= 0) {
        box.scale = 0;
        return box;
    }
    box.scale = std::min(view.width / design.width, view.height / design.height);
    box.x = (view.width - design.width * box.scale) * 0.5f;
    box.y = (view.height - design.height * box.scale) * 0.5f;
    return box;
}

Vec2 Letterbox::viewToDesign(Vec2 p) const {
    if (scale <= 0) return {};
    float dx = (p.x - x) / scale;
    float dy = design.height - (p.y - y) / scale;
    return {clampf(dx, 0, design.width), clampf(dy, 0, design.height)};
}

Vec2 Letterbox::designToView(Vec2 p) const {
    return {x + p.x * scale, y + (design.height - p.y) * scale};
}

// --- creating renderers ----------------------------------------------------

bool initOffscreenVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    for (const char* driver : {"offscreen", "dummy"}) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

// The name of the OpenGL renderer behind an SDL renderer when it is a
// software rasteriser, else "".
static std::string softwareRasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return "";
    std::string text(reinterpret_cast<const char*>(name)), lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return text;
    return "";
}

namespace {

// OpenGL asked for without a GPU is Mesa's software rasteriser. By default
// it starts a thread per CPU, and on a many-core machine waking them all for
// the small areas a frame redraws costs more than drawing them; four still
// draw a whole 2x frame well within a frame's time. And it shades SDL's
// fixed-function drawing at a third of the CPU of SDL's shaders, for the
// same pixels. Set while the renderer is made; a thread count the user set
// stays.
struct ForSoftwareRasteriser {
    std::string shaders;
    bool hadShaders = false;
    ForSoftwareRasteriser() {
        if (setenv("LP_NUM_THREADS", "4", 0) == 0)
            log("render: no GPU device: the software rasteriser draws with at most %s threads, without shaders",
                std::getenv("LP_NUM_THREADS"));
        if (const char* was = SDL_GetHint(SDL_HINT_RENDER_OPENGL_SHADERS)) shaders = was, hadShaders = true;
        SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    }
    ~ForSoftwareRasteriser() { SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, hadShaders ? shaders.c_str() : nullptr); }
};

}  // namespace

std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window, bool vsync, bool gpu) {
    std::unique_ptr<Renderer> r(new Renderer);
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    bool software = !chosen && !gpu;
    if (software) {
        log("render: no GPU device: using the software renderer");
    } else {
        {
            std::optional<ForSoftwareRasteriser> tuned;
            if (chosen && !gpu) tuned.emplace();
            r->renderer_ = SDL_CreateRenderer(window, -1, flags);
        }
        std::string gl = r->renderer_ && !chosen ? softwareRasteriser(r->renderer_) : "";
        if (!gl.empty()) {
            log("render: OpenGL is %s, a software rasteriser: using the software renderer", gl.c_str());
            SDL_DestroyRenderer(r->renderer_);
            r->renderer_ = nullptr;
            software = true;
        }
    }
    // Else SDL would show the window's pixels through OpenGL after all.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Drawn at the pack's density and scaled to the window once: SDL's own
    // software renderer stretches every quad through a temporary surface.
    if (software) {
        if (auto scaled = scaledToWindow(window)) return scaled;
    }
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) {
        log("render: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->renderer_, &info) == 0) r->backend_ = info.name;
    r->caps_ = RendererCaps::forBackend(r->backend_);
    // A software rasteriser asked for by name: each full present costs it
    // the whole window, so only the changed areas are drawn and shown.
    if (!softwareRasteriser(r->renderer_).empty() && r->presentBySubBuffer()) {
        r->caps_.keepsPixels = true;
        log("render: OpenGL is a software rasteriser: presenting only the changed areas");
    }
    return r;
}

bool Renderer::presentBySubBuffer() {
#ifndef SDL_VIDEO_DRIVER_X11
    return false;  // a build without X11 (the web) has no GLX to ask
#else
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!window_ || !SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    using QueryExtensions = const char* (*)(void*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* extensions = query ? query(wm.info.x11.display, DefaultScreen(wm.info.x11.display)) : nullptr;
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return false;
    copySubBuffer_ = reinterpret_cast<decltype(copySubBuffer_)>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    xDisplay_ = wm.info.x11.display;
    xWindow_ = wm.info.x11.window;
    return copySubBuffer_ != nullptr;
#endif
}

void Renderer::presentSubBuffer() {
    int w = width(), h = height();
    if (w != presentedW_ || h != presentedH_) {
        // The rasteriser learns a new window size at a swap; the back buffer
        // is not to be trusted after one, so the next frame is drawn whole.
        presentedW_ = w;
        presentedH_ = h;
        SDL_RenderPresent(renderer_);
        shown_.forget();
        unpresented_.clear();
        return;
    }
    SDL_RenderFlush(renderer_);
    SDL_Rect whole{0, 0, w, h};
    auto copy = [&](const SDL_Rect& r) {
        SDL_Rect cut;
        // GLX counts rows from the bottom.
        if (SDL_IntersectRect(&r, &whole, &cut)) copySubBuffer_(xDisplay_, xWindow_, cut.x, h - cut.y - cut.h, cut.w, cut.h);
    };
    if (unpresented_.all) copy(whole);
    else for (const SDL_Rect& r : unpresented_.areas) copy(r);
    unpresented_.clear();
}

RendererCaps RendererCaps::forBackend(const std::string& name) {
    RendererCaps c;
    c.keepsPixels = c.softwareBlits = name == "software";
    c.usesAtlas = c.sparseBlocks = c.nearestWhenExact = !c.softwareBlits;
    return c;
}

std::unique_ptr<Renderer> Renderer::scaledToWindow(SDL_Window* window) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown || shown->format->BytesPerPixel != 4) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer);
    r->window_ = window;
    r->scaled_ = true;
    r->backend_ = "software";
    r->caps_ = RendererCaps::forBackend(r->backend_);
    r->scaler_ = std::make_unique<SurfaceScaler>();
    return r;
}

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (initOffscreenVideo()) {
        // Only under the offscreen driver: elsewhere (a real window's x11 or
        // wayland) the GL path opens a hidden second window, and while it
        // exists closing the real one no longer makes SDL send its quit.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "offscreen") == 0) {
            if (auto r = offscreenGL(width, height)) return r;
        }
    }
    return software(width, height);
}

// The OpenGL renderer of a hidden window, drawing into a target texture so
// the window's own framebuffer never matters.
std::unique_ptr<Renderer> Renderer::offscreenGL(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    r->ownWindow_ = SDL_CreateWindow("offscreen", 0, 0, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (r->ownWindow_)
        r->renderer_ = SDL_CreateRenderer(r->ownWindow_, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    if (!r->renderer_) return nullptr;
    r->target_ = SDL_CreateTexture(r->renderer_, SDL_PIXELFORMAT_ABGR8888,
                                   SDL_TEXTUREACCESS_TARGET, width, height);
    if (!r->target_ || SDL_SetRenderTarget(r->renderer_, r->target_) != 0) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->renderer_, &info) == 0) r->backend_ = info.name;
    r->caps_ = RendererCaps::forBackend(r->backend_);
    return r;
}

std::unique_ptr<Renderer> Renderer::software(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer);
    // The pixel layout of a window on X11, so offscreen blits cost the same.
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (r->surface_) r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        log("render: cannot create a software renderer: %s", SDL_GetError());
        return nullptr;
    }
    r->backend_ = "software";
    r->caps_ = RendererCaps::forBackend(r->backend_);
    return r;
}

namespace {

// The GL driver is unloaded with its renderer while its globals still hold a
// few allocations, which the leak checker then reports as lost from an
// unknown place. Under the sanitizers, keep every loaded library until the
// process ends: what the driver holds stays reachable, real leaks still show.
void keepLibrariesLoadedForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

// Pictures of turned quads, by what they depend on; the least recently
// used go past kBudget bytes.
struct Renderer::TurnCache {
    static constexpr size_t kBudget = 12u << 20;
    struct Picture {
        SDL_Texture* texture = nullptr;
        int dx = 0, dy = 0, w = 0, h = 0;
        uint64_t lastFrame = 0;
    };
    std::map<turn::Key, Picture> pictures;
    // The texels turned quads draw from, by texture id, version and texel rect.
    struct Source {
        turn::Texels texels;
        bool symmetric = false;
        uint64_t lastFrame = 0;
    };
    std::map<std::array<int64_t, 6>, Source> sources;
    size_t bytes = 0;

    void drop() {
        for (auto& [key, p] : pictures)
            if (p.texture) SDL_DestroyTexture(p.texture);
        pictures.clear();
        sources.clear();
        bytes = 0;
    }
    void trim() {
        while (bytes > kBudget && !pictures.empty()) {
            auto oldest = pictures.begin();
            for (auto it = pictures.begin(); it != pictures.end(); ++it)
                if (it->second.lastFrame < oldest->second.lastFrame) oldest = it;
            bytes -= size_t(oldest->second.w) * oldest->second.h * 4;
            if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
            pictures.erase(oldest);
        }
    }
};

int Renderer::textureAccess() const {
    return ownBlits_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

uint32_t Renderer::textureFormat() const {
    return ownBlits_ ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

void Renderer::upload(SDL_Texture* texture, const uint8_t* rgba, int w, int h, int y0) {
    SDL_Rect rows{0, y0, w, h};
    const uint8_t* from = rgba + size_t(y0) * size_t(w) * 4;
    if (!ownBlits_) {
        SDL_UpdateTexture(texture, &rows, from, w * 4);
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) return;
    blit::swapRedBlue(from, w * 4, static_cast<uint8_t*>(pixels), pitch, w, h);
    SDL_UnlockTexture(texture);
}

void Renderer::setDensity(float density) {
    if (density > 0) density_ = density;
}

bool Renderer::fitScaledTarget(Size design) {
    int w = int(std::lround(design.width * density_)), h = int(std::lround(design.height * density_));
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    if (!shown) return false;
    if (!surface_ || surface_->w != w || surface_->h != h) {
        if (w <= 0 || h <= 0) return false;
        // Textures belong to the renderer they were made for.
        dropAhead();
        turns_->drop();
        dropAllCached();
        nearest_.clear();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        renderer_ = nullptr;
        // The window's own pixel layout, so scaling is a plain copy of bytes.
        // The pixels are placed by placeSurface().
        ownPixels_.assign(size_t(w) * size_t(h), 0);
        surface_ = SDL_CreateRGBSurfaceWithFormatFrom(ownPixels_.data(), w, h, 32, w * 4, shown->format->format);
        direct_ = false;
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            log("render: cannot make the %dx%d surface the window is drawn into: %s", w, h, SDL_GetError());
            return false;
        }
        ownBlits_ = surface_->format->format == SDL_PIXELFORMAT_RGB888 ||
                    surface_->format->format == SDL_PIXELFORMAT_ARGB8888;
        drawAllNext();
    }
    if (placeSurface(shown)) drawAllNext();
    return true;
}

SDL_Rect Renderer::scaledArea(const SDL_Surface* shown) const {
    Letterbox fit = fitLetterbox(Size(float(surface_->w), float(surface_->h)), Size(float(shown->w), float(shown->h)));
    return {int(std::lround(fit.x)), int(std::lround(fit.y)), int(std::lround(surface_->w * fit.scale)),
            int(std::lround(surface_->h * fit.scale))};
}

// Marks a window surface the frame is drawn straight into; one SDL makes
// anew (after a resize) has no mark.
static char drawnInto;

// Where the frame's first pixel lies in the window surface, for drawing straight into it.
static void* frameOrigin(const SDL_Surface* shown, const SDL_Rect& to) {
    return static_cast<uint8_t*>(shown->pixels) + long(to.y) * shown->pitch + long(to.x) * 4;
}

bool Renderer::placeSurface(SDL_Surface* shown) {
    SDL_Rect to = scaledArea(shown);
    bool direct = to.w == surface_->w && to.h == surface_->h && shown->format->format == surface_->format->format;
    void* pixels = nullptr;
    int pitch = 0;
    if (direct) {
        pixels = frameOrigin(shown, to);
        pitch = shown->pitch;
        std::vector<uint32_t>().swap(ownPixels_);
    } else {
        if (ownPixels_.empty()) ownPixels_.assign(size_t(surface_->w) * size_t(surface_->h), 0);
        pixels = ownPixels_.data();
        pitch = surface_->w * 4;
    }
    // (Leaving the window's pixels always moves: a buffer of our own may
    // well get the address of the window surface SDL has just freed.)
    bool moved = direct != direct_ || pixels != surface_->pixels || pitch != surface_->pitch ||
                 (direct && shown->userdata != &drawnInto);
    if (direct) shown->userdata = &drawnInto;
    // SDL's renderer reads the surface's pixels and pitch as it draws.
    surface_->pixels = pixels;
    surface_->pitch = pitch;
    direct_ = direct;
    return moved;
}

void Renderer::presentScaled() {
    SDL_RenderFlush(renderer_);
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    if (!shown || !surface_ || shown->format->format != surface_->format->format) return;
    SDL_Rect to = scaledArea(shown);
    bool all = unpresented_.all || shown->w != presentedW_ || shown->h != presentedH_;
    std::vector<SDL_Rect> rects;
    if (direct_) {
        // Drawn into a window surface that has gone since: the next draw
        // draws it all again.
        if (shown->userdata != &drawnInto || surface_->pixels != frameOrigin(shown, to)) return;
        if (all) {
            // Only the bars: the frame is in place already.
            const SDL_Rect bars[] = {{0, 0, shown->w, to.y},
                                     {0, to.y + to.h, shown->w, shown->h - to.y - to.h},
                                     {0, to.y, to.x, to.h},
                                     {to.x + to.w, to.y, shown->w - to.x - to.w, to.h}};
            for (const SDL_Rect& b : bars)
                if (b.w > 0 && b.h > 0) SDL_FillRect(shown, &b, SDL_MapRGB(shown->format, 0, 0, 0));
        } else {
            for (const SDL_Rect& c : unpresented_.areas) rects.push_back({c.x + to.x, c.y + to.y, c.w, c.h});
        }
    } else {
        scaler_->prepare(surface_->w, surface_->h, to);
        if (all) {
            SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
            scaler_->scale(surface_, shown, to);
        } else {
            for (const SDL_Rect& c : unpresented_.areas) {
                SDL_Rect r = scaler_->affected(c);
                if (r.w <= 0 || r.h <= 0) continue;
                scaler_->scale(surface_, shown, r);
                rects.push_back(r);
            }
        }
    }
    presentedW_ = shown->w;
    presentedH_ = shown->h;
    if (all) SDL_UpdateWindowSurface(window_);
    else if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    unpresented_.clear();
}

Renderer::~Renderer() {
    keepLibrariesLoadedForLeakReports();
    dropAhead();
    turns_->drop();
    dropAllCached();
    for (auto& [id, slot] : atlasSlots_) TextureCache::get().released(id);
    if (atlas_) SDL_DestroyTexture(atlas_);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (ownWindow_) SDL_DestroyWindow(ownWindow_);
}

Renderer::Renderer() : turns_(std::make_unique<TurnCache>()) {}

void Renderer::dropTurned() { turns_->drop(); }

const DrawList& Renderer::stepTurns(const DrawList& list) {
    if (!caps_.softwareBlits) return list;
    bool any = false;
    for (size_t i = 0; i < list.size(); ++i) {
        turn::Shape shape;
        if (!turn::shapeOf(list[i], box_, shape)) continue;
        // Said before any upload of the frame, so the cache does not let go
        // of texels a turned quad further down draws from.
        TextureCache::get().drawsLaterThisFrame(list[i].texture);
        if (!any) stepped_ = list;
        any = true;
        turn::snap(stepped_[i], box_);
    }
    return any ? stepped_ : list;
}

bool Renderer::uploadedTexels(const Texture& t, const turn::TexelRect& r, turn::Texels& out) {
    auto c = cache_.find(t.id);
    if (c == cache_.end() || !c->second.texture || c->second.version != t.version) return false;
    int w = 0, h = 0, access = 0;
    Uint32 format = 0;
    if (SDL_QueryTexture(c->second.texture, &format, &access, &w, &h) != 0 ||
        (format != SDL_PIXELFORMAT_RGBA32 && format != SDL_PIXELFORMAT_ARGB8888) ||
        access != SDL_TEXTUREACCESS_STREAMING || w != t.width || h != t.height)
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(c->second.texture, nullptr, &pixels, &pitch) != 0) return false;
    out.width = w, out.height = h, out.rect = r;
    int rw = r.x1 - r.x0, rh = r.y1 - r.y0;
    out.rgba.resize(size_t(rw) * rh * 4);
    const uint8_t* from = static_cast<const uint8_t*>(pixels) + long(r.y0) * pitch + long(r.x0) * 4;
    // Held in the surface's order (blue first): back to RGBA.
    if (format == SDL_PIXELFORMAT_ARGB8888) {
        blit::swapRedBlue(from, pitch, out.rgba.data(), rw * 4, rw, rh);
    } else {
        for (int y = 0; y < rh; ++y) std::copy_n(from + long(y) * pitch, size_t(rw) * 4, &out.rgba[size_t(y) * rw * 4]);
    }
    SDL_UnlockTexture(c->second.texture);
    return true;
}

SDL_Texture* Renderer::turnedQuad(const DrawQuad& q, SDL_Vertex (&out)[4]) {
    turn::Shape shape;
    if (!caps_.softwareBlits || !q.texture || !turn::shapeOf(q, box_, shape)) return nullptr;
    const Texture& t = *q.texture;
    turn::TexelRect r = turn::texelsOf(t, shape);
    std::array<int64_t, 6> area{int64_t(t.id), int64_t(t.version), r.x0, r.y0, r.x1, r.y1};
    auto source = turns_->sources.find(area);
    if (source == turns_->sources.end() && t.pixels.empty()) {
        // From the renderer's own copy, when the cache let go of its pixels.
        TurnCache::Source made;
        if (uploadedTexels(t, r, made.texels)) {
            made.symmetric = turn::quarterSymmetric(made.texels);
            source = turns_->sources.emplace(area, std::move(made)).first;
        }
    }
    if (source == turns_->sources.end()) {
        // A copy of the frame's texels: the sheet's pixels, let go of after
        // upload, are decoded again on the prefetch thread if need be, and
        // the quad is drawn as triangles until they are back.
        if (!TextureCache::get().pixelsWithoutWaiting(&t)) return nullptr;
        area[1] = int64_t(t.version);   // a first decode gives the texture its version
        source = turns_->sources.find(area);
        if (source == turns_->sources.end()) {
            TurnCache::Source made;
            made.texels = turn::copyTexels(t, r);
            if (made.texels.rgba.empty()) return nullptr;
            made.symmetric = turn::quarterSymmetric(made.texels);
            source = turns_->sources.emplace(area, std::move(made)).first;
            // Copied: the cache may let go of them as after an upload.
            TextureCache::get().uploaded(&t, false);
        }
    }
    source->second.lastFrame = frame_;
    turn::Shape drawn = shape;
    if (source->second.symmetric) turn::toFirstQuarter(drawn);
    turn::Key key = turn::keyOf(t, drawn);
    auto found = turns_->pictures.find(key);
    if (found == turns_->pictures.end()) {
        turn::Picture pic = turn::render(source->second.texels, drawn);
        TurnCache::Picture entry;
        entry.dx = pic.dx, entry.dy = pic.dy, entry.w = pic.w, entry.h = pic.h;
        if (pic.w > 0) {
            entry.texture = SDL_CreateTexture(renderer_, textureFormat(), textureAccess(), pic.w, pic.h);
            if (!entry.texture) return nullptr;
            upload(entry.texture, pic.rgba.data(), pic.w, pic.h);
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            turns_->bytes += size_t(pic.w) * pic.h * 4;
        }
        found = turns_->pictures.emplace(key, entry).first;
        turns_->trim();
        found = turns_->pictures.find(key);
        if (found == turns_->pictures.end()) return nullptr;
    }
    TurnCache::Picture& p = found->second;
    p.lastFrame = frame_;
    if (!p.texture) return nullptr;
    float x0 = std::round(shape.centre.x) + float(p.dx), y0 = std::round(shape.centre.y) + float(p.dy);
    float x1 = x0 + float(p.w), y1 = y0 + float(p.h);
    SDL_Color c{q.v[0].r, q.v[0].g, q.v[0].b, q.v[0].a};
    out[0] = {{x0, y0}, c, {0, 0}};
    out[1] = {{x1, y0}, c, {1, 0}};
    out[2] = {{x1, y1}, c, {1, 1}};
    out[3] = {{x0, y1}, c, {0, 1}};
    return p.texture;
}

int Renderer::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// --- drawing ----------------------------------------------------------------

SDL_Texture* Renderer::textureFor(const Texture* t) {
    if (!t) return nullptr;
    // Uploaded already: the cache may have let go of the pixels since.
    auto hit = cache_.find(t->id);
    if (hit != cache_.end() && hit->second.texture && hit->second.version == t->version) {
        hit->second.lastFrame = hit->second.drawnFrame = frame_;
        return hit->second.texture;
    }
    if (t->pixels.empty()) TextureCache::get().decodePending(t);
    if (t->width <= 0 || t->height <= 0 || t->pixels.size() < size_t(t->width) * t->height * 4)
        return nullptr;
    // Drawn before its upload ahead ended: uploaded whole here instead.
    if (ahead_ && ahead_->texture.get() == t) dropAhead();
    Cached& c = cache_[t->id];
    c.lastFrame = c.drawnFrame = frame_;
    c.name = t->name;
    if (c.texture && c.version == t->version) return c.texture;
    if (!prepareUpload(c, t)) {
        cache_.erase(t->id);
        return nullptr;
    }
    uploadRows(c, t, 0, t->height);
    finishUpload(c, t);
    return c.texture;
}

bool Renderer::prepareUpload(Cached& c, const Texture* t) {
    if (c.texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
        if (w != t->width || h != t->height) {
            destroyTexture(c.texture);
            c.texture = nullptr;
        }
    }
    if (!c.texture) {
        c.texture = SDL_CreateTexture(renderer_, textureFormat(), textureAccess(), t->width, t->height);
        if (!c.texture) {
            log("render: cannot make a texture for %s: %s", t->name.c_str(), SDL_GetError());
            return false;
        }
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
        nearest_[c.texture] = false;
    }
    c.name = t->name;
    c.occupied.clear();
    c.tilesX = c.tilesY = 0;
    c.blocks.clear();
    bool sparse = !t->opaque && t->width * t->height >= kSparseMinArea;
    if (sparse && (caps_.sparseBlocks || ownBlits_)) {
        c.tilesX = (t->width + kTile - 1) / kTile;
        c.tilesY = (t->height + kTile - 1) / kTile;
    }
    if (sparse && caps_.sparseBlocks) c.occupied.assign(size_t(c.tilesX) * c.tilesY, 0);
    if (sparse && ownBlits_) c.blocks.assign(size_t(c.tilesX) * c.tilesY, 0);
    return true;
}

void Renderer::uploadRows(Cached& c, const Texture* t, int y0, int y1) {
    upload(c.texture, t->pixels.data(), t->width, y1 - y0, y0);
    if (!c.occupied.empty()) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = &t->pixels[size_t(y) * t->width * 4];
            for (int x = 0; x < t->width; ++x) {
                if (!row[x * 4 + 3]) continue;
                // Mark every block within a texel of this one.
                for (int ty = std::max(0, (y - 1) / kTile); ty <= std::min(c.tilesY - 1, (y + 1) / kTile); ++ty)
                    for (int tx = std::max(0, (x - 1) / kTile); tx <= std::min(c.tilesX - 1, (x + 1) / kTile); ++tx)
                        c.occupied[size_t(ty) * c.tilesX + tx] = 1;
            }
        }
    }
    if (!c.blocks.empty()) {
        // Bands start on a block's first row, so each maps whole block rows.
        std::vector<uint8_t> band =
            blit::clearBlocks(&t->pixels[size_t(y0) * t->width * 4], t->width, y1 - y0, kTile);
        std::copy(band.begin(), band.end(), c.blocks.begin() + ptrdiff_t(y0 / kTile) * c.tilesX);
    }
}

void Renderer::finishUpload(Cached& c, const Texture* t) {
    c.version = t->version;
    ++uploads_;
    TextureCache::get().uploaded(t);
}

void Renderer::viewVertices(const DrawQuad& q, SDL_Vertex (&view)[4]) const {
    bool snap = snapsToPixels(q);
    for (int i = 0; i < 4; ++i) {
        const DrawVertex& v = q.v[i];
        Vec2 p = box_.designToView({v.x, v.y});
        if (snap) p = {std::round(p.x), std::round(p.y)};
        view[i] = {{p.x, p.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
    }
}

void Renderer::uploadAhead(const Texture* t) {
    if (!t || !renderer_) return;
    auto held = cache_.find(t->id);
    bool fresh = held != cache_.end() && held->second.texture && held->second.version == t->version;
    size_t bytes = size_t(std::max(0, t->width)) * size_t(std::max(0, t->height)) * 4;
    bool banded = !fresh && bytes > kAheadBandBytes && t->pixels.size() >= bytes && !atlasSlotFor(t);
    if (!banded) {
        if (!atlasSlotFor(t)) textureFor(t);
        auto c = cache_.find(t->id);
        if (c != cache_.end()) c->second.lastFrame = std::max(c->second.lastFrame, frame_ + kAheadFrames);
        // Held already (the pixels came back for nothing): the cache lets go of them all the same.
        TextureCache::get().uploaded(t);
        return;
    }
    dropAhead();
    ahead_ = std::make_unique<Ahead>();
    ahead_->texture = const_cast<Texture*>(t);
    ahead_->version = t->version;
    if (!prepareUpload(ahead_->c, t)) {
        ahead_.reset();
        return;
    }
    uploadAheadStep();
}

bool Renderer::uploadAheadStep() {
    if (!ahead_) return false;
    const Texture* t = ahead_->texture.get();
    // Decoded again meanwhile (a density change), or its pixels gone: started again when drawn.
    if (t->version != ahead_->version || t->pixels.size() < size_t(t->width) * t->height * 4) {
        dropAhead();
        return false;
    }
    int rows = std::max(kTile, int(kAheadBandBytes / (size_t(t->width) * 4)) / kTile * kTile);
    int y0 = ahead_->nextRow, y1 = std::min(t->height, y0 + rows);
    uploadRows(ahead_->c, t, y0, y1);
    ahead_->nextRow = y1;
    if (y1 < t->height) return true;
    Cached& c = cache_[t->id];
    destroyTexture(c.texture);
    c = std::move(ahead_->c);
    c.lastFrame = frame_ + kAheadFrames;
    finishUpload(c, t);
    ahead_.reset();
    return true;
}

void Renderer::dropAhead() {
    if (!ahead_) return;
    destroyTexture(ahead_->c.texture);
    ahead_.reset();
}

void Renderer::addQuad(const DrawQuad& q, std::vector<SDL_Vertex>& verts, std::vector<int>& indices) {
    SDL_Vertex view[4];
    viewVertices(q, view);
    auto whole = [&] {
        int base = int(verts.size());
        verts.insert(verts.end(), view, view + 4);
        for (int i : quadIndices(&verts[base])) indices.push_back(base + i);
    };
    // Only a large, blended, unstretched quad of one colour whose x follows
    // u and y follows v (not a frame stored turned) is worth splitting.
    auto found = q.blend && q.texture ? cache_.find(q.texture->id) : cache_.end();
    if (!caps_.sparseBlocks || found == cache_.end() || found->second.occupied.empty() || stretched(q, box_))
        return whole();
    const Cached& c = found->second;
    const SDL_Vertex &a = view[0], &b = view[2];
    float du = b.tex_coord.x - a.tex_coord.x, dv = b.tex_coord.y - a.tex_coord.y;
    float w = std::abs(b.position.x - a.position.x), h = std::abs(b.position.y - a.position.y);
    if (du == 0 || dv == 0 || w * h < float(kSparseMinArea)) return whole();
    auto xAt = [&](float u) { return a.position.x + (u - a.tex_coord.x) * (b.position.x - a.position.x) / du; };
    auto yAt = [&](float v) { return a.position.y + (v - a.tex_coord.y) * (b.position.y - a.position.y) / dv; };
    for (const SDL_Vertex& v : view) {
        if (std::abs(xAt(v.tex_coord.x) - v.position.x) > 0.01f || std::abs(yAt(v.tex_coord.y) - v.position.y) > 0.01f ||
            std::memcmp(&v.color, &a.color, sizeof a.color) != 0)
            return whole();
    }
    float texW = float(q.texture->width), texH = float(q.texture->height);
    float u0 = std::min(a.tex_coord.x, b.tex_coord.x) * texW, u1 = std::max(a.tex_coord.x, b.tex_coord.x) * texW;
    float v0 = std::min(a.tex_coord.y, b.tex_coord.y) * texH, v1 = std::max(a.tex_coord.y, b.tex_coord.y) * texH;
    int tx0 = std::max(0, int(u0) / kTile), tx1 = std::min(c.tilesX - 1, int(std::ceil(u1)) / kTile);
    int ty0 = std::max(0, int(v0) / kTile), ty1 = std::min(c.tilesY - 1, int(std::ceil(v1)) / kTile);
    for (int ty = ty0; ty <= ty1; ++ty) {
        float sv0 = std::max(v0, float(ty * kTile)), sv1 = std::min(v1, float((ty + 1) * kTile));
        if (sv1 <= sv0) continue;
        for (int tx = tx0; tx <= tx1;) {
            if (!c.occupied[size_t(ty) * c.tilesX + tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end + 1 <= tx1 && c.occupied[size_t(ty) * c.tilesX + end + 1]) ++end;
            float su0 = std::max(u0, float(tx * kTile)), su1 = std::min(u1, float((end + 1) * kTile));
            tx = end + 1;
            if (su1 <= su0) continue;
            // A run of blocks: the same corners as the whole quad would give there.
            int base = int(verts.size());
            float cu[4] = {su0, su1, su1, su0}, cv[4] = {sv0, sv0, sv1, sv1};
            for (int i = 0; i < 4; ++i) {
                float u = cu[i] / texW, v = cv[i] / texH;
                verts.push_back({{xAt(u), yAt(v)}, a.color, {u, v}});
            }
            for (int i : quadIndices(&verts[base])) indices.push_back(base + i);
        }
    }
}

bool Renderer::snapsToPixels(const DrawQuad& q) const {
    if (!caps_.softwareBlits || !q.texture || stretched(q, box_)) return false;
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = box_.designToView({q.v[i].x, q.v[i].y});
    return axisAligned(p);
}

bool Renderer::drawsAlike(const DrawQuad& a, const DrawQuad& b) const {
    if (std::memcmp(a.v, b.v, sizeof a.v) == 0) return true;
    if (caps_.keepsPixels && !caps_.softwareBlits) return movedLittle(a, b);
    if (!snapsToPixels(a) || !snapsToPixels(b)) return false;
    // With two or more pixels a point, a quad that moved less than a point
    // from where it was drawn stays there: a slow drift is redrawn once a
    // point, as often as at one pixel a point, not once a pixel.
    bool dense = box_.scale >= kHoldFromScale;
    for (int i = 0; i < 4; ++i) {
        const DrawVertex &x = a.v[i], &y = b.v[i];
        if (x.u != y.u || x.v != y.v || x.r != y.r || x.g != y.g || x.b != y.b || x.a != y.a) return false;
        Vec2 px = box_.designToView({x.x, x.y}), py = box_.designToView({y.x, y.y});
        if (dense) {
            if (std::abs(px.x - py.x) >= box_.scale || std::abs(px.y - py.y) >= box_.scale) return false;
        } else if (std::round(px.x) != std::round(py.x) || std::round(px.y) != std::round(py.y)) {
            return false;
        }
    }
    return true;
}

// OpenGL draws exactly where it is told, clipped or not: a quad only moved,
// by less than a pixel (less than a point with two or more pixels a point),
// from where it was drawn stays there, so a slow drift is redrawn as often
// as on the software renderer.
bool Renderer::movedLittle(const DrawQuad& a, const DrawQuad& b) const {
    float limit = box_.scale >= kHoldFromScale ? box_.scale : 1.0f;
    Vec2 shift = box_.designToView({b.v[0].x, b.v[0].y}) - box_.designToView({a.v[0].x, a.v[0].y});
    if (std::abs(shift.x) >= limit || std::abs(shift.y) >= limit) return false;
    for (int i = 0; i < 4; ++i) {
        const DrawVertex &x = a.v[i], &y = b.v[i];
        if (x.u != y.u || x.v != y.v || x.r != y.r || x.g != y.g || x.b != y.b || x.a != y.a) return false;
        // The same shift at every corner, within rounding.
        Vec2 d = box_.designToView({y.x, y.y}) - box_.designToView({x.x, x.y});
        if (std::abs(d.x - shift.x) > 0.01f || std::abs(d.y - shift.y) > 0.01f) return false;
    }
    return true;
}

void Renderer::evictUnused() {
    auto& pictures = turns_->pictures;
    for (auto it = pictures.begin(); it != pictures.end();) {
        if (frame_ - it->second.lastFrame <= kEvictAfterFrames) {
            ++it;
            continue;
        }
        turns_->bytes -= size_t(it->second.w) * it->second.h * 4;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = pictures.erase(it);
    }
    for (auto it = turns_->sources.begin(); it != turns_->sources.end();)
        it = frame_ - it->second.lastFrame > kEvictAfterFrames ? turns_->sources.erase(it) : std::next(it);
    // On screen counts as used, though a redraw of changed areas may not have touched it.
    for (const DrawQuad& q : shown_.list()) {
        auto used = q.texture ? cache_.find(q.texture->id) : cache_.end();
        if (used != cache_.end()) used->second.lastFrame = frame_;
    }
    size_t largeBytes = 0;
    std::vector<std::pair<uint64_t, uint64_t>> idleLarge;   // last frame used, id
    std::vector<uint64_t> gone;
    for (auto& [id, c] : cache_) {
        // What the next screen shows stays for it, however long this one lasts.
        if (TextureCache::get().asked(c.name)) c.lastFrame = frame_;
        int w = 0, h = 0;
        SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
        uint64_t idle = frame_ > c.lastFrame ? frame_ - c.lastFrame : 0;
        if (idle > kEvictAfterFrames) {
            gone.push_back(id);
        } else if (size_t(w) * size_t(h) >= kLargeTexels) {
            largeBytes += size_t(w) * size_t(h) * 4;
            if (idle > kEvictLargeAfterFrames) idleLarge.push_back({c.lastFrame, id});
        }
    }
    std::sort(idleLarge.begin(), idleLarge.end());
    for (auto [last, id] : idleLarge) {
        if (largeBytes <= kLargeBytes) break;
        int w = 0, h = 0;
        SDL_QueryTexture(cache_[id].texture, nullptr, nullptr, &w, &h);
        largeBytes -= size_t(w) * size_t(h) * 4;
        gone.push_back(id);
    }
    for (uint64_t id : gone) dropCached(cache_.find(id));
}

void Renderer::dropUnasked() {
    TextureCache& images = TextureCache::get();
    asksSeen_ = images.asks();
    std::set<uint64_t> onScreen;
    for (const DrawQuad& q : shown_.list())
        if (q.texture) onScreen.insert(q.texture->id);
    for (auto it = cache_.begin(); it != cache_.end();) {
        const Cached& c = it->second;
        int w = 0, h = 0;
        SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
        bool keep = size_t(w) * size_t(h) < kLargeTexels || images.asked(c.name) || onScreen.count(it->first) ||
                    frame_ - std::min(frame_, c.drawnFrame) <= kEvictLargeAfterFrames;
        it = keep ? std::next(it) : dropCached(it);
    }
}

void Renderer::destroyTexture(SDL_Texture* texture) {
    if (!texture) return;
    nearest_.erase(texture);
    SDL_DestroyTexture(texture);
}

std::map<uint64_t, Renderer::Cached>::iterator Renderer::dropCached(std::map<uint64_t, Cached>::iterator it) {
    destroyTexture(it->second.texture);
    TextureCache::get().released(it->first);
    return cache_.erase(it);
}

void Renderer::dropAllCached() {
    while (!cache_.empty()) dropCached(cache_.begin());
}

void Renderer::trimTextures() {
    if (frame_ % kEvictLargeAfterFrames == 0) evictUnused();
    if (TextureCache::get().asks() != asksSeen_) dropUnasked();
}

void Renderer::flush(SDL_Texture* tex, bool blend, std::vector<SDL_Vertex>& verts,
                     std::vector<int>& indices, bool exact) {
    if (verts.empty()) return;
    if (tex && caps_.nearestWhenExact) {
        bool& nearest = nearest_[tex];
        if (nearest != exact) {
            // SDL sets the filter at once: what is queued must go first.
            SDL_RenderFlush(renderer_);
            SDL_SetTextureScaleMode(tex, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            nearest = exact;
        }
    }
    SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (tex) SDL_SetTextureBlendMode(tex, mode);
    else SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_RenderGeometry(renderer_, tex, verts.data(), int(verts.size()), indices.data(),
                       int(indices.size()));
    ++batches_;
    verts.clear();
    indices.clear();
}

const Renderer::AtlasSlot* Renderer::atlasSlotFor(const Texture* t) {
    // Sprite sheets and small images; not the screen-sized ones.
    if (!caps_.usesAtlas || t->width > kAtlasSize / 2 || t->height > kAtlasSize / 4) return nullptr;
    auto found = atlasSlots_.find(t->id);
    bool placed = found != atlasSlots_.end() && found->second.w == t->width && found->second.h == t->height;
    if (placed && found->second.version == t->version) return &found->second;
    if (t->pixels.empty()) TextureCache::get().decodePending(t);
    if (t->width <= 0 || t->height <= 0 || t->pixels.size() < size_t(t->width) * t->height * 4) return nullptr;
    if (placed) {
        uploadToAtlas(t, found->second);
        return &found->second;
    }
    if (!atlas_) {
        atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kAtlasSize,
                                   kAtlasSize);
        if (!atlas_) return nullptr;
        SDL_SetTextureScaleMode(atlas_, SDL_ScaleModeLinear);
        nearest_[atlas_] = false;
    }
    // Shelves left to right, top to bottom; when full, start again (SDL
    // draws what is queued before the first new upload).
    int w = t->width + 2, h = t->height + 2;
    if (shelfX_ + w > kAtlasSize) shelfX_ = 0, shelfY_ += shelfH_, shelfH_ = 0;
    if (shelfY_ + h > kAtlasSize) {
        for (auto& [id, s] : atlasSlots_) TextureCache::get().released(id);
        atlasSlots_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
    }
    AtlasSlot& slot = atlasSlots_[t->id];
    slot = {shelfX_, shelfY_, t->width, t->height, 0};
    shelfX_ += w;
    shelfH_ = std::max(shelfH_, h);
    uploadToAtlas(t, slot);
    return &slot;
}

// The image with a one-texel border copied from its edge, so filtering at
// its edge sees what a texture of its own shows (clamped to the edge).
void Renderer::uploadToAtlas(const Texture* t, AtlasSlot& slot) {
    int w = t->width, h = t->height, pw = w + 2, ph = h + 2;
    std::vector<uint8_t> padded(size_t(pw) * ph * 4);
    for (int y = 0; y < ph; ++y) {
        int sy = std::clamp(y - 1, 0, h - 1);
        for (int x = 0; x < pw; ++x) {
            int sx = std::clamp(x - 1, 0, w - 1);
            std::memcpy(&padded[(size_t(y) * pw + x) * 4], &t->pixels[(size_t(sy) * w + sx) * 4], 4);
        }
    }
    SDL_Rect r{slot.x, slot.y, pw, ph};
    SDL_UpdateTexture(atlas_, &r, padded.data(), pw * 4);
    slot.version = t->version;
    TextureCache::get().uploaded(t);
    ++uploads_;
}

// The rectangle a quad's view corners cover, when they lie on whole pixels
// with the texels unscaled, neither turned nor mirrored, in one colour.
static bool unscaledRect(const SDL_Vertex (&v)[4], int texW, int texH, SDL_Rect& to, SDL_Point& texel) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const SDL_Vertex& p : v) {
        x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
    }
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    for (const SDL_Vertex& p : v) {
        if ((p.position.x != x0 && p.position.x != x1) || (p.position.y != y0 && p.position.y != y1)) return false;
        if (std::memcmp(&p.color, &v[0].color, sizeof p.color) != 0) return false;
        (p.position.x == x0 ? u0 : u1) = p.tex_coord.x;
        (p.position.y == y0 ? v0 : v1) = p.tex_coord.y;
    }
    // Every corner must agree with that mapping.
    for (const SDL_Vertex& p : v)
        if (p.tex_coord.x != (p.position.x == x0 ? u0 : u1) || p.tex_coord.y != (p.position.y == y0 ? v0 : v1))
            return false;
    const SDL_Color& c = v[0].color;
    if (c.r != 255 || c.g != 255 || c.b != 255) return false;
    float tx = u0 * float(texW), ty = v0 * float(texH), tw = (u1 - u0) * float(texW), th = (v1 - v0) * float(texH);
    auto whole = [](float f) { return std::abs(f - std::round(f)) < 1e-3f; };
    if (!whole(x0) || !whole(y0) || !whole(tx) || !whole(ty) || !whole(tw) || !whole(th)) return false;
    to = {int(std::round(x0)), int(std::round(y0)), int(std::round(tw)), int(std::round(th))};
    texel = {int(std::round(tx)), int(std::round(ty))};
    // Unscaled: the quad is as wide and tall as its texels (within rounding).
    return to.w > 0 && to.h > 0 && std::abs((x1 - x0) - tw) < 1.01f && std::abs((y1 - y0) - th) < 1.01f &&
           texel.x >= 0 && texel.y >= 0 && texel.x + to.w <= texW && texel.y + to.h <= texH;
}

bool Renderer::blitOwn(SDL_Texture* tex, const SDL_Vertex (&v)[4], bool blend, const SDL_Rect& area,
                       const std::vector<uint8_t>* blocks) {
    if (!ownBlits_ || !tex) return false;
    int texW = 0, texH = 0, access = 0;
    Uint32 format = 0;
    if (SDL_QueryTexture(tex, &format, &access, &texW, &texH) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    SDL_Rect to, cut;
    SDL_Point texel;
    if (!unscaledRect(v, texW, texH, to, texel)) return false;
    SDL_Rect surface{0, 0, surface_->w, surface_->h}, inArea;
    if (!SDL_IntersectRect(&to, &area, &inArea) || !SDL_IntersectRect(&inArea, &surface, &cut)) return true;
    // What SDL has queued draws first.
    SDL_RenderFlush(renderer_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
    // Texels (tx, ty) of the w x h rectangle to the surface.
    auto run = [&](int tx, int ty, int w, int h) {
        const auto* from = static_cast<const uint8_t*>(pixels) + long(ty) * pitch + long(tx) * 4;
        auto* into = static_cast<uint8_t*>(surface_->pixels) + long(ty - texel.y + to.y) * surface_->pitch +
                     long(tx - texel.x + to.x) * 4;
        if (blend) blit::blend(from, pitch, into, surface_->pitch, w, h, v[0].color.a);
        else blit::copy(from, pitch, into, surface_->pitch, w, h);
    };
    int tx0 = texel.x + cut.x - to.x, ty0 = texel.y + cut.y - to.y, tx1 = tx0 + cut.w, ty1 = ty0 + cut.h;
    if (!blend || !blocks || blocks->empty()) {
        run(tx0, ty0, cut.w, cut.h);
    } else {
        // Only the blocks that have a texel to show.
        int tilesX = (texW + kTile - 1) / kTile;
        for (int by = ty0 / kTile; by * kTile < ty1; ++by) {
            int y0 = std::max(ty0, by * kTile), y1 = std::min(ty1, (by + 1) * kTile);
            for (int bx = tx0 / kTile; bx * kTile < tx1;) {
                if (!(*blocks)[size_t(by) * tilesX + bx]) {
                    ++bx;
                    continue;
                }
                int end = bx + 1;
                while (end * kTile < tx1 && (*blocks)[size_t(by) * tilesX + end]) ++end;
                int x0 = std::max(tx0, bx * kTile), x1 = std::min(tx1, end * kTile);
                run(x0, y0, x1 - x0, y1 - y0);
                bx = end;
            }
        }
    }
    SDL_UnlockTexture(tex);
    return true;
}

void Renderer::drawQuads(const DrawList& list, size_t first, const SDL_Rect& area) {
    SDL_RenderSetClipRect(renderer_, &area);
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    verts.reserve(list.size() * 4);
    indices.reserve(list.size() * 6);
    SDL_Texture* current = nullptr;
    bool currentBlend = true, currentExact = false;
    for (size_t k = first; k < list.size(); ++k) {
        const DrawQuad& q = list[k];
        if (!canShow(q)) continue;
        SDL_Rect bounds = viewBounds(q, box_);
        if (!SDL_HasIntersection(&bounds, &area)) continue;
        SDL_Vertex turned[4];
        if (SDL_Texture* picture = turnedQuad(q, turned)) {
            if (ownBlits_) {
                flush(current, currentBlend, verts, indices, currentExact);
                if (blitOwn(picture, turned, true, area)) continue;
            }
            if (!verts.empty() && (picture != current || !currentBlend || currentExact))
                flush(current, currentBlend, verts, indices, currentExact);
            current = picture;
            currentBlend = true;
            currentExact = false;
            int base = int(verts.size());
            verts.insert(verts.end(), turned, turned + 4);
            for (int i : quadIndices(&verts[base])) indices.push_back(base + i);
            continue;
        }
        // Sheets and small images share one atlas texture on OpenGL: changing
        // textures between calls costs llvmpipe more than their pixels.
        const AtlasSlot* slot = q.texture ? atlasSlotFor(q.texture) : nullptr;
        SDL_Texture* tex = slot ? atlas_ : q.texture ? textureFor(q.texture) : nullptr;
        if (q.texture && (!tex || q.texture->transparent)) continue;
        if (ownBlits_ && tex && !slot) {
            SDL_Vertex view[4];
            viewVertices(q, view);
            flush(current, currentBlend, verts, indices, currentExact);
            auto cached = cache_.find(q.texture->id);
            if (blitOwn(tex, view, q.blend, area, cached != cache_.end() ? &cached->second.blocks : nullptr))
                continue;
        }
        bool exact = onPixels(q, box_);
        if (!verts.empty() && (tex != current || q.blend != currentBlend || exact != currentExact))
            flush(current, currentBlend, verts, indices, currentExact);
        current = tex;
        currentBlend = q.blend;
        currentExact = exact;
        size_t from = verts.size();
        addQuad(q, verts, indices);
        for (size_t i = from; slot && i < verts.size(); ++i) {
            SDL_FPoint& uv = verts[i].tex_coord;
            uv.x = (float(slot->x + 1) + uv.x * float(slot->w)) / float(kAtlasSize);
            uv.y = (float(slot->y + 1) + uv.y * float(slot->h)) / float(kAtlasSize);
        }
    }
    flush(current, currentBlend, verts, indices, currentExact);
}

void Renderer::draw(const DrawList& in, Size design) {
    if (scaled_ && !fitScaledTarget(design)) return;
    unpresented_.everything();
    ++frame_;
    batches_ = 0;
    int w = width(), h = height();
    box_ = fitLetterbox(design, Size(float(w), float(h)));
    const DrawList& list = stepTurns(in);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect clip{int(std::lround(box_.x)), int(std::lround(box_.y)),
                  int(std::lround(design.width * box_.scale)),
                  int(std::lround(design.height * box_.scale))};
    drawQuads(list, firstShown(list, design), clip);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (caps_.keepsPixels) remember(list, design);
    trimTextures();
}

bool Renderer::drawChanges(const DrawList& in, Size design) {
    if (scaled_ && !fitScaledTarget(design)) return false;
    if (!caps_.keepsPixels || !shown_.sameOutput(outputSize(), design)) {
        draw(in, design);
        return true;
    }
    const DrawList& stepped = stepTurns(in);
    Damage damage;
    // A quad taken as unchanged though it moved a little is drawn, and
    // compared next time, where it was drawn.
    bool held = false;
    shown_.diff(
        stepped, [&](const DrawQuad& a, const DrawQuad& b) { return drawsAlike(a, b); },
        [&](const DrawQuad& q) {
            if (canShow(q)) damage.add(viewBounds(q, box_));
        },
        [&](size_t i, size_t j) {
            const DrawQuad& was = shown_.list()[i];
            if (sameVertices(was, stepped[j])) return;
            if (!held) held_ = stepped;
            held = true;
            std::memcpy(held_[j].v, was.v, sizeof was.v);
        });
    const DrawList& list = held ? held_ : stepped;
    if (damage.rects.empty()) {
        // A texture of an unchanged quad may be new: keep the list current.
        remember(list, design);
        return false;
    }
    SDL_Rect clip{int(std::lround(box_.x)), int(std::lround(box_.y)),
                  int(std::lround(design.width * box_.scale)),
                  int(std::lround(design.height * box_.scale))};
    if (damage.mostOf(clip)) {
        draw(in, design);
        return true;
    }
    size_t first = firstShown(list, design);
    // Stretched quads are redrawn whole: grow each area over those its edge would cut.
    std::vector<SDL_Rect> stretchedBoxes;
    for (size_t k = first; caps_.softwareBlits && k < list.size(); ++k)
        if (canShow(list[k]) && stretched(list[k], box_)) stretchedBoxes.push_back(viewBounds(list[k], box_));
    Damage grown = damage.grownOver(stretchedBoxes);
    if (grown.mostOf(clip)) {
        draw(in, design);
        return true;
    }
    ++frame_;
    batches_ = 0;
    bool drawn = false;   // changes off the screen show nothing new
    // Under an opaque picture covering the design area there is nothing to clear.
    bool covered = first < list.size() && coversDesign(list[first], design);
    for (const SDL_Rect& r : grown.rects) {
        SDL_Rect area;
        if (!SDL_IntersectRect(&r, &clip, &area)) continue;
        drawn = true;
        unpresented_.add(area);
        if (!covered) {
            // Clearing ignores the clip rectangle: fill the area instead.
            SDL_RenderSetClipRect(renderer_, &area);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &area);
        }
        drawQuads(list, first, area);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    remember(list, design);
    trimTextures();
    return drawn;
}

void Renderer::present() {
    TextureCache::get().dropUploaded();
    if (!renderer_) return;
    if (scaled_) presentScaled();
    else if (copySubBuffer_) presentSubBuffer();
    else if (window_) SDL_RenderPresent(renderer_);
    else SDL_RenderFlush(renderer_);
}

bool Renderer::readPixels(Image& out) {
    // The software window's pixels may have gone with its window surface.
    if (scaled_ && window_) {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown || !surface_) return false;
        if (placeSurface(shown)) drawAllNext();
    }
    out.width = width();
    out.height = height();
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                             out.width * 4) != 0) {
        log("render: cannot read pixels: %s", SDL_GetError());
        return false;
    }
    return true;
}

// --- screenshots -------------------------------------------------------------

// One offscreen renderer for the process, remade when the size changes.
static std::unique_ptr<Renderer>& screenshotRenderer() {
    static std::unique_ptr<Renderer> renderer;
    return renderer;
}

void releaseScreenshotRenderer() { screenshotRenderer().reset(); }

bool saveScreenshot(const std::string& pngPath) {
    std::unique_ptr<Renderer>& renderer = screenshotRenderer();
    Size design = Director::get().winSize();
    int w = int(std::lround(design.width)), h = int(std::lround(design.height));
    if (!renderer || renderer->width() != w || renderer->height() != h) {
        renderer.reset();
        renderer = Renderer::offscreen(w, h);
    }
    if (!renderer) {
        log("render: no offscreen renderer for %s", pngPath.c_str());
        return false;
    }
    DrawList list;
    Director::get().draw(list);
    renderer->draw(list, design);
    renderer->present();
    Image image;
    return renderer->readPixels(image) && savePNG(image, pngPath);
}

}  // namespace engine
