// Bilinear scaling of one 32-bit surface into an area of another, for the
// software window: the frame is drawn once at the pack's density and scaled
// to the window's size. Every target pixel is computed from the whole source
// with one mapping, so scaling part of the area gives exactly the pixels
// scaling all of it gives: partial updates leave no seams.
//
// Private to engine/render. Depends on SDL2.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <vector>
#include "engine/render/blit.h"

namespace engine {

class SurfaceScaler {
public:
    // Maps a srcW x srcH source onto the target area `to` (whole pixels).
    void prepare(int srcW, int srcH, SDL_Rect to);
    // The target pixels (within `to`) that read any of the source rectangle.
    SDL_Rect affected(const SDL_Rect& source) const;
    // Writes the target pixels of `part` (clipped to `to`). Both surfaces
    // hold 4 bytes a pixel in the same layout. `lanes` as for blit::blend():
    // every width gives the same pixels.
    void scale(const SDL_Surface* src, SDL_Surface* dst, SDL_Rect part,
               blit::Lanes lanes = blit::Lanes::Widest) const;
    const SDL_Rect& area() const { return to_; }

    struct Tap {
        int first, second;   // the two source pixels
        uint32_t weight;     // of the second, 0..256
    };

private:
    static std::vector<Tap> taps(int from, int to);
    std::vector<Tap> cols_, rows_;
    std::vector<int16_t> weights_;   // per column: 256 - weight four times, weight four times
    int srcW_ = 0, srcH_ = 0;
    SDL_Rect to_{0, 0, 0, 0};
    mutable std::vector<uint32_t> line_;   // source rows blended, for one target row
};

}  // namespace engine
