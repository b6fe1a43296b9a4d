// engine/asset: finding, decoding and caching what the asset pack ships.
//
// Files      names resolve inside one asset root, through an alias table
//            ("Sounds/X.mp3" -> "sounds/x.wav"); no name, alias or plist entry
//            may reach outside the root (".." or an absolute path is refused).
// TextureCache  image files decoded once (SDL2_image) and kept.
// SpriteFrameCache  frames of sprite sheets read from property lists
//            (formats 0-3 written by sprite packers), kept for the process.
// Font       TrueType fonts by file name and size (SDL2_ttf), real metrics
//            also headless; renders text to textures.
//
// A missing or bad file never crashes: one clear log line per name and an
// empty result ("asset: missing image 'X'", "asset: missing frame 'X'", ...).
//
//   Files::get().setRoot(dir); Files::get().loadAliases("aliases.txt");
//   SpriteFrameCache::get().addSpriteFramesWithFile("menu.plist");
//   const SpriteFrame* f = SpriteFrameCache::get().frame("play_btn.png");
//
// Depends on core (Texture, log), SDL2_image, SDL2_ttf and pugixml; needs no
// window and no SDL video.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "engine/core/core.h"

namespace engine {

struct SheetFrame;

class Files {
public:
    static Files& get();
    // The asset root; relative names resolve inside it.
    void setRoot(const std::string& dir);
    const std::string& root() const { return root_; }
    // Reads "logical = real" lines from a file inside the root: spaces around
    // '=' trimmed, names may hold spaces and slashes, '#' starts a comment line.
    bool loadAliases(const std::string& name);
    void addAlias(const std::string& logical, const std::string& real);
    // The full path of an existing file for `name` (its alias target first,
    // then the name itself), or "" when it is missing or would leave the
    // root (logged once per name).
    std::string resolve(const std::string& name) const;
    bool readFile(const std::string& name, std::vector<uint8_t>& out) const;
    // Forgets the root and the aliases.
    void clear();
    // Relative, and no ".." component ('/' or '\\' separated).
    static bool isSafeName(const std::string& name);

private:
    bool refuse(const std::string& name) const;
    std::string root_;
    std::map<std::string, std::string> aliases_;
    mutable std::set<std::string> refused_;
};

class TextureCache {
public:
    static TextureCache& get();
    // The decoded image file, or null (logged once per name).
    Texture* image(const std::string& name);
    void clear();
    // Lazy: a PNG is read for its size alone and decoded only when a
    // renderer first needs its pixels (decodePending). A headless run draws
    // only for screenshots, and decoding is most of its time. Until then the
    // texture has no pixels and is not marked opaque (drawn blended, which
    // for an opaque image gives the same pixels).
    void setLazy(bool lazy) { lazy_ = lazy; }
    // Decodes the pixels of a lazily read image now; a no-op for others.
    void decodePending(const Texture* texture);
    // Pixels a design point of the images to use: 1, or 2 for the 2x pack
    // ("2x/NAME" in the pack, twice the pixels of NAME; an image without a
    // 2x file stays 1x). Images already loaded are decoded again in place,
    // so sprites and frames keep their textures; labels render again.
    void setDensity(float density);
    float density() const { return density_; }
    // Matches the loaded images to the pack again at the current density,
    // after 2x files were added to it (the web build fetches them later).
    void rematchDensity();
    // A window's renderer keeps its own copy of every image it draws; with
    // this on, the cache lets go of an image's pixels once a renderer has
    // them (uploaded()) and decodes them again when one needs them back, so
    // the 2x pack is not held twice.
    void setDropUploadedPixels(bool drop) { dropUploaded_ = drop; }
    // Renderers call this after copying a texture's pixels; they are let go
    // of at once, unless a renderer asked to keep them (it draws from them
    // itself, as turned frames are): then at the first dropUploaded() (the
    // end of a frame) when no renderer has asked for kKeepFrames frames.
    // `held`: the renderer keeps a copy of the whole image (not of a frame).
    void uploaded(const Texture* texture, bool held = true);
    // A renderer let go of its copy of texture `id`: a prefetch decodes it
    // again. Until then one asking for it skips it (its pixels let go of
    // after upload, a renderer holds them).
    void released(uint64_t id);
    void keepPixels(const Texture* texture);
    // A renderer may draw from these pixels further on in this frame (a
    // turned quad): an upload lets go of them at the end of the frame.
    void drawsLaterThisFrame(const Texture* texture);
    void dropUploaded();
    // Decodes these images on a thread of its own, ahead of the screen that
    // shows them (in the order given), so switching to it does not wait for
    // the decoding; a decode then takes them from there (waiting for one
    // being decoded, decoding itself one still queued). Each call is the
    // next screen's list: what an earlier one asked for and was not taken is
    // let go of. Decoded pixels not taken yet stay within the budget (the
    // thread waits while over it). A density change asks again, at the new
    // density, for what was not taken. A no-op unless prefetching is on (a
    // window: a headless run decodes only for screenshots) and for images
    // whose pixels are here.
    void prefetch(const std::vector<std::string>& names);
    void setPrefetching(bool on) { prefetching_ = on; }
    bool prefetching() const { return prefetching_; }
    void setPrefetchBudget(size_t bytes);
    // Bytes of pixels decoded ahead and not taken yet (for the benchmarks).
    size_t prefetchedBytes() const;
    // On the last prefetch() list: a picture the next screen shows, which a
    // renderer keeps however long the screen before it lasts.
    bool asked(const std::string& name) const;
    // Counts the prefetch() lists: a renderer sees from it that a new one came.
    uint64_t asks() const { return asks_; }
    // Makes the pixels of a texture let go of after upload (or not decoded
    // yet) available: at once where they are decoded or prefetching is off,
    // else false for now, and they are decoded on the prefetch thread.
    bool pixelsWithoutWaiting(const Texture* texture);
    // An image the prefetch thread has decoded, its pixels now in its
    // texture: a renderer uploads it ahead, on a frame with time to spare,
    // so the frame that first shows it does not (at 2x a screen's uploads
    // took 30 ms). Null when none is ready.
    Texture* takeReady();
    ~TextureCache();
    // Images cached and the bytes of their pixels (for the benchmarks).
    size_t images() const { return images_.size(); }
    size_t decodedBytes() const;

private:
    TextureCache();
    RefPtr<Texture> decode(const std::string& name);
    // Frees the pixels of image `name` (id `id`); they are decoded again when needed.
    void letGo(uint64_t id, const std::string& name);
    // The file for `name` at the current density, and that density.
    std::string pathFor(const std::string& name, float& density) const;
    // A prefetched image's pixels, when one was asked for `name`.
    // True when it was asked for at `path`: `out` is the texture, or null
    // when it could not be decoded (logged).
    bool takePrefetched(const std::string& name, const std::string& path, RefPtr<Texture>& out);
    bool prefetching_ = false;
    // Enough for the largest screen's pictures at 2x (the results', 55 MB).
    static constexpr size_t kPrefetchBudget = 64u << 20;
    size_t prefetchBudget_ = kPrefetchBudget;
    struct Prefetcher;
    struct PrefetchJob {
        std::string name, path;
        size_t bytes = 0;     // from the PNG header; 0 when unknown
        bool urgent = false;  // wanted now: ahead of the queue, over the budget
    };
    // The prefetch job for `name`: its name empty when there is nothing to decode.
    PrefetchJob prefetchJob(const std::string& name) const;
    // One image wanted now (a turned quad waiting for its texels).
    void prefetchNow(const std::string& name);
    std::vector<std::string> asked_;   // the last prefetch() list
    uint64_t asks_ = 0;
    std::unique_ptr<Prefetcher> prefetcher_;
    std::map<std::string, RefPtr<Texture>> images_;
    float density_ = 1;
    bool dropUploaded_ = false;
    std::set<uint64_t> dropped_;   // pending again after an upload
    std::map<uint64_t, uint32_t> rendered_;   // id -> the version a renderer holds
    static constexpr uint64_t kKeepFrames = 120;
    std::map<uint64_t, uint64_t> kept_;   // id -> the frame it was last asked to keep
    uint64_t frame_ = 0;                  // dropUploaded() calls
    std::map<uint64_t, std::string> toDrop_;   // uploaded this frame: id -> name
    std::set<uint64_t> laterThisFrame_;        // drawsLaterThisFrame() ids
    std::set<std::string> missing_;
    bool lazy_ = false;
    std::map<uint64_t, std::string> pending_;   // texture id -> image name
};

struct SpriteFrame {
    std::string name;
    RefPtr<Texture> texture;
    Rect rect;           // where the frame lies in the texture, pixels, y down;
                         // width and height are the unrotated ones
    bool rotated = false;   // stored turned 90 degrees clockwise
    Vec2 offset;         // trimmed rect's centre minus the original's, y up
    Size originalSize;   // untrimmed size: the sprite's content size
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& get();
    // Loads every frame of a sheet; its texture is the plist's own texture
    // name (realTextureFileName, else textureFileName, relative to the
    // plist's folder), else the image beside it with the same stem. Adding a
    // sheet already loaded does nothing. A bad frame (outside the texture,
    // negative size, wrong types) is skipped with a log line; a bad sheet
    // loads nothing. False (and logged once) when nothing loads. Format 3
    // aliases name the same frame.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool hasSheet(const std::string& plist) const { return sheets_.count(plist) > 0; }
    // The frame, or null (logged once per name).
    const SpriteFrame* frame(const std::string& name);
    bool hasFrame(const std::string& name) const { return frames_.count(name) > 0; }
    void clear();

private:
    bool loadSheet(const std::string& plist);
    void store(const std::string& name, const SheetFrame& f, Texture* texture);
    std::map<std::string, std::unique_ptr<SpriteFrame>> frames_;
    std::set<std::string> sheets_, badSheets_, missing_;
};

class Font {
public:
    // Cached for the process; null (logged once) when the font is missing.
    // `size` in points, which are pixels here.
    static Font* get(const std::string& name, int size);
    ~Font();
    float lineHeight() const;
    // Sum of the glyph advances, spaces included.
    float textWidth(const std::string& utf8) const;
    // Words of `text` wrapped at spaces to lines no wider than `width` (a
    // word wider than the width gets a line of its own); '\n' always breaks.
    std::vector<std::string> wrap(const std::string& text, float width) const;
    // White text, lines centred in a texture `width` wide (0: the widest
    // line), one line height per line.
    RefPtr<Texture> render(const std::vector<std::string>& lines, float width) const;
    static void clearCache();

private:
    Font() = default;
    void* ttf_ = nullptr;  // TTF_Font
    int size_ = 0;
};

}  // namespace engine
