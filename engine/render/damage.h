// engine/render: what changed between two frames. A renderer that keeps its
// pixels redraws and presents only that; a window skips a frame that would
// show exactly what it shows already.
//
//   engine::ShownFrame shown;                 // the list last put on the output
//   if (shown.same(list)) return;             // nothing new at all
//   engine::Damage damage;
//   shown.diff(list, alike, [&](const engine::DrawQuad& q) { damage.add(boundsOf(q)); });
//   shown.remember(list, output);
//
// Quads are told apart by texture id and version, never by address: a freed
// texture's address may come back for another, and a texture's pixels may
// change under the same id (its version then moves on).
#pragma once
#include <SDL_rect.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include "engine/core/draw_list.h"
#include "engine/core/geometry.h"

namespace engine {

// Changed areas, merged where they touch (within a few pixels); past a few,
// one box around all.
struct Damage {
    std::vector<SDL_Rect> rects;

    void add(SDL_Rect r);
    long area() const;
    // The areas cover more than 60 % of `whole`: drawing everything is cheaper.
    bool mostOf(const SDL_Rect& whole) const;
    // Each area grown over every box its edge would cut, until it cuts none
    // (a stretched picture cut by a clip rectangle lands a texel off, so it is
    // redrawn whole or not at all).
    Damage grownOver(const std::vector<SDL_Rect>& boxes) const;
};

// Areas drawn since the last present, to show at the next one.
struct Unpresented {
    bool all = false;                // the whole output
    std::vector<SDL_Rect> areas;

    void everything() { all = true; }
    void add(const SDL_Rect& r) { areas.push_back(r); }
    void clear() {
        areas.clear();
        all = false;
    }
};

// The list an output shows now, and the size it was drawn at.
class ShownFrame {
public:
    // A texture's id and version (0, 0 for an untextured quad).
    using Key = std::pair<uint64_t, uint32_t>;
    static Key keyOf(const DrawQuad& q) {
        return q.texture ? Key(q.texture->id, q.texture->version) : Key(0, 0u);
    }

    // `output` in whatever units the caller compares (pixels, window
    // points); `design` the design area it was drawn from, if that matters.
    void remember(const DrawList& list, Size output, Size design = {});
    // The output no longer shows the list (exposed, remade); sizes stay.
    void forget();
    const DrawList& list() const { return list_; }
    bool sameOutput(Size output, Size design = {}) const {
        return output == output_ && design == design_;
    }
    // The same quads in the same order: textures at the same versions, the
    // same blending and exactly the same vertices.
    bool same(const DrawList& list) const;

    // Walks the shown list and `list` together and calls changed(quad) for
    // each quad added, removed or replaced (a replaced one: both quads). A
    // quad missing from one side within a few places counts as added or
    // removed. alike(a, b) says whether two quads of the same texture,
    // version and blending draw the same pixels; kept(i, j), when given, is
    // called for each shown quad i taken as the unchanged new quad j.
    template <class Alike, class Changed>
    void diff(const DrawList& list, Alike alike, Changed changed) const {
        diff(list, alike, changed, [](size_t, size_t) {});
    }
    template <class Alike, class Changed, class Kept>
    void diff(const DrawList& list, Alike alike, Changed changed, Kept kept) const;

private:
    DrawList list_;
    std::vector<Key> keys_;
    Size output_, design_;
};

template <class Alike, class Changed, class Kept>
void ShownFrame::diff(const DrawList& list, Alike alike, Changed changed, Kept kept) const {
    std::vector<Key> keys;
    keys.reserve(list.size());
    for (const DrawQuad& q : list) keys.push_back(keyOf(q));
    auto same = [&](size_t i, size_t j) {
        const DrawQuad &a = list_[i], &b = list[j];
        return keys_[i] == keys[j] && a.blend == b.blend && alike(a, b);
    };
    constexpr size_t kLook = 8;
    size_t i = 0, j = 0, n = list_.size(), m = list.size();
    while (i < n || j < m) {
        if (i < n && j < m && same(i, j)) {
            kept(i, j);
            ++i, ++j;
            continue;
        }
        size_t k = 1;
        while (i < n && k <= kLook && j + k < m && !same(i, j + k)) ++k;
        if (i < n && k <= kLook && j + k < m) {
            for (; k > 0; --k) changed(list[j++]);
            continue;
        }
        k = 1;
        while (j < m && k <= kLook && i + k < n && !same(i + k, j)) ++k;
        if (j < m && k <= kLook && i + k < n) {
            for (; k > 0; --k) changed(list_[i++]);
            continue;
        }
        if (i < n) changed(list_[i++]);
        if (j < m) changed(list[j++]);
    }
}

// Two quads with exactly the same vertices.
inline bool sameVertices(const DrawQuad& a, const DrawQuad& b) {
    return std::memcmp(a.v, b.v, sizeof a.v) == 0;
}

}  // namespace engine
