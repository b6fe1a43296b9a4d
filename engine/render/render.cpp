// The SDL_Renderer backend: window, offscreen OpenGL and software paths.
#include "engine/render/render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Textures unused for this many frames are dropped from the cache; a
// Texture's id is never reused, so a freed one would otherwise stay forever.
constexpr uint64_t kEvictAfterFrames = 600;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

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

// --- images ---------------------------------------------------------------

bool savePNG(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log("render: cannot write %s: %s", path.c_str(), IMG_GetError());
    return ok;
}

bool loadPNG(const std::string& path, Image& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(size_t(s->w) * s->h * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.rgba.data() + size_t(y) * s->w * 4,
                    static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch, size_t(s->w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

double compareImages(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) return 1.0;
    size_t pixels = size_t(a.width) * a.height, differing = 0;
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return double(differing) / double(pixels);
}

double comparePNG(const std::string& a, const std::string& b, int tolerance) {
    Image ia, ib;
    if (!loadPNG(a, ia) || !loadPNG(b, ib)) return 1.0;
    return compareImages(ia, ib, tolerance);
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

std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window, bool vsync) {
    std::unique_ptr<Renderer> r(new Renderer);
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(window, -1, flags);
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) {
        log("render: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->renderer_, &info) == 0) r->backend_ = info.name;
    return r;
}

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (initOffscreenVideo()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "dummy") != 0) {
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
    return r;
}

std::unique_ptr<Renderer> Renderer::software(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer);
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (r->surface_) r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        log("render: cannot create a software renderer: %s", SDL_GetError());
        return nullptr;
    }
    r->backend_ = "software";
    return r;
}

Renderer::~Renderer() {
    for (auto& [id, c] : cache_) SDL_DestroyTexture(c.texture);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (ownWindow_) SDL_DestroyWindow(ownWindow_);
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
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->pixels.size() < size_t(t->width) * t->height * 4)
        return nullptr;
    Cached& c = cache_[t->id];
    c.lastFrame = frame_;
    if (c.texture && c.version == t->version) return c.texture;
    if (c.texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
        if (w != t->width || h != t->height) {
            SDL_DestroyTexture(c.texture);
            c.texture = nullptr;
        }
    }
    if (!c.texture) {
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      t->width, t->height);
        if (!c.texture) {
            log("render: cannot make a texture for %s: %s", t->name.c_str(), SDL_GetError());
            cache_.erase(t->id);
            return nullptr;
        }
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(c.texture, nullptr, t->pixels.data(), t->width * 4);
    c.version = t->version;
    ++uploads_;
    return c.texture;
}

void Renderer::evictUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastFrame > kEvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::flush(const Texture* texture, bool blend, std::vector<SDL_Vertex>& verts,
                     std::vector<int>& indices) {
    if (verts.empty()) return;
    SDL_Texture* tex = texture ? textureFor(texture) : nullptr;
    if (texture && !tex) {
        verts.clear();
        indices.clear();
        return;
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

void Renderer::draw(const DrawList& list, Size design) {
    ++frame_;
    batches_ = 0;
    int w = width(), h = height();
    box_ = fitLetterbox(design, Size(float(w), float(h)));
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect clip{int(std::lround(box_.x)), int(std::lround(box_.y)),
                  int(std::lround(design.width * box_.scale)),
                  int(std::lround(design.height * box_.scale))};
    SDL_RenderSetClipRect(renderer_, &clip);

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    verts.reserve(list.size() * 4);
    indices.reserve(list.size() * 6);
    const Texture* current = nullptr;
    bool currentBlend = true;
    for (const DrawQuad& q : list) {
        if (!verts.empty() && (q.texture != current || q.blend != currentBlend))
            flush(current, currentBlend, verts, indices);
        current = q.texture;
        currentBlend = q.blend;
        int base = int(verts.size());
        for (const DrawVertex& v : q.v) {
            Vec2 p = box_.designToView({v.x, v.y});
            verts.push_back({{p.x, p.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
    }
    flush(current, currentBlend, verts, indices);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (frame_ % 120 == 0) evictUnused();
}

void Renderer::present() {
    if (window_) SDL_RenderPresent(renderer_);
    else SDL_RenderFlush(renderer_);
}

bool Renderer::readPixels(Image& out) {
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
