// engine/render: draws a DrawList (core/draw_list.h) with SDL2's renderer,
// into a window or an offscreen surface that can be saved as PNG.
//
//   auto r = engine::Renderer::forWindow(window, true);
//   engine::DrawList list;
//   engine::Director::get().draw(list);
//   r->draw(list, engine::Director::get().winSize());
//   r->present();
//
// Quads are drawn with SDL_RenderGeometry, two triangles each, consecutive
// quads of one texture and blend mode in one call. Textures are uploaded once
// per Texture id and version. The design area is scaled to fit the output
// (letterboxed, linear filtering), y flipped, sized from the renderer's
// output size so HiDPI stays crisp.
//
// A window without a GPU draws with SDL's software renderer into a surface
// of its own at the pack's density (design points times setDensity()),
// redrawing only what changed, and scales that to the window once at
// present(), updating only the changed areas on screen. OpenGL draws
// straight at the window's resolution; through a software rasteriser (asked
// for by SDL_RENDER_DRIVER) on X11 it too redraws only what changed, and
// copies only that to the window instead of swapping buffers.
//
// Offscreen: under SDL's "offscreen" video driver (headless runs) the OpenGL
// renderer where it starts (Mesa), else SDL's software renderer on a plain
// surface (also beside a real window, so a screenshot opens no window);
// neither needs a display.
//
// Depends on SDL2 and SDL2_image.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/core.h"
#include "engine/render/damage.h"
#include "engine/render/image.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;

namespace engine {
class SurfaceScaler;
namespace turn {
struct TexelRect;
struct Texels;
}  // namespace turn
}

namespace engine {

// Where the design area lies in a view: scaled to fit, centred.
struct Letterbox {
    float scale = 1;         // view units per design point
    float x = 0, y = 0;      // top-left corner of the design area in the view
    Size design;             // design points
    Size view;               // view units (pixels or window points)

    // A view point (origin top-left, y down) to design space (origin
    // bottom-left, y up). Points outside the design area are clamped to its
    // edge, so a finger on the black bars acts on the nearest border.
    Vec2 viewToDesign(Vec2 view) const;
    // A design point to the view (for drawing).
    Vec2 designToView(Vec2 design) const;
};
Letterbox fitLetterbox(Size design, Size view);


// What sets SDL's renderers apart, decided once from the backend a renderer
// got; the drawing code reads these flags, never the backend's name.
struct RendererCaps {
    // The output holds the last frame when the next starts (software, and
    // OpenGL presenting by copying changed areas): each frame redraws only
    // what changed.
    bool keepsPixels = false;
    // SDL's software renderer: it blits unscaled quads as rectangles on whole
    // pixels, draws turned quads from rotation steps, and lands a stretched
    // quad cut by a clip rectangle up to a texel off.
    bool softwareBlits = false;
    // Switching textures costs more than the pixels of small quads (OpenGL):
    // sheets and small images share one atlas texture.
    bool usesAtlas = false;
    // Large, mostly transparent images are drawn as their non-empty blocks
    // (the software renderer blits transparent texels cheaply and rounds the
    // blocks' edges apart, so not there).
    bool sparseBlocks = false;
    // Quads neither scaled nor rotated on whole pixels may be sampled nearest:
    // the same pixels as linear filtering, cheaper on OpenGL.
    bool nearestWhenExact = false;

    static RendererCaps forBackend(const std::string& name);
};

class Renderer {
public:
    // Draws into a window; vsync when asked and available. Null on failure.
    // With `gpu` false (the platform found no GPU device), or where the
    // OpenGL found is a software rasteriser (Mesa's llvmpipe), SDL's
    // software renderer instead: it blits
    // rectangles several times cheaper, keeps its pixels so a window can
    // redraw only what changed, and does not load Mesa (some 50 MB).
    // SDL_RENDER_DRIVER, when set, decides.
    static std::unique_ptr<Renderer> forWindow(SDL_Window* window, bool vsync, bool gpu = true);
    // The software window of forWindow(): drawn at density() and scaled to
    // the window at present(). Null when the window has no 32-bit surface.
    static std::unique_ptr<Renderer> scaledToWindow(SDL_Window* window);
    // An offscreen target of width x height pixels. Null on failure.
    static std::unique_ptr<Renderer> offscreen(int width, int height);
    // The software path only (a surface, no video driver at all).
    static std::unique_ptr<Renderer> software(int width, int height);
    ~Renderer();

    // Pixels a design point of the surface the software window draws into:
    // 1 for the 1x asset pack, 2 for the 2x one. Takes effect at the next
    // draw; OpenGL ignores it.
    void setDensity(float density);
    float density() const { return density_; }

    // Clears to black and draws the list letterboxed into the output.
    // Quads that cannot show (blended at opacity 0, outside the output, or
    // under a later opaque quad that covers the whole design area) are
    // skipped.
    void draw(const DrawList& list, Size design);
    // Draws only where the list differs from the one drawn last (by either
    // call), on an output that keeps its pixels between frames (see
    // keepsPixels()); otherwise, or when most of it changed, like draw().
    // False when nothing changed, so there is nothing new to present.
    bool drawChanges(const DrawList& list, Size design);
    // The output still holds the last frame when the next one starts: true
    // for the software renderer, false for OpenGL, whose back buffer is
    // undefined after a present.
    bool keepsPixels() const { return caps_.keepsPixels; }
    const RendererCaps& caps() const { return caps_; }
    void present();
    bool readPixels(Image& out);

    int width() const;       // output pixels (the software window: its own surface)
    int height() const;
    Letterbox letterbox() const { return box_; }
    // "opengl", "software", ... as SDL names the renderer.
    const std::string& backend() const { return backend_; }
    SDL_Renderer* sdl() const { return renderer_; }
    // The cached SDL texture for a Texture (uploaded now if new or changed).
    SDL_Texture* textureFor(const Texture* texture);
    // Uploads a texture before a quad draws it (the next screen's pictures
    // while this one shows); it counts as used for a few seconds. A large
    // one goes a band of rows at a time (at 2x a sheet took 25 ms whole):
    // uploadAheadStep() goes on with it.
    void uploadAhead(const Texture* texture);
    // The next band of the texture being uploaded ahead; false when none is.
    bool uploadAheadStep();
    // Textures uploaded so far (for tests of the cache).
    uint64_t uploads() const { return uploads_; }
    // Geometry calls issued by the last draw().
    int batches() const { return batches_; }

private:
    Renderer();
    // The texels of `r` from this renderer's own copy of `t` (a streaming
    // texture of the same version); false when it has none.
    bool uploadedTexels(const Texture& t, const turn::TexelRect& r, turn::Texels& out);
    static std::unique_ptr<Renderer> offscreenGL(int width, int height);
    // The software window: a surface of design x density, made or remade
    // for the coming draw. False when it cannot be made.
    bool fitScaledTarget(Size design);
    // Scales what changed since the last present into the window.
    void presentScaled();
    // Where the software window's frame lies in the window surface `shown`.
    SDL_Rect scaledArea(const SDL_Surface* shown) const;
    // A window that shows the frame 1:1 is drawn into straight, with nothing
    // to scale or copy at present; else the frame has pixels of its own.
    // True when the pixels moved (to or from the window's, or to a window
    // surface made anew): what they held is gone, so all is drawn again.
    bool placeSurface(SDL_Surface* shown);
    void flush(SDL_Texture* texture, bool blend, std::vector<SDL_Vertex>& verts,
               std::vector<int>& indices, bool exact);
    // Where an image up to 1024x512 lies in the OpenGL atlas (uploaded now
    // if new or changed); null for the software renderer and larger images.
    struct AtlasSlot {
        int x, y, w, h;          // the image's texels start at (x + 1, y + 1)
        uint32_t version;
    };
    const AtlasSlot* atlasSlotFor(const Texture* texture);
    void uploadToAtlas(const Texture* texture, AtlasSlot& slot);
    // Draws the quads of `list` that touch `area` (view pixels), clipped to it.
    void drawQuads(const DrawList& list, size_t first, const SDL_Rect& area);
    // The list now on the output, for the next drawChanges().
    void remember(const DrawList& list, Size design) { shown_.remember(list, outputSize(), design); }
    Size outputSize() const { return Size(float(width()), float(height())); }
    void evictUnused();
    // After a new prefetch list: the large pictures kept for the last one
    // that this one does not name, not drawn for a second, go at once (else
    // the menu's sub-screens stayed beside the round's pictures).
    void dropUnasked();
    uint64_t asksSeen_ = 0;
    // After a draw: evictUnused() once a second, dropUnasked() after a new list.
    void trimTextures();
    // The next frame is drawn and shown whole.
    void drawAllNext() {
        shown_.forget();
        unpresented_.everything();
    }

    struct Cached {
        SDL_Texture* texture = nullptr;
        std::string name;   // the image's, for TextureCache::asked()
        uint32_t version = 0;
        uint64_t lastFrame = 0;
        uint64_t drawnFrame = 0;   // the last frame a quad drew from it
        // For large images with transparent parts: which kTile x kTile
        // blocks of texels (grown by a texel, for filtering) have any alpha.
        std::vector<uint8_t> occupied;
        int tilesX = 0, tilesY = 0;
        // For blitOwn(): which kTile x kTile blocks have a texel not clear.
        std::vector<uint8_t> blocks;
    };
    // Makes `c` ready for `t`'s pixels (its SDL texture, its block maps),
    // then copies and maps rows [y0, y1); false when no texture can be made.
    bool prepareUpload(Cached& c, const Texture* t);
    void uploadRows(Cached& c, const Texture* t, int y0, int y1);
    // Ends an upload: the version held, the cache told.
    void finishUpload(Cached& c, const Texture* t);
    // The texture uploaded ahead a band at a time, outside cache_ until done.
    struct Ahead {
        RefPtr<Texture> texture;   // held, so a cache cleared meanwhile cannot free it
        uint32_t version = 0;
        int nextRow = 0;
        Cached c;
    };
    std::unique_ptr<Ahead> ahead_;
    void dropAhead();
    // A texture of this renderer destroyed (null: nothing) and forgotten by nearest_.
    void destroyTexture(SDL_Texture* texture);
    // A cached texture destroyed and the image cache told; returns the next entry.
    std::map<uint64_t, Cached>::iterator dropCached(std::map<uint64_t, Cached>::iterator it);
    void dropAllCached();
    // Appends a quad in view space, split into its occupied blocks when
    // that saves drawing transparent pixels.
    void addQuad(const DrawQuad& q, std::vector<SDL_Vertex>& verts, std::vector<int>& indices);
    // A quad's corners in view pixels (on whole pixels where snapsToPixels()).
    void viewVertices(const DrawQuad& q, SDL_Vertex (&view)[4]) const;
    // The software window copies or blends an unscaled rectangle of a
    // texture itself, clipped to `area` (see blit.h); false when the quad is
    // not one, and SDL draws it.
    // `blocks`, when given, says which of the texture's blocks have a texel
    // that is not clear (see blit::clearBlocks()).
    bool blitOwn(SDL_Texture* texture, const SDL_Vertex (&view)[4], bool blend, const SDL_Rect& area,
                 const std::vector<uint8_t>* blocks = nullptr);
    // The software window's textures hold their texels in the surface's
    // order and can be read, for blitOwn(); upload() puts an RGBA image in.
    int textureAccess() const;
    uint32_t textureFormat() const;
    // Rows [y0, y0 + h) of an RGBA image `w` wide into `texture`.
    void upload(SDL_Texture* texture, const uint8_t* rgba, int w, int h, int y0 = 0);
    // On an output that keeps its pixels (the software renderer), a quad it
    // blits as a rectangle lands on whole pixels: it is put there first, so
    // a move of less than a pixel draws nothing new.
    bool snapsToPixels(const DrawQuad& q) const;
    bool drawsAlike(const DrawQuad& a, const DrawQuad& b) const;
    bool movedLittle(const DrawQuad& a, const DrawQuad& b) const;
    // OpenGL through a software rasteriser on X11 with GLX_MESA_copy_sub_buffer:
    // the back buffer is never swapped, so it keeps its pixels, and present()
    // copies the changed areas to the window. False where that is not there.
    bool presentBySubBuffer();
    void presentSubBuffer();
    // On the software renderer, the list with its turned quads snapped to
    // rotation steps (see turn.h); else the list itself.
    const DrawList& stepTurns(const DrawList& list);
    // A turned quad's pre-rendered picture as a rectangle at whole pixels;
    // null when it has none (drawn as triangles then).
    SDL_Texture* turnedQuad(const DrawQuad& q, SDL_Vertex (&out)[4]);
    void dropTurned();
    SDL_Window* window_ = nullptr;
    SDL_Window* ownWindow_ = nullptr;   // hidden window of the offscreen GL path
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;     // offscreen GL path renders here
    SDL_Surface* surface_ = nullptr;    // software path renders here
    std::vector<uint32_t> ownPixels_;   // the software window's, when not the window's own
    bool direct_ = false;               // the software window draws into the window's pixels
    std::string backend_;
    Letterbox box_;
    std::map<uint64_t, Cached> cache_;
    uint64_t frame_ = 0, uploads_ = 0;
    int batches_ = 0;
    RendererCaps caps_;
    std::map<SDL_Texture*, bool> nearest_;   // sampling set to nearest (OpenGL)
    SDL_Texture* atlas_ = nullptr;
    std::map<uint64_t, AtlasSlot> atlasSlots_;   // by texture id
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    ShownFrame shown_;                   // the last list drawn, for drawChanges()
    DrawList stepped_;
    DrawList held_;   // the list with quads kept where they were drawn
    struct TurnCache;
    std::unique_ptr<TurnCache> turns_;   // pictures of turned quads (software)
    // The software window (scaled_): what to scale into it at present().
    bool scaled_ = false;
    bool ownBlits_ = false;   // the surface is one blitOwn() writes
    // OpenGL presenting by copying changed areas (presentBySubBuffer()).
    void (*copySubBuffer_)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
    void* xDisplay_ = nullptr;
    unsigned long xWindow_ = 0;
    float density_ = 1;
    std::unique_ptr<SurfaceScaler> scaler_;
    Unpresented unpresented_;           // areas of the surface drawn since the last present
    int presentedW_ = 0, presentedH_ = 0;
};

// Prepares SDL for offscreen work: the "offscreen" video driver, else
// "dummy". Call before anything else initialises SDL video (a headless run
// does it at start). False when neither starts; the software path still works.
bool initOffscreenVideo();

// Draws the running scene of the director offscreen at the design size and
// writes a PNG. False (and logged) on failure.
bool saveScreenshot(const std::string& pngPath);
// Frees the renderer saveScreenshot keeps; call before SDL_Quit.
void releaseScreenshotRenderer();


}  // namespace engine
