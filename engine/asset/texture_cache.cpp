#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/asset/adopt.h"
#include "engine/asset/asset.h"

namespace engine {

namespace {

// Straight-alpha RGBA rows, top to bottom; null with SDL's error set.
bool toRgba(SDL_Surface* image, int& w, int& h, std::vector<uint8_t>& out) {
    // Most PNGs decode as RGBA already: no converted copy (25 MB for a 2x sheet).
    bool same = image->format->format == SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* rgba = same ? image : SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    SDL_LockSurface(rgba);
    // Appended, not resized and copied over: zeroing first doubled the writes.
    out.clear();
    out.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        out.insert(out.end(), row, row + static_cast<size_t>(w) * 4);
    }
    SDL_UnlockSurface(rgba);
    if (!same) SDL_FreeSurface(rgba);
    return true;
}

// The size in a PNG's header, without decoding it.
bool pngSize(const std::string& path, int& w, int& h) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[24];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!ok || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return int(uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
                   uint32_t(head[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

// Decodes queued files one after another; the game's thread takes them.
// What it holds decoded and not yet taken stays within a budget: the worker
// waits while the next file would go over it (one file is always allowed, or
// a large picture would never come).
struct TextureCache::Prefetcher {
    struct Result {
        std::string path;
        bool ok = false;
        int w = 0, h = 0;
        std::vector<uint8_t> pixels;
        std::string error;
    };
    using Job = PrefetchJob;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    std::map<std::string, Result> results;
    size_t held = 0;       // bytes of the pixels in results
    size_t budget = 0;
    Job current;           // being decoded (name empty when none)
    bool currentDropped = false;   // no longer asked for: thrown away when done
    bool stopping = false;
    std::thread thread;

    explicit Prefetcher(size_t budgetBytes) : budget(budgetBytes) {}
    ~Prefetcher() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            wake.notify_one();
        }
        if (thread.joinable()) thread.join();
    }
    bool asked(const std::string& name) const {
        if (results.count(name) || current.name == name) return true;
        for (const Job& j : queue)
            if (j.name == name) return true;
        return false;
    }
    void start() {
        if (!thread.joinable()) thread = std::thread([this] { work(); });
        wake.notify_one();
    }
    // The next screen's pictures, in the order it shows them: what was asked
    // before and not taken is let go of, unless asked again at the same file.
    void replace(const std::vector<Job>& jobs) {
        std::lock_guard<std::mutex> lock(mutex);
        std::map<std::string, const Job*> wanted;
        for (const Job& j : jobs) wanted.emplace(j.name, &j);
        for (auto it = results.begin(); it != results.end();) {
            auto w = wanted.find(it->first);
            if (w != wanted.end() && w->second->path == it->second.path) {
                ++it;
                continue;
            }
            held -= it->second.pixels.size();
            it = results.erase(it);
        }
        queue.clear();
        auto again = wanted.find(current.name);
        if (!current.name.empty())
            currentDropped = again == wanted.end() || again->second->path != current.path;
        for (const Job& j : jobs) {
            if (results.count(j.name) || (current.name == j.name && current.path == j.path)) continue;
            auto same = [&](const Job& q) { return q.name == j.name; };
            if (std::any_of(queue.begin(), queue.end(), same)) continue;
            queue.push_back(j);
        }
        start();
    }
    // One picture wanted now, ahead of the others.
    void add(const Job& job) {
        std::lock_guard<std::mutex> lock(mutex);
        if (asked(job.name)) return;
        queue.push_front(job);
        queue.front().urgent = true;
        start();
    }
    // Names asked for and not taken (for asking again at another density).
    std::vector<std::string> outstanding() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> names;
        for (const auto& [name, r] : results) names.push_back(name);
        if (!current.name.empty()) names.push_back(current.name);
        for (const Job& j : queue) names.push_back(j.name);
        return names;
    }
    // Asked for and decoded, so take() will not wait.
    bool ready(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        return results.count(name) > 0;
    }
    void setBudget(size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        budget = bytes;
        wake.notify_one();
    }
    // One decoded and not taken.
    bool anyReady(std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        if (results.empty()) return false;
        name = results.begin()->first;
        return true;
    }
    size_t heldBytes() {
        std::lock_guard<std::mutex> lock(mutex);
        return held;
    }
    // True with the result when `name` was decoded or is being decoded (then
    // it waits for it). One still queued is taken off the queue: false, and
    // the caller decodes it itself, so nothing waits on a worker that waits
    // on the budget.
    bool take(const std::string& name, Result& out) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return current.name != name; });
        auto it = results.find(name);
        if (it == results.end()) {
            for (auto q = queue.begin(); q != queue.end(); ++q)
                if (q->name == name) {
                    queue.erase(q);
                    break;
                }
            return false;
        }
        out = std::move(it->second);
        held -= out.pixels.size();
        results.erase(it);
        wake.notify_one();
        return true;
    }
    bool mayStart() const {
        if (queue.empty()) return false;
        const Job& next = queue.front();
        return next.urgent || held == 0 || held + next.bytes <= budget;
    }
    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || mayStart(); });
            if (stopping) {
                // SDL keeps a thread's error text until told the thread ends.
                SDL_TLSCleanup();
                return;
            }
            current = queue.front();
            queue.pop_front();
            std::string path = current.path;
            lock.unlock();
            Result r;
            r.path = path;
            SDL_Surface* image = IMG_Load(path.c_str());
            r.ok = image && toRgba(image, r.w, r.h, r.pixels);
            if (!r.ok) r.error = SDL_GetError();
            if (image) SDL_FreeSurface(image);
            lock.lock();
            if (!currentDropped) {
                held += r.pixels.size();
                results[current.name] = std::move(r);
            }
            current = Job();
            currentDropped = false;
            done.notify_all();
        }
    }
};

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;

TextureCache& TextureCache::get() {
    static TextureCache cache;
    return cache;
}

TextureCache::PrefetchJob TextureCache::prefetchJob(const std::string& name) const {
    PrefetchJob job;
    auto cached = images_.find(name);
    if (missing_.count(name) || (cached != images_.end() && !cached->second->pixels.empty())) return job;
    // A renderer has this version already: decoded again, it would only be let go of.
    if (cached != images_.end()) {
        auto held = rendered_.find(cached->second->id);
        if (held != rendered_.end() && held->second == cached->second->version) return job;
    }
    float density = 1;
    std::string path = pathFor(name, density);
    if (path.empty()) return job;   // image() logs it when it is needed
    int w = 0, h = 0;
    if (pngSize(path, w, h)) job.bytes = size_t(w) * h * 4;
    job.name = name;
    job.path = path;
    return job;
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    if (!prefetching_) return;
    asked_ = names;
    ++asks_;
    std::vector<PrefetchJob> jobs;
    for (const std::string& name : names) {
        PrefetchJob job = prefetchJob(name);
        if (!job.name.empty()) jobs.push_back(job);
    }
    if (jobs.empty() && !prefetcher_) return;
    if (!prefetcher_) prefetcher_ = std::make_unique<Prefetcher>(prefetchBudget_);
    prefetcher_->replace(jobs);
}

void TextureCache::prefetchNow(const std::string& name) {
    PrefetchJob job = prefetchJob(name);
    if (job.name.empty()) return;
    if (!prefetcher_) prefetcher_ = std::make_unique<Prefetcher>(prefetchBudget_);
    prefetcher_->add(job);
}

void TextureCache::setPrefetchBudget(size_t bytes) {
    prefetchBudget_ = bytes;
    if (prefetcher_) prefetcher_->setBudget(bytes);
}

size_t TextureCache::prefetchedBytes() const { return prefetcher_ ? prefetcher_->heldBytes() : 0; }

bool TextureCache::asked(const std::string& name) const {
    return std::find(asked_.begin(), asked_.end(), name) != asked_.end();
}

bool TextureCache::pixelsWithoutWaiting(const Texture* texture) {
    if (!texture || !texture->pixels.empty()) return texture != nullptr;
    auto it = pending_.find(texture->id);
    if (it == pending_.end()) return false;
    if (!prefetching_) {
        decodePending(texture);
        return !texture->pixels.empty();
    }
    if (prefetcher_ && prefetcher_->ready(it->second)) {
        decodePending(texture);
        return !texture->pixels.empty();
    }
    prefetchNow(it->second);
    return false;
}

Texture* TextureCache::takeReady() {
    std::string name;
    // Lazy only: image() of a name not loaded yet reads its size alone.
    if (!lazy_ || !prefetcher_ || !prefetcher_->anyReady(name)) return nullptr;
    Texture* texture = image(name);
    if (!texture) return nullptr;
    if (texture->pixels.empty()) decodePending(texture);
    if (texture->pixels.empty()) {
        // Pixels this texture does not take (asked at another density): gone.
        Prefetcher::Result unused;
        prefetcher_->take(name, unused);
        return nullptr;
    }
    return texture;
}

bool TextureCache::takePrefetched(const std::string& name, const std::string& path, RefPtr<Texture>& out) {
    Prefetcher::Result r;
    if (!prefetcher_ || !prefetcher_->take(name, r)) return false;
    // Asked for at another density: decoded again.
    if (r.path != path) return false;
    if (!r.ok) {
        log("asset: cannot decode image '%s': %s", name.c_str(), r.error.c_str());
        return true;
    }
    out = adopt(new Texture());
    out->name = name;
    out->setPixels(r.w, r.h, std::move(r.pixels));
    return true;
}

Texture* TextureCache::image(const std::string& name) {
    auto it = images_.find(name);
    if (it != images_.end()) return it->second.get();
    if (missing_.count(name)) return nullptr;
    RefPtr<Texture> texture = decode(name);
    if (!texture) {
        missing_.insert(name);
        return nullptr;
    }
    return (images_[name] = texture).get();
}

std::string TextureCache::pathFor(const std::string& name, float& density) const {
    density = 1;
    if (density_ == 2 && Files::isSafeName(name)) {
        std::string dense = Files::get().resolve("2x/" + name);
        if (!dense.empty()) {
            density = 2;
            return dense;
        }
    }
    return Files::get().resolve(name);
}

RefPtr<Texture> TextureCache::decode(const std::string& name) {
    float density = 1;
    std::string path = pathFor(name, density);
    if (path.empty()) {
        log("asset: missing image '%s'", name.c_str());
        return {};
    }
    int w = 0, h = 0;
    if (lazy_ && pngSize(path, w, h)) {
        RefPtr<Texture> texture = adopt(new Texture());
        texture->name = name;
        texture->width = w;
        texture->height = h;
        texture->density = density;
        pending_[texture->id] = name;
        return texture;
    }
    RefPtr<Texture> texture;
    if (takePrefetched(name, path, texture)) {
        if (texture) texture->density = density;
        return texture;
    }
    SDL_Surface* image = IMG_Load(path.c_str());
    std::vector<uint8_t> pixels;
    bool ok = image && toRgba(image, w, h, pixels);
    if (image) SDL_FreeSurface(image);
    if (!ok) {
        log("asset: cannot decode image '%s': %s", name.c_str(), SDL_GetError());
        return {};
    }
    texture = adopt(new Texture());
    texture->name = name;
    texture->setPixels(w, h, std::move(pixels));
    texture->density = density;
    return texture;
}

void TextureCache::setDensity(float density) {
    if (density != 1 && density != 2) return;
    if (density == density_) return;
    density_ = density;
    rematchDensity();
    if (!prefetcher_) return;
    // What it holds, is decoding or has handed over is at the old density:
    // the last list (those with pixels here skipped) and any picture wanted
    // now, asked again at this one.
    std::vector<std::string> again = asked_;
    std::set<std::string> listed(asked_.begin(), asked_.end());
    for (const std::string& name : prefetcher_->outstanding())
        if (listed.insert(name).second) again.push_back(name);
    prefetch(again);
}

void TextureCache::rematchDensity() {
    for (auto& [name, texture] : images_) {
        float dense = 1;
        std::string path = pathFor(name, dense);
        int w = 0, h = 0;
        // Same point size, or the frames cut from it would not fit.
        if (path.empty() || !pngSize(path, w, h) || float(w) / dense != texture->pointWidth() ||
            float(h) / dense != texture->pointHeight()) {
            log("asset: image '%s' has no matching %gx picture", name.c_str(), double(density_));
            continue;
        }
        if (w == texture->width && h == texture->height) continue;
        // Read again when next drawn, at the new density.
        std::vector<uint8_t>().swap(texture->pixels);
        texture->width = w;
        texture->height = h;
        texture->density = dense;
        ++texture->version;
        pending_[texture->id] = name;
        if (!lazy_) dropped_.insert(texture->id);
    }
}

void TextureCache::uploaded(const Texture* texture, bool held) {
    if (!dropUploaded_ || !texture || texture->pixels.empty()) return;
    if (held) rendered_[texture->id] = texture->version;
    // Pixels no renderer draws from go at once: a screen's first frame uploads
    // all its pictures, and holding them to the end of the frame held each
    // twice.
    if (kept_.count(texture->id) || laterThisFrame_.count(texture->id)) toDrop_[texture->id] = texture->name;
    else letGo(texture->id, texture->name);
}

void TextureCache::released(uint64_t id) { rendered_.erase(id); }

void TextureCache::drawsLaterThisFrame(const Texture* texture) {
    if (texture) laterThisFrame_.insert(texture->id);
}

void TextureCache::keepPixels(const Texture* texture) {
    if (!texture) return;
    kept_[texture->id] = frame_;
}

void TextureCache::dropUploaded() {
    ++frame_;
    laterThisFrame_.clear();
    // Pixels kept for a renderer that has not asked again for a while.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (frame_ - it->second <= kKeepFrames) {
            toDrop_.erase(it->first);
            ++it;
            continue;
        }
        for (auto& [name, texture] : images_)
            if (texture->id == it->first && dropUploaded_) toDrop_[it->first] = name;
        it = kept_.erase(it);
    }
    for (auto& [id, name] : toDrop_) letGo(id, name);
    toDrop_.clear();
}

void TextureCache::letGo(uint64_t id, const std::string& name) {
    auto it = images_.find(name);
    if (it == images_.end() || it->second->id != id || it->second->pixels.empty()) return;
    std::vector<uint8_t>().swap(it->second->pixels);
    pending_[id] = name;
    dropped_.insert(id);
}

void TextureCache::decodePending(const Texture* texture) {
    auto it = texture ? pending_.find(texture->id) : pending_.end();
    if (it == pending_.end()) return;
    std::string name = it->second;
    pending_.erase(it);
    bool again = dropped_.erase(texture->id) > 0;
    auto cached = images_.find(name);
    if (cached == images_.end() || cached->second.get() != texture) return;
    bool lazy = lazy_;
    lazy_ = false;
    RefPtr<Texture> decoded = decode(name);
    lazy_ = lazy;
    Texture* t = cached->second.get();
    // A size that changed since the header was read would break the frames cut from it.
    if (!decoded || decoded->width != t->width || decoded->height != t->height) return;
    uint32_t version = t->version;
    t->setPixels(decoded->width, decoded->height, std::move(decoded->pixels));
    t->density = decoded->density;
    // The pixels a renderer already holds for this version: nothing to upload again.
    if (again) t->version = version;
}

size_t TextureCache::decodedBytes() const {
    size_t bytes = 0;
    for (const auto& [name, t] : images_) bytes += t->pixels.size();
    return bytes;
}

void TextureCache::clear() {
    prefetcher_.reset();
    asked_.clear();
    prefetchBudget_ = kPrefetchBudget;
    images_.clear();
    missing_.clear();
    pending_.clear();
    dropped_.clear();
    rendered_.clear();
    kept_.clear();
    laterThisFrame_.clear();
    toDrop_.clear();
    density_ = 1;
}

}  // namespace engine
