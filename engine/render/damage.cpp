// What changed between two frames: areas and the shown list.
#include "engine/render/damage.h"

#include <SDL_rect.h>

namespace engine {

namespace {

// Strict comparison: with slack 8, a gap of 7 pixels counts as touching and a gap of 8 does not.
bool touches(const SDL_Rect& a, const SDL_Rect& b, int slack) {
    return a.x - slack < b.x + b.w && b.x - slack < a.x + a.w && a.y - slack < b.y + b.h &&
           b.y - slack < a.y + a.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

}  // namespace

void Damage::add(SDL_Rect r) {
    for (size_t i = 0; i < rects.size();) {
        if (touches(rects[i], r, 8)) {
            r = unite(r, rects[i]);
            rects.erase(rects.begin() + long(i));
            // The union may now reach areas already passed over, so the scan starts again; each
            // merge removes one area, so it ends.
            i = 0;
        } else {
            ++i;
        }
    }
    rects.push_back(r);
    if (rects.size() > 8) {
        SDL_Rect all = rects[0];
        for (const SDL_Rect& x : rects) all = unite(all, x);
        rects = {all};
    }
}

long Damage::area() const {
    long a = 0;
    for (const SDL_Rect& r : rects) a += long(r.w) * r.h;
    return a;
}

// Whole-number form of 60 %: for 100 x 100, an area of 6000 is not enough and 6001 is.
bool Damage::mostOf(const SDL_Rect& whole) const { return area() * 10 > long(whole.w) * whole.h * 6; }

Damage Damage::grownOver(const std::vector<SDL_Rect>& boxes) const {
    Damage grown;
    for (SDL_Rect r : rects) {
        for (bool more = true; more;) {
            more = false;
            for (const SDL_Rect& b : boxes) {
                SDL_Rect cut;
                // Boxes clear of the area or wholly inside it are skipped. A box just united lies
                // inside, so the passes come to an end.
                if (!SDL_IntersectRect(&b, &r, &cut) || (cut.w == b.w && cut.h == b.h)) continue;
                r = unite(r, b);
                more = true;
            }
        }
        grown.add(r);
    }
    return grown;
}

void ShownFrame::remember(const DrawList& list, Size output, Size design) {
    list_ = list;
    keys_.clear();
    keys_.reserve(list.size());
    // Keys are stored now because a texture's version can change later, and same() must compare
    // against what was drawn.
    for (const DrawQuad& q : list) keys_.push_back(keyOf(q));
    output_ = output;
    design_ = design;
}

// Afterwards same() holds only for an empty list, and diff() reports each new quad as added.
void ShownFrame::forget() {
    list_.clear();
    keys_.clear();
}

bool ShownFrame::same(const DrawList& list) const {
    if (list.size() != list_.size()) return false;
    for (size_t i = 0; i < list.size(); ++i) {
        const DrawQuad &a = list_[i], &b = list[i];
        if (keys_[i] != keyOf(b) || a.blend != b.blend || !sameVertices(a, b)) return false;
    }
    return true;
}

}  // namespace engine
